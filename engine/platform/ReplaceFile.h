#pragma once
// Saving a file so that a failed save never leaves a half-written file in place of a good one.
#include <cstddef>
#include <string_view>

namespace qel::platform {

// Replaces the contents of the file at the engine path: the bytes go to a temporary file of this
// write alone ("<path>.<unique>.tmp", created exclusively beside it and locked while it lives),
// are flushed to the disk, and that file is then renamed over the path; the folder is flushed
// after the rename. Several processes saving one file at once therefore share nothing but the
// rename: the file ends as one whole copy of one of them. False when any step fails; the old file
// is then untouched and the temporary removed. Safe to call from any thread.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count);

// The same, and the file that the write replaces stays under the name keep_old_as (a file there
// goes), so that one older copy is kept at no more cost than a second name. Nothing is kept when
// there was no old file or the write fails; a copy that cannot be kept does not fail the write.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count,
                        std::u16string_view keep_old_as);

// Removes what replacing writes left in the folder when they were killed before their rename:
// files named "<name>.<6 letters or digits>.tmp" that no running write holds. Other files, and
// the temporaries of writes still under way in any process, stay. The number removed.
int RemoveStaleTemporaries(std::u16string_view folder);

// A fault injected for tests: from now on every replacing write fails once it has written
// after_bytes bytes of its temporary file (0: before the first byte); shorter writes succeed.
// kNoWriteFailure, the default, turns it off.
constexpr std::size_t kNoWriteFailure = static_cast<std::size_t>(-1);
void SetReplacingWriteFailure(std::size_t after_bytes);

}  // namespace qel::platform
