#pragma once
// Deferred deletion for the stage managers. A manager's per-frame step runs completion callbacks,
// and a callback resumes the story script, whose next commands may replace or clear the very
// picture (or transition) whose step is still running, or the one the step visits next. While
// the manager is inside its Update, objects that leave the stage are only retired: they are
// deleted when the outermost Update returns. Outside an Update they are deleted at once.
// Main thread only.
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace avg {

class StageRetire {
public:
    StageRetire() = default;
    StageRetire(const StageRetire&) = delete;
    StageRetire& operator=(const StageRetire&) = delete;
    ~StageRetire() { Flush(); }

    // Marks the manager's Update as running for the scope's lifetime; the outermost scope
    // deletes what was retired meanwhile.
    class UpdateScope {
    public:
        explicit UpdateScope(StageRetire& retire) : retire_(retire) { ++retire_.depth_; }
        ~UpdateScope() {
            if (--retire_.depth_ == 0) retire_.Flush();
        }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        StageRetire& retire_;
    };

    // Empties the slot and deletes its object now, or when the running Update returns.
    template <class T>
    void Retire(T*& slot) {
        T* object = slot;
        slot = nullptr;
        RetireObject(object);
    }

    void Retire(qel::Object* object) { RetireObject(object); }

    // Any object the manager owns (pictures, transitions, effects).
    template <class T>
    void RetireObject(T* object) {
        if (object == nullptr) return;
        if (depth_ > 0) {
            retired_.push_back([object] { delete object; });
        } else {
            delete object;
        }
    }

    bool IsUpdating() const { return depth_ > 0; }
    int GetRetiredCount() const { return int(retired_.size()); }

private:
    void Flush() {
        // A destructor may not retire more, but take the list first all the same.
        std::vector<std::function<void()>> list;
        list.swap(retired_);
        for (const std::function<void()>& erase : list) erase();
    }

    int depth_ = 0;
    std::vector<std::function<void()>> retired_;
};

}  // namespace avg
