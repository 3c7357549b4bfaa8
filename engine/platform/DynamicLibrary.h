#pragma once
// Shared libraries loaded at run time (plug-ins, OpenAL). Not thread-safe per object.
#include <string>
#include <string_view>

namespace qel::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { Free(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Frees any library already held, then loads the file at PATH (an engine path; a bare file
    // name is taken from the current folder, never searched for on the system's library path).
    // On failure false, with the host's error number and message kept for ErrorCode/ErrorText.
    bool Load(std::u16string_view path);
    // Loads a library of the system by its file name ("libopenal.so.1"), searched as usual.
    bool LoadSystem(const char* file_name);
    // The host path of the file the loader took (for a library searched by name, where it was
    // found); empty when nothing is loaded.
    std::string GetFilePath() const;
    // The address of an exported symbol, or null.
    void* FindSymbol(const char* name) const;
    void Free();

    bool IsLoaded() const { return handle_ != nullptr; }
    int ErrorCode() const { return error_code_; }
    const std::u16string& ErrorText() const { return error_text_; }

private:
    bool Open(const std::string& host_path);

    void* handle_ = nullptr;
    int error_code_ = 0;
    std::u16string error_text_;
};

}  // namespace qel::platform
