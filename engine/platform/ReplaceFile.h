#pragma once
// Saving a file so that a failed save never leaves a half-written file in place of a good one.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/platform/Files.h"

namespace qel::platform {

// Replaces the contents of the file at the engine path: the bytes go to a temporary file of this
// write alone ("<path>.<unique>.tmp", created exclusively beside it and held while it lives),
// are flushed to the disk, and that file is then renamed over the path; the folder is flushed
// after the rename. Several processes saving one file at once therefore share nothing but the
// rename: the file ends as one whole copy of one of them. False when any step fails; the old file
// is then untouched and the temporary removed. Safe to call from any thread.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count);

// The same, and the file that the write replaces stays under the name keep_old_as (a file there
// goes), so that one older copy is kept at no more cost than a second name; where the folder
// allows no second name for a file (vfat, exfat), keep_old_as becomes a whole copy of it, written
// as a replacing write. Nothing is kept when there was no old file or the write fails; a copy
// that cannot be kept does not fail the write.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count,
                        std::u16string_view keep_old_as);

// For a file that several processes read, change and write back: the same write, but the new file
// takes the old one's place by an exchange of the two names, so that the file replaced is known
// for certain. expected is the file the caller read (zero: it found none). Replaced: that file
// was replaced (or none was there). Other: another process had put a different file in its place
// since; the new file is in place all the same, and the other's bytes are in *other (empty when
// they cannot be read) for the caller to merge and write again, with *written as the file now
// expected. keep_old_as keeps the replaced file as above, in both cases. Failed: nothing changed.
// Where the file system cannot exchange names, a plain replacing write is made, which tells of
// another process's file when that was in place just before the rename (Other); one put there in
// the moment between goes unseen. The file replaced is held while it has a temporary's name, so
// that no clean-up of another process removes it before it is read.
enum class CheckedReplace { Replaced, Other, Failed };
CheckedReplace WriteFileReplacingChecked(std::u16string_view path, const void* bytes, std::size_t count,
                                         std::u16string_view keep_old_as, const FileIdentity& expected,
                                         FileIdentity* written, std::vector<std::uint8_t>* other);

// Gives the file at path a second name, copy, in one step (a file under that name goes): copy
// names its old file or this one, never a part. Where the folder allows no second name for a file,
// copy becomes a whole copy of it, as a replacing write. False when there is no file at path (or
// it cannot be read where it must be copied), or when copy is a folder.
bool KeepCopyAs(std::u16string_view path, std::u16string_view copy);

// Removes what replacing writes left in the folder when they were killed before their rename:
// files named "<name>.<6 letters or digits>.tmp" that no running write holds (a write holds its
// temporary, and the file it replaces while that has a temporary's name, with a shared lock), and with is_ours
// only those whose <name> it accepts (the name of the file the write was for). Other files, and
// the temporaries of writes still under way in any process, stay. The number removed.
int RemoveStaleTemporaries(std::u16string_view folder);
int RemoveStaleTemporaries(std::u16string_view folder, const std::function<bool(std::u16string_view)>& is_ours);

// A fault injected for tests: from now on every replacing write fails once it has written
// after_bytes bytes of its temporary file (0: before the first byte); shorter writes succeed.
// kNoWriteFailure, the default, turns it off.
constexpr std::size_t kNoWriteFailure = static_cast<std::size_t>(-1);
void SetReplacingWriteFailure(std::size_t after_bytes);

// For tests: the writes act as on a file system without second names for a file (hard links;
// vfat, exfat: link fails as it does there) or without the exchange of two names (those and
// network file systems). Both are there by default.
struct FileSystemFeatures {
    bool links = true;
    bool exchange = true;
};
void SetFileSystemFeatures(const FileSystemFeatures& features);

// For tests: runs once, in the next replacing write, at the point given, as another process saving
// or starting at that moment would: after the temporary is written and before it takes the file's
// place, or (checked writes) right after the exchange, before the file replaced is read. Empty: none.
enum class WritePoint { BeforeRename, AfterExchange };
void SetReplacingWriteInterruption(std::function<void()> once, WritePoint point = WritePoint::BeforeRename);

}  // namespace qel::platform
