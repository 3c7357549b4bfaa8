#pragma once
// A node of a TDF tree: a name, a value of any bytes and any number of child nodes. Settings, save
// games, read-message records and pictures are TDF trees.
//
// File form (little-endian): one node record, the root, with no header:
//   name (32-bit unit count + UTF-16LE units), value length (32-bit), value bytes,
//   child count (32-bit), the child records, last child first.
// The reader appends children in the order their records stand, so a tree written and read back
// has every node's children in reverse order; readers find children by name.
//
// Trees come from outside (files, archives, saves): every length, count and the depth are checked
// against the bytes really there; a damaged tree fails with a log line, never a huge allocation.
//
// Ownership: a node owns its children. Pointers from FindChild, AddChild and the setters stay valid
// until their parent is cleared or deleted. One thread uses a tree at a time.
#include <cstdint>

#include "engine/core/MemStream.h"
#include "engine/core/ObjectList.h"
#include "engine/core/String.h"

namespace qel {

class DataObject;
class KAR;
class Stream;

// The standard name of the sibling node that names the compression method of a packed value.
extern const char16_t* const kTDFCompressMethodName;

class TDFNode {
public:
    // Deepest nesting a stored tree may have; deeper trees are refused as damaged.
    static constexpr int kMaxDepth = 256;

    TDFNode();
    explicit TDFNode(Stream* stream);
    explicit TDFNode(const char16_t* path);
    // Reads the tree from a file of the archive; stays empty when the archive or path is missing.
    TDFNode(KAR* archive, const char16_t* path);
    virtual ~TDFNode();
    TDFNode(const TDFNode&) = delete;
    TDFNode& operator=(const TDFNode&) = delete;

    // Reads one node record from the stream's position and appends its children to this node's.
    // False (with a log line) when the record is truncated or damaged; what was read stays.
    bool LoadFromStream(Stream* stream);
    // Writes this node's record; false when a write fails.
    bool SaveToStream(Stream* stream) const;
    // Clears the node and reads the file; false when the file does not open or does not hold a
    // whole tree, and the node is then empty.
    bool LoadFromFile(const char16_t* path);
    // Writes the tree to a temporary file beside the path, flushes it and renames it over the path,
    // so that a failed save never leaves a half-written file in place of a good one. False when the
    // file cannot be created, a write fails or the rename fails; the old file is then untouched.
    bool SaveToFile(const char16_t* path) const;
    // Empties the name and the value and deletes every child.
    void Clear();

    const String& GetName() const { return name; }
    void SetName(const String& text) { name = text; }
    int GetChildCount() const;
    TDFNode* GetChild(int index) const;  // null outside 0..count-1
    int GetValueSize() const;
    const uint8_t* GetValueBytes() const;  // null when the value is empty

    // The child with exactly that name (case-sensitive), searched from the last child to the
    // first; null when none.
    TDFNode* FindChild(const String& name) const;
    // The children that this thread's searches by name (FindChild, the getters and the setters)
    // have passed so far, each search adding the children it looked at: a measure of a reader's
    // lookups, for benchmarks and tests that check it grows with the input, not with its square.
    static uint64_t GetSearchSteps();
    // Appends a new empty child with that name, without looking for an existing one.
    TDFNode* AddChild(const String& name);

    // Typed getters: false when no child has the name (the output untouched); else the child's
    // value is copied into the output from its start, and the result is true only when the value
    // held all the type's bytes (a shorter value is copied in part).
    bool GetBool(const char16_t* name, bool& out) const;
    bool GetInt8(const char16_t* name, int8_t& out) const;
    bool GetUInt8(const char16_t* name, uint8_t& out) const;
    bool GetInt16(const char16_t* name, int16_t& out) const;
    bool GetInt32(const char16_t* name, int32_t& out) const;
    bool GetUInt32(const char16_t* name, uint32_t& out) const;
    bool GetInt64(const char16_t* name, int64_t& out) const;
    bool GetFloat(const char16_t* name, float& out) const;
    bool GetDouble(const char16_t* name, double& out) const;
    // True when a string of at least one unit was read; a stored empty string empties the output
    // and gives false; a value too short for its count leaves the output unchanged.
    bool GetString(const char16_t* name, String& out) const;
    // Copies the stored string and a terminating 0 into the buffer of capacity units. A string
    // that does not fit (or a damaged value) gives false and an empty buffer; never writes past it.
    bool GetText(const char16_t* name, char16_t* buffer, int capacity) const;
    // The object reads itself from the value; its result.
    bool GetDataObject(const char16_t* name, DataObject* object) const;
    // Copies up to size bytes of the value (fewer when it is shorter); true when the child exists.
    bool GetData(const char16_t* name, void* buffer, int32_t size) const;

