#pragma once
// qel::Stream: the abstract byte stream (read, write, seek, position and size) that every loader
// and saver uses, with the stream form of a string.
//
// Stream form of a string (little-endian): a 32-bit count of UTF-16 units, then the units, no
// terminator; an empty string is the count 0 alone.
//
// Streams are not locked: a stream is used by one thread at a time, except ReadAt, which neither
// uses nor moves the position; the file and memory streams and windows over them answer it
// without shared state, so windows on one parent may be read from several threads.
//
// Stream data is outside input: the readers below never allocate or write more than the stream
// still holds; a count that the stream cannot hold fails, leaving the stream at its end (where the
// short read would have left it).
#include <cstdint>

#include "engine/core/Property.h"

namespace qel {

class DataObject;
class String;

enum class SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

class Stream {
public:
    Stream() {
        Position.Bind<&Stream::GetPosition, &Stream::SetPosition>(this);
        Size.Bind<&Stream::GetSize, &Stream::SetSize>(this);
    }
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Bytes read (0 at the end), -1 on failure.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Bytes written, -1 on failure.
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // Begin sets the position to offset, End to the size plus offset, Current and any other origin
    // to the position plus offset. Gives the position read back afterwards.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin);

    virtual int64_t GetPosition() const = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual int64_t GetSize() const = 0;
    virtual void SetSize(int64_t size) = 0;

    // Reads up to count bytes at offset without using or moving the position: the bytes read, 0 at
    // or past the end, -1 on failure. The base goes through the position and puts it back.
    virtual int32_t ReadAt(int64_t offset, void* buffer, int32_t count);

    // The bytes from the position to the end; -1 when the stream cannot tell.
    int64_t GetRemaining() const;

    // Writes the string form; false when a part of it could not be written.
    bool WriteString(const String& text);
    // The same for a terminated text; a null text is written as the count 0.
    bool WriteText(const char16_t* text);
    // Reads a string form into text: the count of units, or -1 (text unchanged) when the count
    // cannot be read, is 2^31 or more, or is more than the stream still holds.
    int32_t ReadString(String& text);
    // Reads a string form into buffer, which holds capacity units with the terminator: the count of
    // units, or -1 when the count cannot be read, is 2^31 or more, is more than the stream still
    // holds, or does not fit the buffer (then the text is left unread). The buffer is terminated
    // whenever capacity > 0; it holds the empty text after a failure.
    int32_t ReadText(char16_t* buffer, int32_t capacity);

    // The data object's LoadFromStream and SaveToStream on this stream; false for a null object.
    bool ReadObject(DataObject* object);
    bool WriteObject(DataObject* object);

    // Reads exactly count bytes, in as many reads as it takes; false when fewer arrive.
    bool ReadAll(void* buffer, int64_t count);
    // Writes exactly count bytes, in as many writes as it takes; false when fewer are taken.
    bool WriteAll(const void* buffer, int64_t count);
    // Moves to the end: where a short read of a count larger than the stream would have left it.
    void SkipToEnd();

    // The byte position and the byte size, through the kind's own getters and setters.
    Property<int64_t> Position;
    Property<int64_t> Size;

private:
    bool WriteUnits(const char16_t* text, int32_t length);
    // The count of a string form; false when it cannot be read or is refused.
    bool ReadCount(int32_t* count);
};

}  // namespace qel
