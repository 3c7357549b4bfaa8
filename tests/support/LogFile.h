#pragma once
// Reads back a log file the engine wrote. Header-only.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qel::test {

// The non-empty lines of a log file (UTF-16LE after its byte-order mark, lines ended by CR LF).
inline std::vector<std::u16string> LogFileLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::u16string> lines;
    std::u16string line;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char16_t unit = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        if (unit == u'\r') continue;
        if (unit != u'\n') {
            line += unit;
        } else if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace qel::test
