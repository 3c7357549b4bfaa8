/*
 * Splits description text into numbered lines of words and reads those words as typed values.
 * Parse drops comments and blank lines, honours double quotes and records each kept line's number
 * in the file. WordReader walks one line's words after the command. It keeps the first failure,
 * with file, line and command, and returns neutral values afterwards. The file helpers read whole
 * files and write through a temporary file that is renamed into place.
 */
#include "tools/genlib/Description.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gen {

// The path serves as the name, so parse errors cite it.
bool Description::Load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadHostFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path, error);
}

bool Description::Parse(std::string_view text, const std::string& name, std::string& error) {
    // State is reset so a Description can be reused. After a failure, lines_ holds only the lines
    // before the failing one.
    name_ = name;
    lines_.clear();
    // A UTF-8 byte-order mark is allowed and skipped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // The last line may lack a newline: npos makes raw the rest of the text and consumes it
        // all.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Every physical line is counted, blank or comment, so reported numbers match the file.
        ++number;
        DescLine line;
        line.number = number;
        std::string word;
        bool in_word = false, quoted = false;
        for (size_t at = 0; at < raw.size(); ++at) {
            char c = raw[at];
            // "#" opens a comment at the start of a line or as a word of its own; "#RRGGBB" is a
            // colour.
            bool comment_mark = c == '#' && !in_word && !quoted &&
                                (line.words.empty() || at + 1 == raw.size() || raw[at + 1] == ' ' ||
                                 raw[at + 1] == '\t' || raw[at + 1] == '\r');
            // A "#" inside a word ("a#b") or after a command ("fill #FF0000") is text, but
            // "#FF0000" as the first word of a line starts a comment.
            if (comment_mark) break;
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else {
                    word += c;
                }
            } else if (c == '"') {
                // A quote can open mid-word, so ab"c d" gives "abc d". Because in_word is set, ""
                // yields an empty word.
                quoted = in_word = true;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (in_word) line.words.push_back(word);
                word.clear();
                in_word = false;
            } else {
                word += c;
                in_word = true;
            }
        }
        // Quotes cannot span lines, so an open quote at the end of a line fails the whole parse.
        if (quoted) {
            error = name + ":" + std::to_string(number) + ": unterminated quote";
            return false;
        }
        if (in_word) line.words.push_back(word);
        if (!line.words.empty()) lines_.push_back(std::move(line));
    }
    return true;
}

// "art/x.desc" gives "art/". A bare file name gives "", so Folder() + name stays the bare name.
std::string Description::Folder() const {
    std::filesystem::path parent = std::filesystem::path(name_).parent_path();
    return parent.empty() ? std::string() : parent.string() + "/";
}

// Holds references, so the Description and line must outlive the reader.
WordReader::WordReader(const Description& description, const DescLine& line)
    : description_(description), line_(line) {}

// Parse stores only lines with at least one word, so words[0] exists for them.
const std::string& WordReader::Command() const { return line_.words[0]; }

void WordReader::Fail(const std::string& message) {
    if (error_.empty()) {
        // Messages read "name:line: command: message".
        error_ = description_.Name() + ":" + std::to_string(line_.number) + ": " + Command() + ": " + message;
    }
}

std::string WordReader::Word(const char* what) {
    if (AtEnd()) {
        Fail(std::string("missing ") + what);
        // next_ is not advanced, so later reads also fail, but the first message stays.
        return {};
    }
    return line_.words[next_++];
}

int64_t WordReader::Int(const char* what, int64_t low, int64_t high) {
    std::string word = Word(what);
    // Returning low on failure hands the caller an in-range value.
    if (!Ok()) return low;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the form from the prefix: "0x" is hexadecimal, a leading 0 is octal, and
    // anything else is decimal. Resetting errno lets ERANGE be detected, and *end rejects trailing
    // text such as "12px".
    long long value = std::strtoll(word.c_str(), &end, 0);
    if (word.empty() || *end != 0 || errno != 0 || value < low || value > high) {
        Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not \"" + word + "\"");
        return low;
    }
    return value;
}

double WordReader::Number(const char* what, double low, double high) {
    std::string word = Word(what);
    if (!Ok()) return low;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    // strtod accepts "inf" and "nan", which isfinite rejects.
    if (word.empty() || *end != 0 || !std::isfinite(value) || value < low || value > high) {
        char range[96];
        std::snprintf(range, sizeof range, " must be a number from %g to %g", low, high);
        Fail(std::string(what) + range + ", not \"" + word + "\"");
        return low;
    }
    return value;
}

bool ParseColor(const std::string& word, Rgba& out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#') return false;
    double parts[4] = {0, 0, 0, 1};
    // Pairs start at 1, 3, 5 and 7, and i / 2 maps them to slots 0..3. A 7-character word leaves
    // alpha at 1. "#FF8000" gives 1, 128/255 and 0.
    for (size_t i = 1; i < word.size(); i += 2) {
        int high = hex(word[i]), low = hex(word[i + 1]);
        if (high < 0 || low < 0) return false;
        parts[i / 2] = (high * 16 + low) / 255.0;
    }
    out = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

Rgba WordReader::Color(const char* what) {
    std::string word = Word(what);
    Rgba color;
    // On failure the default Rgba, all zero, is returned.
    if (Ok() && !ParseColor(word, color)) {
        Fail(std::string(what) + " must be #RRGGBB or #RRGGBBAA, not \"" + word + "\"");
    }
    return color;
}

bool WordReader::Flag(const char* what) {
    std::string word = Word(what);
    if (!Ok()) return false;
    if (word == "yes" || word == "true" || word == "1") return true;
    if (word == "no" || word == "false" || word == "0") return false;
    Fail(std::string(what) + " must be yes or no, not \"" + word + "\"");
    return false;
}

std::string WordReader::Rest(const char* what) {
    std::string text = Word(what);
    while (!AtEnd()) text += " " + line_.words[next_++];
    return text;
}

void WordReader::End() {
    if (!AtEnd()) Fail("unexpected \"" + line_.words[next_] + "\"");
}

bool WordReader::NextKey(std::string& key) {
    // Stops once a failure is recorded, so a key loop ends at the first bad value.
    if (AtEnd() || !Ok()) return false;
    key = line_.words[next_++];
    return true;
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail, so only bad marks a read error.
    return !in.bad();
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes flush errors count as failures.
        out.close();
        if (out.fail()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error, ignored;
    // The output appears at path only once fully written. If the rename fails, the temporary file
    // is removed.
    fs::rename(temporary, path, error);
    if (error) fs::remove(temporary, ignored);
    return !error;
}

}  // namespace gen