    // Setters: find the child by name (as FindChild) or append it, replace its whole value and
    // return it, so that callers can hang further children below it.
    TDFNode* SetBool(const char16_t* name, bool value);
    TDFNode* SetInt8(const char16_t* name, int8_t value);
    TDFNode* SetUInt8(const char16_t* name, uint8_t value);
    TDFNode* SetInt16(const char16_t* name, int16_t value);
    TDFNode* SetInt32(const char16_t* name, int32_t value);
    TDFNode* SetUInt32(const char16_t* name, uint32_t value);
    TDFNode* SetInt64(const char16_t* name, int64_t value);
    TDFNode* SetFloat(const char16_t* name, float value);
    TDFNode* SetDouble(const char16_t* name, double value);
    TDFNode* SetString(const char16_t* name, const String& value);
    TDFNode* SetDataObject(const char16_t* name, DataObject* object);
    TDFNode* SetData(const char16_t* name, const void* bytes, int32_t length);

    // Packed values. The method child holds the compression method's name as a string; an empty
    // or missing name means the data is stored as it is.
    // Unpacks (or copies, at most buffer_size bytes) the data child into the buffer: the byte
    // count, 0 when unpacking fails, -1 when the data child is missing.
    int32_t ReadCompressedData(const char16_t* method_child, const char16_t* data_child, void* buffer,
                               uint32_t buffer_size) const;
    int32_t GetCompressedData(const char16_t* data_child, void* buffer, uint32_t buffer_size) const;
    // Fills the pixel buffer of width x height x channels bytes: that byte count on success, -1
    // when the data child is missing, 0 (with a log line and the buffer zeroed) when the stored
    // data does not give exactly that many bytes or the size is invalid.
    int32_t ReadCompressedImage(const char16_t* method_child, const char16_t* data_child, void* pixels,
                                int32_t width, int32_t height, int32_t channels) const;
    int32_t GetCompressedImage(const char16_t* data_child, void* pixels, int32_t width, int32_t height,
                               int32_t channels) const;
    // Packs the pixels with the method and stores them with the method's name; stores them raw with
    // an empty name when the method fails, is missing or does not make them smaller. False only
    // when the size is invalid (nothing is stored then).
    bool WriteCompressedImage(const char16_t* method_child, const char16_t* data_child, const void* pixels,
                              int32_t width, int32_t height, int32_t channels, const String& method,
                              uint32_t option);
    bool SetCompressedImage(const char16_t* data_child, const void* pixels, int32_t width, int32_t height,
                            int32_t channels, const String& method, uint32_t option);

private:
    const TDFNode* FindChildText(const char16_t* name) const;
    TDFNode* FindOrAddChild(const char16_t* name);
    // Copies up to size bytes of the value into out; the count copied.
    int CopyValue(void* out, int size) const;
    void SetValue(const void* bytes, int length);
    template <typename T>
    bool GetFixed(const char16_t* name, T& out) const;
    template <typename T>
    TDFNode* SetFixed(const char16_t* name, T value);

    // The value: up to kLocalValueBytes are kept in the node itself, a longer one in a block of
    // its own. Trees hold many nodes of a few bytes (numbers, flags, keys), so that a node is kept
    // small and most need no allocation beyond themselves.
    static constexpr int kLocalValueBytes = 8;
    bool ValueIsLocal() const { return value_size <= uint32_t(kLocalValueBytes); }
    uint8_t* ValueData() { return ValueIsLocal() ? value_local : value_block; }
    // Frees a value block; the value is empty then.
    void FreeValue();
    // Makes room for a value of length bytes (its old bytes are gone); false when it cannot be
    // allocated, the value is empty then.
    bool MakeValue(uint32_t length);
    // Takes over a block of std::malloc that holds length bytes.
    void AdoptValue(uint8_t* block, uint32_t length);
    // Appends children made elsewhere in one growth of the array and takes them over; false (and
    // nothing taken) when the array cannot grow.
    bool AdoptChildren(TDFNode* const* made, int count);
    bool ReserveChildren(int count);
    void DeleteChildren();

    friend class TDFTreeLoader;
    friend class TDFTreeSaver;

    String name;
    uint32_t value_size = 0;
    int32_t child_count = 0;
    union {
        uint8_t* value_block = nullptr;
        uint8_t value_local[kLocalValueBytes];
    };
    TDFNode** children = nullptr;  // child_count owned nodes, in a block of child_capacity
    int32_t child_capacity = 0;
};

}  // namespace qel
