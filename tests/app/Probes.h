#pragma once
// Probe objects for the hierarchy, container and flow tests: they record every call they receive
// in a shared journal ("a:down", "b:update", ...) and answer as their reaction says, so that a
// test can also make them delete, hide or add objects from inside a call.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/app/GUIObject.h"
#include "engine/app/ObjectControl.h"

namespace qel::test {

struct Journal {
    std::vector<std::string> calls;
    void Record(const std::string& call) { calls.push_back(call); }
    // The calls since the last Take, and forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }
};

class Probe : public GUIObject {
public:
    Probe(std::string tag, Journal* journal, float left = 0, float top = 0, float width = 100, float height = 100,
          unsigned extra_flags = 0)
        : GUIObject(left, top, width, height), tag_(std::move(tag)), journal_(journal) {
        AddClassFlags(extra_flags);
        name = String(std::u16string(tag_.begin(), tag_.end()).c_str());
    }
    ~Probe() override {
        if (journal_ != nullptr) journal_->Record(tag_ + ":destroyed");
    }

    // Decides the result of a call (named "move", "down", "key 81" ...); by default moves keep
    // the hit test's result and every other call is not taken. It may change the container.
    std::function<bool(const std::string& call)> react;
    int updates = 0;
    int draws = 0;

    void Update() override {
        ++updates;
        Answer("update", false);
    }
    void Draw() override { ++draws; }

    bool Proc_MouseMove(int x, int y, uint32_t state) override {
        journal_->Record(tag_ + ":move");
        LifeWatch watch(*this);  // an enter closure may delete the probe
        bool hit = GUIObject::Proc_MouseMove(x, y, state);
        return watch.Alive() ? React("move", hit) : hit;
    }
    bool Proc_MouseWheel(int, int, int) override { return Answer("wheel"); }
    bool Proc_MouseLeftDown(int, int, uint32_t) override { return Answer("down"); }
    bool Proc_MouseLeftUp(int, int, uint32_t) override { return Answer("up"); }
    bool Proc_MouseRightDown(int, int, uint32_t) override { return Answer("right down"); }
    bool Proc_JoystickDown(int button) override { return Answer("joystick " + std::to_string(button)); }
    bool Proc_KeyDown(int key) override { return Answer("key " + std::to_string(key)); }
    bool Proc_KeyUp(int key) override { return Answer("key up " + std::to_string(key)); }
    bool Proc_Char(char16_t character) override { return Answer("char " + std::to_string(character)); }
    bool Proc_Event(int a, int b) override { return Answer("event " + std::to_string(a) + "," + std::to_string(b)); }

    const std::string& tag() const { return tag_; }

private:
    // Records the call first: the reaction may delete the probe.
    bool Answer(const std::string& call, bool fallback = false) {
        journal_->Record(tag_ + ":" + call);
        return React(call, fallback);
    }
    bool React(const std::string& call, bool fallback) {
        if (!react) return fallback;
        auto reaction = react;  // the probe may go while it runs
        return reaction(call);
    }

    std::string tag_;
    Journal* journal_;
};

// Probes of 100 x 100 at (0, 0), tagged as given, added in this order.
inline std::vector<Probe*> AddProbes(ObjectControl& control, Journal& journal, std::initializer_list<const char*> tags) {
    std::vector<Probe*> probes;
    for (const char* tag : tags) {
        probes.push_back(new Probe(tag, &journal));
        control.Add(probes.back());
    }
    return probes;
}

// The members of a class list, front (index 0) first.
inline std::vector<Object*> Members(const ObjectControl& control, ObjectControl::ClassList list) {
    std::vector<Object*> members;
    const List<Object*>& entries = *control.GetClassList(list);
    for (int32_t i = 0; i < entries.GetCount(); ++i) members.push_back(*entries.GetItem(i));
    return members;
}

inline bool InList(const ObjectControl& control, ObjectControl::ClassList list, const Object* object) {
    return control.GetClassList(list)->Find(const_cast<Object*>(object)) >= 0;
}

}  // namespace qel::test
