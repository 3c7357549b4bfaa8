#pragma once
// A log table for tests: while a LogRecorder lives, every log line of the process is recorded
// here instead of being written, so that tests can check the exact lines. Header-only; include it
// from any test folder as "support/LogRecorder.h". One recorder at a time; thread-safe.
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugInInterface.h"

namespace qel::test {

class LogRecorder {
public:
    enum class Kind { Info, Error, Message, NewLine, Text, Info8, Error8, Message8, Text8, Open, Close };

    struct Line {
        Kind kind;
        std::u16string text;  // wide lines
        std::string bytes;    // 8-bit lines
        int code_page;
    };

    LogRecorder() {
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Current() = this;
        }
        previous_ = SetLogInterface(&Table());
    }
    ~LogRecorder() {
        SetLogInterface(previous_);
        std::lock_guard<std::mutex> lock(Mutex());
        Current() = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return lines_;
    }
    // The texts of the wide lines of one kind, in order.
    std::vector<std::u16string> Texts(Kind kind) const {
        std::vector<std::u16string> texts;
        for (const Line& line : Lines())
            if (line.kind == kind) texts.push_back(line.text);
        return texts;
    }
    std::vector<std::u16string> Infos() const { return Texts(Kind::Info); }
    std::vector<std::u16string> Errors() const { return Texts(Kind::Error); }
    std::vector<std::u16string> Messages() const { return Texts(Kind::Message); }
    // True when a wide line of any kind is exactly text.
    bool Has(const std::u16string& text) const {
        for (const Line& line : Lines())
            if (line.text == text) return true;
        return false;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return lines_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        lines_.clear();
    }

    static const LogPlugInInterface& Table() {
        static const LogPlugInInterface table = {
            [](const char16_t*, const char16_t*, int, bool) { return Add({Kind::Open, {}, {}, 0}), true; },
            [] { Add({Kind::Close, {}, {}, 0}); },
            [] { Add({Kind::NewLine, {}, {}, 0}); },
            [](const char16_t* text, int length) {
                Add({Kind::Text, length < 0 ? Wide(text) : std::u16string(text, length), {}, 0});
            },
            [](const char16_t* text) { Add({Kind::Info, Wide(text), {}, 0}); },
            [](int code_page, const char* text, int length) {
                Add({Kind::Text8, {}, length < 0 ? Narrow(text) : std::string(text, length), code_page});
            },
            [](int code_page, const char* text) { Add({Kind::Info8, {}, Narrow(text), code_page}); },
            [](const char16_t* text) { Add({Kind::Message, Wide(text), {}, 0}); },
            [](int code_page, const char* text) { Add({Kind::Message8, {}, Narrow(text), code_page}); },
            [](const char16_t* text) { Add({Kind::Error, Wide(text), {}, 0}); },
            [](int code_page, const char* text) { Add({Kind::Error8, {}, Narrow(text), code_page}); },
        };
        return table;
    }

private:
    static LogRecorder*& Current() {
        static LogRecorder* current = nullptr;
        return current;
    }
    // One lock for the recorder in place and its lines, so that a line written by another thread
    // while the recorder goes away is dropped, not written into freed memory.
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::u16string Wide(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }
    static std::string Narrow(const char* text) { return text != nullptr ? std::string(text) : std::string(); }
    static void Add(Line line) {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Current() != nullptr) Current()->lines_.push_back(std::move(line));
    }

    std::vector<Line> lines_;
    const LogPlugInInterface* previous_ = nullptr;
};

}  // namespace qel::test
