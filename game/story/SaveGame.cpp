#include "game/story/SaveGame.h"

#include "game/story/EffectManage.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/core/Clock.h"
#include "engine/core/FileHelpers.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/core/TimeDate.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/script/VexaVM.h"
#include "game/screens/ScreenSound.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameUnit.h"
#include "game/story/GameValue.h"
#include "game/story/LittleEndian.h"
#include "game/story/Music.h"
#include "game/story/ScriptFile.h"
#include "game/story/SelectUnit.h"
#include "game/story/SoundEffect.h"
#include "game/story/UserData.h"

namespace avg {

namespace {

const char16_t* OrEmpty(const qel::String& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

void SetStreamData(qel::TDFNode& node, const char16_t* name, const qel::MemStream& stream) {
    node.SetData(name, stream.GetBuffer(), int32_t(stream.GetSize()));
}

// A stream holding exactly the node's bytes, at position 0.
void CopyValue(const qel::TDFNode& node, qel::MemStream& stream) {
    stream.Clear();
    if (node.GetValueSize() > 0) stream.Write(node.GetValueBytes(), node.GetValueSize());
    stream.SetPosition(0);
}

// The canonical decimal form of a non-negative index ("0", "17"), or -1 for any other name.
int64_t ParseIndexName(const qel::String& name) {
    const char16_t* text = name.GetText();
    const int length = name.GetLength();
    if (text == nullptr || length == 0 || length > 10 || (length > 1 && text[0] == u'0')) return -1;
    int64_t value = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return -1;
        value = value * 10 + (text[i] - u'0');
    }
    return value;
}

void SaveScriptStack(GameUnit& unit, qel::TDFNode& root) {
    const int32_t count = unit.script_stack.GetCount();
    if (count <= 0) return;
    qel::TDFNode* stack = root.SetInt32(kScriptStackNode, count);
    for (int32_t i = count - 1; i >= 0; --i) {
        GameStack* caller = *unit.script_stack.GetItem(i);
        qel::String position;
        position.Format(u"%d", i);
        qel::TDFNode* child = stack->AddChild(position);
        if (caller == nullptr) continue;
        child->SetString(kCallerScriptNode, caller->script_name);
        SetStreamData(*child, kCallerStateNode, caller->state);
    }
}

void LoadScriptStack(GameUnit& unit, const qel::TDFNode& root) {
    unit.script_stack.Clear();
    for (const qel::TDFNode* child : GetSavedCallers(root)) {
        auto record = std::make_unique<GameStack>();
        child->GetString(kCallerScriptNode, record->script_name);
        if (const qel::TDFNode* state = child->FindChild(qel::String(kCallerStateNode)))
            CopyValue(*state, record->state);
        if (unit.script_stack.Push(record.get())) record.release();
    }
}

void SaveSoundChannel(qel::TDFNode& root, const char16_t* node, int32_t channel) {
    const char16_t* name = GetLoopingSoundEffectName(channel);
    if (name != nullptr && name[0] != 0) root.SetString(node, qel::String(name));
}

void LoadSoundChannel(const qel::TDFNode& root, const char16_t* node, int32_t channel) {
    qel::String name;
    if (root.GetString(node, name)) PlaySoundEffect(channel, name.GetText());
}

// Draws the unit once into the back buffer and writes the scene, 256 pixels wide. A thumbnail
// that cannot be written takes the old one with it.
void SaveThumbnail(GameUnit& unit, const qel::String& path) {
    const int width = qel::GetCanvasWidth();
    const int height = qel::GetCanvasHeight();
    bool saved = false;
    if (width > 0 && height > 0) {
        const int thumb_height = int(int64_t(height) * kThumbnailWidth / width);
        unit.DrawObject();
        saved = thumb_height > 0 && qel::SaveScreenKPT(path.GetText(), kThumbnailWidth, thumb_height, 0, 0, width,
                                                       height, qel::String(u"KTN"), 1.0f);
    }
    if (saved) return;
    qel::LogError(u"保存存档缩略图<%s>失败", path.GetText());
    if (qel::IsFileExist(path.GetText())) qel::RemoveFile(path.GetText());
}

// Every caller a return would go back to names a story script: a return into a name that is none
// would end the run. Each script is read once, however many callers name it (in any case).
bool CallersAreScripts(const qel::TDFNode& root) {
    std::unordered_set<std::u16string> scripts;
    for (const qel::TDFNode* child : GetSavedCallers(root)) {
        qel::String name;
        if (!child->GetString(kCallerScriptNode, name)) return false;
        qel::String file = name;
        file.MakeLower();
        if (!scripts.insert(std::u16string(file.GetText(), size_t(file.GetLength()))).second) continue;
        if (!IsStoryScript(name)) return false;
    }
    return true;
}

// True when the engine holds a frame: the current one, or frames restored from a save, which
// become current only when the engine resumes.
bool HasFrame(const qel::VexaVM& engine) {
    qel::String function;
    int index = 0;
    if (engine.GetPosition(function, index)) return true;
    qel::MemStream frames;
    if (!engine.SaveState(frames) || frames.GetSize() < 4) return false;
    frames.SetPosition(0);
    uint8_t count[4] = {};
    return frames.Read(count, 4) == 4 && ReadInt32LE(count) > 0;
}

// The decision of a file written before saves wrote one, judged from what came back: a script
// with no frame starts from main (the quick save of a call, which may still show the caller's
// line: it no longer waits); else a line that came back waits, then a choice; else the frames go
// on at once.
LoadResume LegacyLoadResume(bool has_frame, bool page_back, bool choice_back) {
    if (!has_frame) return LoadResume::Main;
    if (page_back) return LoadResume::Line;
    if (choice_back) return LoadResume::Choice;
    return LoadResume::Frames;
}

bool IsLoadResume(int32_t value) { return value >= int32_t(LoadResume::Line) && value <= int32_t(LoadResume::Goto); }

bool RefuseLoad(const qel::String& path, const char16_t* why) {
    qel::LogInfo(u"存档<%s>无法继续游戏：%s", path.GetText(), why);
    PlayScreenSound(SystemSoundLoadFailed);
    qel::LogMessageBox(u"打开存档文件失败: \n %s", path.GetText());
    return false;
}

}  // namespace

std::vector<const qel::TDFNode*> GetSavedCallers(const qel::TDFNode& root) {
    int32_t count = 0;
    const qel::TDFNode* stack = root.FindChild(qel::String(kScriptStackNode));
    if (stack == nullptr || !root.GetInt32(kScriptStackNode, count) || count <= 0) return {};
    // Of two children with one name the later one counts, as lookups do.
    std::map<int64_t, const qel::TDFNode*> callers;
    for (int i = 0; i < stack->GetChildCount(); ++i) {
        const qel::TDFNode* child = stack->GetChild(i);
        const int64_t index = ParseIndexName(child->GetName());
        if (index >= 0 && index < count) callers[index] = child;
    }
    std::vector<const qel::TDFNode*> bottom_first;
    for (const auto& [index, child] : callers) bottom_first.push_back(child);
    return bottom_first;
}

qel::String GetSaveFilePath(const qel::String& name, const char16_t* extension) {
    qel::String file = name;
    file += extension;
    return GetUserDataPath(file.GetText());
}

bool SaveGame(GameUnit& unit, const qel::String& name, bool with_thumbnail, bool with_sound) {
    qel::TDFNode root;
    {
        qel::Date date;
        qel::Time time;
        date.SetToday();
        time.SetNow();
        qel::MemStream stamp;
        date.SaveToStream(&stamp);
        time.SaveToStream(&stamp);
        SetStreamData(root, kSaveTimeNode, stamp);
    }
    root.SetInt32(kDateIndexNode, unit.date_index);
    {
        qel::MemStream values;
        if (unit.game_value != nullptr) unit.game_value->SaveToStream(&values);
        SetStreamData(root, kVariablesNode, values);
    }
    root.SetString(kScriptNode, unit.script_name);
    if (const char16_t* music = GetCurrentMusicName(); music != nullptr && music[0] != 0)
        root.SetString(kMusicNode, qel::String(music));
    SaveSoundChannel(root, kSoundNode0, 0);
    SaveSoundChannel(root, kSoundNode1, 1);
    float wait_left = 0;
    const LoadResume resume = unit.GetLoadResume(&wait_left);
    // While a call waits for its start the engine still holds the caller's frames, which are the
    // caller's record already: the called script has none yet.
    if (resume != LoadResume::Call) {
        qel::MemStream frames;
        unit.vm->SaveState(frames);
        SetStreamData(root, kScriptStateNode, frames);
    }
    SaveScriptStack(unit, root);
    root.SetInt32(kResumeNode, int32_t(resume));
    if (wait_left > 0) root.SetFloat(kWaitLeftNode, wait_left);
    if (resume == LoadResume::Goto) unit.SaveGotoTarget(&root);
    unit.back_manage->SaveBackgrounds(&root);
    unit.char_manage->SaveCharacters(&root);
    unit.dialog_box->SaveDialogState(&root, resume == LoadResume::Line);
    unit.select_unit->SaveChoiceState(&root);
    if (unit.effect_manage != nullptr) unit.effect_manage->SaveEffects(&root);
    unit.SaveCaptions(&root);
    const int64_t now = qel::GetMilliTime();
    unit.play_time += now - unit.play_mark;
    unit.play_mark = now;
    root.SetInt64(kPlayTimeNode, unit.play_time);

    const qel::String base = GetUserDataPath(OrEmpty(name));
    qel::LogInfo(u"保存存档到<%s>", base.GetText());
    const qel::String tree_path = GetSaveFilePath(name, u".save");
    bool saved = !tree_path.IsEmpty() && root.SaveToFile(tree_path.GetText());
    if (!saved) {
        qel::LogError(u"存档<%s>保存失败，原有存档保持不变", tree_path.IsEmpty() ? OrEmpty(name) : tree_path.GetText());
    } else if (with_thumbnail) {
        SaveThumbnail(unit, GetSaveFilePath(name, u".kpt"));
    }
    if (with_sound) PlayScreenSound(saved ? SystemSoundSaved : SystemSoundLoadFailed);
    return saved;
}

bool LoadGame(GameUnit& unit, const qel::String& name) {
    const qel::String path = GetSaveFilePath(name, u".save");
    if (path.IsEmpty() || !qel::IsFileExist(path.GetText())) {
        PlayScreenSound(SystemSoundLoadFailed);
        qel::LogMessageBox(u"存档文件不存在: \n %s", path.IsEmpty() ? OrEmpty(name) : path.GetText());
        return false;
    }
    qel::TDFNode root;
    if (!root.LoadFromFile(path.GetText())) return RefuseLoad(path, u"不是完整的存档");

    // Quick saves asked for while the stage is restored wait for the whole state.
    struct LoadingScope {
        GameUnit& unit;
        bool loaded = false;
        explicit LoadingScope(GameUnit& u) : unit(u) { unit.BeginLoading(); }
        ~LoadingScope() { unit.EndLoading(loaded); }
    } loading(unit);

    int32_t date_index = -1;
    if (root.GetInt32(kDateIndexNode, date_index)) unit.date_index = date_index;
    unit.game_value->Clear();
    if (const qel::TDFNode* values = root.FindChild(qel::String(kVariablesNode))) {
        qel::MemStream stream;
        CopyValue(*values, stream);
        unit.game_value->LoadFromStream(&stream);
    }
    qel::String script;
    if (!root.GetString(kScriptNode, script)) return RefuseLoad(path, u"没有脚本");
    if (!CallersAreScripts(root)) return RefuseLoad(path, u"脚本堆栈中的脚本不存在");
    int32_t resume_value = 0;
    const bool decided = root.GetInt32(kResumeNode, resume_value) && IsLoadResume(resume_value);
    LoadResume resume = decided ? LoadResume(resume_value) : LoadResume::Frames;
    qel::String goto_refused;
    if (resume == LoadResume::Goto && !unit.LoadGotoTarget(&root, &goto_refused))
        return RefuseLoad(path, goto_refused.GetText());
    // Until the call stack is known to fit the script, nothing that outlives the unit changes:
    // the chapter is marked seen and the define script runs only for a load that goes on.
    if (!unit.ReadGameScript(script)) {
        unit.ForgetScript();
        return RefuseLoad(path, u"脚本没有内容");
    }
    if (const qel::TDFNode* state = root.FindChild(qel::String(kScriptStateNode))) {
        qel::MemStream frames;
        CopyValue(*state, frames);
        if (!unit.LoadFrames(frames)) {
            unit.ForgetScript();
            return RefuseLoad(path, u"脚本状态与脚本不符");
        }
    }
    // A load goes on in the middle of a chapter: no title is shown (one that stood comes back
    // with the captions).
    unit.EnterGameScript(true, false);
    unit.vm->Pause();
    const bool has_frame = HasFrame(*unit.vm);

    qel::String music;
    if (root.GetString(kMusicNode, music)) {
        PlayMusic(music.GetText(), true);
    } else {
        StopMusic();
    }
    // Stopping each channel also forgets its looping sound: a channel the file leaves silent must
    // not hand the sound of the game left behind to the next save.
    StopSoundEffect(0);
    StopSoundEffect(1);
    LoadSoundChannel(root, kSoundNode0, 0);
    LoadSoundChannel(root, kSoundNode1, 1);
    LoadScriptStack(unit, root);
    unit.back_manage->LoadBackgrounds(&root);
    unit.char_manage->LoadCharacters(&root);
    const bool page_back = unit.dialog_box->LoadDialogState(&root, decided ? resume == LoadResume::Line : has_frame);
    const bool choice_back = unit.select_unit->LoadChoiceState(&root);
    if (unit.effect_manage != nullptr) unit.effect_manage->LoadEffects(&root);
    unit.LoadCaptions(&root);
    if (!decided) resume = LegacyLoadResume(has_frame, page_back, choice_back);
    float wait_left = 0;
    if (resume == LoadResume::Frames) root.GetFloat(kWaitLeftNode, wait_left);
    unit.ResumeLoadedScript(resume, wait_left);
    int64_t play_time = 0;
    root.GetInt64(kPlayTimeNode, play_time);
    unit.play_time = play_time > 0 ? play_time : 0;
    unit.play_mark = qel::GetMilliTime();
    loading.loaded = true;
    PlayScreenSound(SystemSoundLoaded);
    return true;
}

}  // namespace avg
