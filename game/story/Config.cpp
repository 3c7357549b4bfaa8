#include "game/story/Config.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/TDFNode.h"
#include "game/story/StoredValue.h"
#include "game/story/UserData.h"

namespace avg {

config::Settings ConfigGlobals;

namespace {

// Each group's settings in the order they are stored, for the reader and the writer alike.
template <class Visitor>
void VisitGraphics(config::Settings& s, Visitor& v) {
    config::GraphicsConfig& g = s.graphics;
    v(u"ScreenWidth", s.screen_width);
    v(u"ScreenHeight", s.screen_height);
    v(u"FullScreen", g.full_screen);
    v(u"FSAA", g.fsaa);
    v(u"ColorBit", g.color_bit);
    v(u"Frequency", g.frequency);
    v(u"Alpha", g.alpha);
    v(u"MenuCHSFont", g.menu_chs_font);
    v(u"MenuENGFont", g.menu_eng_font);
    v(u"MenuCHSFontBold", g.menu_chs_font_bold);
    v(u"MenuENGFontBold", g.menu_eng_font_bold);
    v(u"MSGCHSFont", g.msg_chs_font);
    v(u"MSGENGFont", g.msg_eng_font);
    v(u"TextSpeed", g.text_speed);
    v(u"EndWaitTime", g.end_wait_time);
    v(u"BackNotDraw", g.back_not_draw);
    v(u"WaitActive", g.wait_active);
    v(u"TopMost", g.top_most);
    v(u"DisableScreenSave", g.disable_screen_save);
    v(u"MovieQuality", g.movie_quality);
}

template <class Visitor>
void VisitAudio(config::Settings& s, Visitor& v) {
    config::AudioConfig& a = s.audio;
    v(u"BGM", a.bgm);
    v(u"SE", a.se);
    v(u"Voice", a.voice);
    v(u"Device", a.device);
    v(u"ContinueVoice", a.continue_voice);
    v(u"AutoContinue", a.auto_continue);
}

template <class Visitor>
void VisitKeys(config::Settings& s, Visitor& v) {
    v(u"Space", s.space_key);
    v(u"Enter", s.enter_key);
    v(u"MouseRight", s.mouse_right);
}

// Reads each setting from the start of its value. The tree's getters copy a short fixed-size
// value as far as it goes and read any non-zero byte as true; a string whose count passes its
// bytes does not come here (the file is damaged, see CheckConfigTree).
struct GroupReader {
    const qel::TDFNode* group;

    void operator()(const char16_t* key, bool& value) { group->GetBool(key, value); }
    void operator()(const char16_t* key, uint8_t& value) { group->GetUInt8(key, value); }
    void operator()(const char16_t* key, uint32_t& value) { group->GetUInt32(key, value); }
    void operator()(const char16_t* key, float& value) { group->GetFloat(key, value); }
    void operator()(const char16_t* key, double& value) { group->GetDouble(key, value); }
    void operator()(const char16_t* key, qel::String& value) { group->GetString(key, value); }
};

struct GroupWriter {
    qel::TDFNode* group;

    void operator()(const char16_t* key, bool value) { group->SetBool(key, value); }
    void operator()(const char16_t* key, uint8_t value) { group->SetUInt8(key, value); }
    void operator()(const char16_t* key, uint32_t value) { group->SetUInt32(key, value); }
    void operator()(const char16_t* key, float value) { group->SetFloat(key, value); }
    void operator()(const char16_t* key, double value) { group->SetDouble(key, value); }
    void operator()(const char16_t* key, const qel::String& value) { group->SetString(key, value); }
};

template <void (*Visit)(config::Settings&, GroupReader&)>
void ReadGroup(const qel::TDFNode& root, const char16_t* name) {
    const qel::TDFNode* group = root.FindChild(name);
    if (group == nullptr) return;
    GroupReader reader{group};
    Visit(ConfigGlobals, reader);
}

template <void (*Visit)(config::Settings&, GroupWriter&)>
void WriteGroup(qel::TDFNode& root, const char16_t* name) {
    GroupWriter writer{root.AddChild(name)};
    Visit(ConfigGlobals, writer);
}

// What one group of a stored file fails: a string setting that is not exactly one whole string
// (its count passes its bytes or leaves bytes over), or a key the game never writes where one it
// always writes is missing (a key's name damaged). Missing keys alone and fixed-size values of
// another size are read as the reader says.
struct GroupCheck {
    const qel::TDFNode* group;
    std::vector<const char16_t*> keys;
    int missing = 0;
    qel::String failed;

