#pragma once
// Saving a file so that a failed save never leaves a half-written file in place of a good one.
#include <cstddef>
#include <string_view>

namespace qel::platform {

// Replaces the contents of the file at the engine path: the bytes go to "<path>.tmp" beside it, are
// flushed to the disk, and that file is then renamed over the path. False when any step fails; the
// old file is then untouched and the temporary removed. Safe to call from any thread for
// different paths.
bool WriteFileReplacing(std::u16string_view path, const void* bytes, std::size_t count);

}  // namespace qel::platform
