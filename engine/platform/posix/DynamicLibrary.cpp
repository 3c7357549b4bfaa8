/*
 * Loads shared libraries with dlopen, keeping the handle along with the errno and dlerror text of
 * the last failed open. Lookups and the file path need a loaded handle.
 */
#include "engine/platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cerrno>

#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {

bool DynamicLibrary::Load(std::u16string_view path) {
    std::string host = ToHostPath(path);
    // A name without a folder would make the loader search the system's paths.
    if (host.find('/') == std::string::npos) host = "./" + host;
    return Open(host);
}

// The name is passed as it is, so the loader searches its usual library paths.
bool DynamicLibrary::LoadSystem(const char* file_name) { return Open(file_name); }

bool DynamicLibrary::Open(const std::string& host_path) {
    // Any library already held is closed first, even when the new open then fails.
    Free();
    errno = 0;
    // Clears any pending message, so the text read after a failure belongs to this call.
    dlerror();
    // RTLD_NOW resolves every symbol now, so a missing one fails the load. RTLD_LOCAL keeps this
    // library's symbols from serving libraries loaded later.
    handle_ = dlopen(host_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) {
        error_code_ = 0;
        error_text_.clear();
        return true;
    }
    error_code_ = errno;
    const char* message = dlerror();
    error_text_ = DecodeUtf8(message != nullptr ? message : "");
    return false;
}

std::string DynamicLibrary::GetFilePath() const {
    if (handle_ == nullptr) return {};
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    // The name the loader recorded for the library in its link map.
    return map->l_name;
}

void* DynamicLibrary::FindSymbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return dlsym(handle_, name);
}

void DynamicLibrary::Free() {
    if (handle_ == nullptr) return;
    dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace qel::platform