    void Key(const char16_t* key) {
        keys.push_back(key);
        if (group->FindChild(key) == nullptr) ++missing;
    }
    template <class T>
    void operator()(const char16_t* key, T&) { Key(key); }
    void operator()(const char16_t* key, qel::String&) {
        Key(key);
        const qel::TDFNode* node = group->FindChild(key);
        if (node == nullptr || !failed.IsEmpty()) return;
        StoredValue value(*node);
        if (!value.SkipString() || !value.AtEnd()) {
            failed.AppendFormat(u"<%s>下的<%s>不是一个完整的字符串", group->GetName(), key);
        }
    }

    // The first child of a name not among the keys, or null.
    const qel::TDFNode* Unknown() const {
        for (int i = 0; i < group->GetChildCount(); ++i) {
            const qel::TDFNode* child = group->GetChild(i);
            const auto same = [&](const char16_t* key) { return child->GetName() == key; };
            if (std::none_of(keys.begin(), keys.end(), same)) return child;
        }
        return nullptr;
    }
};

template <void (*Visit)(config::Settings&, GroupCheck&)>
qel::String CheckGroup(const qel::TDFNode& group) {
    config::Settings scratch;
    GroupCheck check{&group, {}, 0, {}};
    Visit(scratch, check);
    if (!check.failed.IsEmpty()) return check.failed;
    const qel::TDFNode* unknown = check.missing > 0 ? check.Unknown() : nullptr;
    if (unknown != nullptr) {
        check.failed.AppendFormat(u"<%s>下有游戏不写的<%s>，少了%d项设置", group.GetName(), unknown->GetName(),
                                  check.missing);
    }
    return check.failed;
}

// The same over the whole file, group by group.
qel::String CheckConfigTree(const qel::TDFNode& root) {
    const std::pair<const char16_t*, qel::String (*)(const qel::TDFNode&)> groups[] = {
        {u"Graphics", &CheckGroup<VisitGraphics<GroupCheck>>},
        {u"Audio", &CheckGroup<VisitAudio<GroupCheck>>},
        {u"Key", &CheckGroup<VisitKeys<GroupCheck>>},
    };
    int missing = 0;
    for (const auto& [name, check] : groups) {
        const qel::TDFNode* group = root.FindChild(name);
        if (group == nullptr) {
            ++missing;
            continue;
        }
        qel::String failed = check(*group);
        if (!failed.IsEmpty()) return failed;
    }
    qel::String failed;
    for (int i = 0; i < root.GetChildCount() && missing > 0; ++i) {
        const qel::String& name = root.GetChild(i)->GetName();
        if (std::none_of(std::begin(groups), std::end(groups), [&](const auto& group) { return name == group.first; })) {
            failed.AppendFormat(u"有游戏不写的<%s>，少了%d组设置", name, missing);
            break;
        }
    }
    return failed;
}

}  // namespace

void SetDefaultConfig() {
    config::Settings& s = ConfigGlobals;
    uint32_t fsaa = s.graphics.fsaa;
    bool continue_voice = s.audio.continue_voice;
    bool auto_continue = s.audio.auto_continue;
    s = config::Settings();
    s.graphics.fsaa = fsaa;
    s.audio.continue_voice = continue_voice;
    s.audio.auto_continue = auto_continue;
}

void LoadConfig() {
    SetDefaultConfig();
    qel::TDFNode root;
    if (!LoadUserTree(u"Config.TDF", root, CheckConfigTree)) return;
    ReadGroup<VisitGraphics<GroupReader>>(root, u"Graphics");
    ReadGroup<VisitAudio<GroupReader>>(root, u"Audio");
    ReadGroup<VisitKeys<GroupReader>>(root, u"Key");
}

bool SaveConfig() {
    qel::TDFNode root;
    WriteGroup<VisitGraphics<GroupWriter>>(root, u"Graphics");
    WriteGroup<VisitAudio<GroupWriter>>(root, u"Audio");
    WriteGroup<VisitKeys<GroupWriter>>(root, u"Key");
    return SaveUserTree(u"Config.TDF", root, CheckConfigTree);
}

void GetMenuFont(qel::String& cjk, qel::String& latin) {
    cjk = ConfigGlobals.graphics.menu_chs_font;
    latin = ConfigGlobals.graphics.menu_eng_font;
}

void GetMessageFont(qel::String& cjk, qel::String& latin) {
    cjk = ConfigGlobals.graphics.msg_chs_font;
    latin = ConfigGlobals.graphics.msg_eng_font;
}

}  // namespace avg
