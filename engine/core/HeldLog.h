#pragma once
// Log lines held back: while a HeldLog holds on a thread, every line that thread writes through
// the log front ends is kept here, in order, instead of being written; Release then writes them
// to the log, each through the operation it was written with, so that they read as if they had
// been written at that moment. Lets work whose lines belong at a later place of the log run
// ahead on a thread of its own. Lines of other threads are not held.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/PlugInInterface.h"

namespace qel {

class HeldLog {
public:
    HeldLog() = default;
    // Stops holding when it still holds on the calling thread; the held lines are dropped.
    ~HeldLog();
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;

    // The calling thread's lines are held from now on (one HeldLog at a time on a thread).
    void Hold();
    // The calling thread's lines are written again; those held stay held.
    void Stop();
    // Writes the held lines to the log in their order and forgets them. Not while the holding
    // thread may still write.
    void Release();
    // Forgets the held lines.
    void Drop() { lines_.clear(); }
    std::size_t GetCount() const { return lines_.size(); }

    enum class Kind : int32_t { NewLine, Text, Line, Text8, Line8, Message, Message8, Error, Error8, Notice };
    struct Line {
        Kind kind;
        std::u16string text;
        std::string bytes;
        int code_page;
    };
    // Called by the held table (LogFrontEnds) and the notice writer of the log.
    void Add(Line line) { lines_.push_back(std::move(line)); }

private:
    std::vector<Line> lines_;
};

}  // namespace qel
