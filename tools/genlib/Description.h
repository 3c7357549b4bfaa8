#pragma once
// The small text descriptions that the generators and the picture packer read: one command a line,
// words split at spaces and tabs, a word in double quotes may hold spaces. A "#" at the start of a
// line, or standing alone as a word, starts a comment ("#RRGGBB" is a colour). Blank lines are
// skipped. Errors name the file and the line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gen {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;  // each 0..1, alpha not premultiplied
};

struct DescLine {
    int number = 0;
    std::vector<std::string> words;
};

class Description {
public:
    // Reads and splits a file (UTF-8); false with the reason in error.
    bool Load(const std::string& path, std::string& error);
    // Splits text; name is used in error messages.
    bool Parse(std::string_view text, const std::string& name, std::string& error);

    const std::vector<DescLine>& Lines() const { return lines_; }
    const std::string& Name() const { return name_; }
    // The folder of the file (with a trailing "/"), where the names it holds are looked for.
    std::string Folder() const;

private:
    std::string name_;
    std::vector<DescLine> lines_;
};

// Reads the words of one line after the command, left to right. The first failure is kept (with
// the file, line and word) and every later read gives a neutral value, so that a command's parser
// reads all its words and asks Ok() once.
class WordReader {
public:
    WordReader(const Description& description, const DescLine& line);

    const std::string& Command() const;
    bool AtEnd() const { return next_ >= line_.words.size(); }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    // Records a failure of this line (the first one stays).
    void Fail(const std::string& message);

    std::string Word(const char* what);
    // An integer within [low, high]; decimal, or hexadecimal with "0x".
    int64_t Int(const char* what, int64_t low, int64_t high);
    double Number(const char* what, double low, double high);
    // "#RRGGBB" or "#RRGGBBAA".
    Rgba Color(const char* what);
    // "yes"/"no", "true"/"false", "1"/"0".
    bool Flag(const char* what);
    // The rest of the line as one text, words joined by single spaces.
    std::string Rest(const char* what);
    // Fails when words are left.
    void End();

    // The optional words "KEY VALUE..." that may follow a command's fixed words, in any order:
    // true and the key when one is next.
    bool NextKey(std::string& key);

private:
    const Description& description_;
    const DescLine& line_;
    size_t next_ = 1;
    std::string error_;
};

// "#RRGGBB" or "#RRGGBBAA"; false for anything else.
bool ParseColor(const std::string& word, Rgba& out);

// Reads a whole file into bytes; false when it cannot be read.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes);
// Writes bytes to a file through a temporary beside it, so that a failed write leaves no
// half-written output in place; false when it cannot be written.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace gen
