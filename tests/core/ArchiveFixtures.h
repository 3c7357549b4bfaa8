#pragma once
// Fixtures for the archive tests: temporary folders, host files and archives built in code with the
// archive writer.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/platform/Utf8.h"
#include "tools/karpack/KarWriter.h"

namespace qel::test {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("kestrin-archive-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
                 std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The host path of a name below the folder ("/" separated), as engine text.
    std::u16string Wide(const std::string& name = {}) const {
        return platform::DecodeUtf8(name.empty() ? path_.string() : (path_ / name).string());
    }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> TextBytes(std::string_view text) { return {text.begin(), text.end()}; }

// size bytes that differ from one position to the next.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// Everything from the stream's position to its end.
inline std::vector<uint8_t> ReadStream(Stream& stream) {
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize() - stream.GetPosition()));
    if (!stream.ReadAll(bytes.data(), static_cast<int64_t>(bytes.size()))) bytes.clear();
    return bytes;
}

inline void WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> BuildArchive(const karpack::KarWriter& writer) {
    std::vector<uint8_t> bytes;
    writer.Build(bytes);
    return bytes;
}

}  // namespace qel::test
