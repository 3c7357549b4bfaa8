#pragma once
// Engine paths and host paths.
//
// Inside the engine a path separates its parts with "\" ("/" is accepted as well) and its names
// may differ in letter case from the names on disk: the game's data was made for a file system
// that ignores case. This layer alone turns such a path into a host path. Main-thread or not, the
// functions keep no state and may be called from any thread.
#include <string>
#include <string_view>

namespace qel::platform {

// The host path (UTF-8, "/" separators) of an engine path. Each part that does not exist with
// its exact case is looked up in its folder without regard to the case of ASCII letters (the
// first match in byte order when several names qualify); parts that exist nowhere are kept as
// written, so that the result also names files and folders about to be created.
std::string ToHostPath(std::u16string_view engine_path);

// The engine form of a host path: UTF-8 decoded, "/" turned into "\".
std::u16string ToEnginePath(std::string_view host_path);

// True when a name that comes from data (an archive entry, a script, picture or sound name, a
// plug-in or compression method) stays inside the folder it is looked up in: it is not absolute,
// carries no drive ("C:") and has no ".." part. Callers refuse other names with their failure
// result and a log line.
bool IsNameInsideFolder(std::u16string_view name);

}  // namespace qel::platform
