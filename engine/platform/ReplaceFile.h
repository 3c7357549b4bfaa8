#pragma once
// Saving a file so that a failed save never leaves a half-written file in place of a good one.
#include <cstddef>
#include <string_view>

namespace qel::platform {

// Replaces the contents of the file at the engine path: the bytes go to a temporary file of this
// write alone ("<path>.<unique>.tmp", created exclusively beside it), are flushed to the disk, and
// that file is then renamed over the path. Several processes saving one file at once therefore
// share nothing but the rename: the file ends as one whole copy of one of them. False when any
// step fails; the old file is then untouched and the temporary removed. Safe to call from any
// thread.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count);

// A fault injected for tests: from now on every replacing write fails once it has written
// after_bytes bytes of its temporary file (0: before the first byte); shorter writes succeed.
// kNoWriteFailure, the default, turns it off.
constexpr std::size_t kNoWriteFailure = static_cast<std::size_t>(-1);
void SetReplacingWriteFailure(std::size_t after_bytes);

}  // namespace qel::platform
