#include "game/story/Config.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/TDFNode.h"
#include "game/story/StoredValue.h"
#include "game/story/UserData.h"

namespace avg {

config::Settings ConfigGlobals;

namespace {

// The values a setting can have where the game uses it, min and max included; a stored value
// outside them is damage (its file is damaged as a cut one is). Every value the game itself
// writes (the defaults, what the settings screen sets) lies inside.
struct Usable {
    double min;
    double max;
};
// A side of the window, or of the display mode in full screen: the largest the window system
// makes is 16384.
constexpr Usable kWindowSide{1, 16384};
// The colour depths of display modes, 8 to 32 bits (30 for deep colour among them).
constexpr Usable kColourBits{8, 32};
// A refresh rate in hertz; 0 takes the display mode's own.
constexpr Usable kRefreshRate{0, 1000};
// An opacity; NaN is none.
constexpr Usable kOpacity{0, 1};
// Characters per second: 0 would type nothing, and the story would wait for ever.
constexpr Usable kTextSpeed{1, double(UINT32_MAX)};
// Seconds before the automatic advance: one that is not more than 0 would never end, nor would an
// endless one.
constexpr Usable kAdvanceWait{std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
constexpr Usable kVolume{0, 1000};
constexpr Usable kKeyAction{config::KeyAdvance, config::KeyGameMenu};

// Each group's settings in the order they are stored, for the reader and the writer alike, with
// the values a setting can have where it has bounds (a flag takes any byte, non-zero as true, a
// name any text, and a movie quality other than 1 to 3 takes the movies without a quality folder).
template <class Visitor>
void VisitGraphics(config::Settings& s, Visitor& v) {
    config::GraphicsConfig& g = s.graphics;
    v(u"ScreenWidth", s.screen_width, kWindowSide);
    v(u"ScreenHeight", s.screen_height, kWindowSide);
    v(u"FullScreen", g.full_screen);
    v(u"FSAA", g.fsaa);
    v(u"ColorBit", g.color_bit, kColourBits);
    v(u"Frequency", g.frequency, kRefreshRate);
    v(u"Alpha", g.alpha, kOpacity);
    v(u"MenuCHSFont", g.menu_chs_font);
    v(u"MenuENGFont", g.menu_eng_font);
    v(u"MenuCHSFontBold", g.menu_chs_font_bold);
    v(u"MenuENGFontBold", g.menu_eng_font_bold);
    v(u"MSGCHSFont", g.msg_chs_font);
    v(u"MSGENGFont", g.msg_eng_font);
    v(u"TextSpeed", g.text_speed, kTextSpeed);
    v(u"EndWaitTime", g.end_wait_time, kAdvanceWait);
    v(u"BackNotDraw", g.back_not_draw);
    v(u"WaitActive", g.wait_active);
    v(u"TopMost", g.top_most);
    v(u"DisableScreenSave", g.disable_screen_save);
    v(u"MovieQuality", g.movie_quality);
}

template <class Visitor>
void VisitAudio(config::Settings& s, Visitor& v) {
    config::AudioConfig& a = s.audio;
    v(u"BGM", a.bgm, kVolume);
    v(u"SE", a.se, kVolume);
    v(u"Voice", a.voice, kVolume);
    v(u"Device", a.device);
    v(u"ContinueVoice", a.continue_voice);
    v(u"AutoContinue", a.auto_continue);
}

template <class Visitor>
void VisitKeys(config::Settings& s, Visitor& v) {
    v(u"Space", s.space_key, kKeyAction);
    v(u"Enter", s.enter_key, kKeyAction);
    v(u"MouseRight", s.mouse_right, kKeyAction);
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
    template <class T>
    void operator()(const char16_t* key, T& value, Usable) { (*this)(key, value); }
};

struct GroupWriter {
    qel::TDFNode* group;

    void operator()(const char16_t* key, bool value) { group->SetBool(key, value); }
    void operator()(const char16_t* key, uint8_t value) { group->SetUInt8(key, value); }
    void operator()(const char16_t* key, uint32_t value) { group->SetUInt32(key, value); }
    void operator()(const char16_t* key, float value) { group->SetFloat(key, value); }
    void operator()(const char16_t* key, double value) { group->SetDouble(key, value); }
    void operator()(const char16_t* key, const qel::String& value) { group->SetString(key, value); }
    template <class T>
    void operator()(const char16_t* key, T value, Usable) { (*this)(key, value); }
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
// (its count passes its bytes or leaves bytes over), a value, as the reader reads it, that the
// setting cannot have, or a key the game never writes where one it always writes is missing (a
// key's name damaged). Missing keys alone and fixed-size values of another size are read as the
// reader says.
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
    // value is the scratch setting at its default, which the reader overwrites as far as the
    // stored value goes, as the load does.
    template <class T>
    void operator()(const char16_t* key, T& value, Usable usable) {
        Key(key);
        if (group->FindChild(key) == nullptr || !failed.IsEmpty()) return;
        GroupReader{group}(key, value);
        const double read = double(value);
        if (!(read >= usable.min && read <= usable.max)) {
            failed.AppendFormat(u"<%s>下的<%s>的值<%.10g>超出了游戏能用的范围", group->GetName(), key, read);
        }
    }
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
