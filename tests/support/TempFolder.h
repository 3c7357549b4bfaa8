/*
 * Creates a folder with a unique name under the system's temporary directory and deletes it,
 * recursively, when the object is destroyed. Helpers write and read files by paths relative to it,
 * and give the folder in the engine's form. Copying is disabled because two copies would both
 * delete the same folder.
 */
#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <string>
#include <vector>

namespace kestrin_test {

class TempFolder {
public:
    TempFolder() {
        std::random_device seed;
        // The two random_device draws in the name make a clash with another test's folder
        // unlikely. create_directories throws if the folder cannot be made.
        path_ = std::filesystem::temp_directory_path() /
                ("kestrin-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // Owner rights are added back first, so remove_all still works if a test took them away
        // from the folder. Errors are ignored, so the destructor does not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder in the engine's form ("\" separators), as UTF-16.
    std::u16string EnginePath(const std::string& below = {}) const {
        std::string text = (below.empty() ? path_ : path_ / below).string();
        std::u16string out;
        // Each byte becomes one char16_t unchanged, and only '/' is turned into '\'. A non-ASCII
        // path therefore comes out as its UTF-8 bytes, not decoded.
        for (char c : text) out += c == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(c));
        return out;
    }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        // Makes the parent folders of a nested name such as "a/b.txt" first.
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::uint8_t> ReadBytes(const std::string& name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        // A missing file gives an empty vector, because the failed stream's iterator starts at its
        // end.
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path_;
};

}  // namespace kestrin_test
