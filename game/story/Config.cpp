#include "game/story/Config.h"

#include "engine/core/TDFNode.h"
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
// bytes leaves the setting as it is.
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
    if (!LoadUserTree(u"Config.TDF", root)) return;
    ReadGroup<VisitGraphics<GroupReader>>(root, u"Graphics");
    ReadGroup<VisitAudio<GroupReader>>(root, u"Audio");
    ReadGroup<VisitKeys<GroupReader>>(root, u"Key");
}

bool SaveConfig() {
    qel::TDFNode root;
    WriteGroup<VisitGraphics<GroupWriter>>(root, u"Graphics");
    WriteGroup<VisitAudio<GroupWriter>>(root, u"Audio");
    WriteGroup<VisitKeys<GroupWriter>>(root, u"Key");
    return SaveUserTree(u"Config.TDF", root);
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
