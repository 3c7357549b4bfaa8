/*
 * Runs the story's message commands, types the page in, starts voice and mouth, and keeps the
 * message log and the script's read-message record. MES and ShowMessage both go through
 * ShowMessageLine, which pauses the script, shows the window, parses the page and sets the unit's
 * message state; in collect mode it only feeds message ids to the record. BeginScriptHistory opens
 * the record and starts collecting, EndScriptCollect ends that, and EndScriptHistory writes and
 * releases it and empties the log. Saved games store the page, the earlier page text and the log
 * as length-prefixed UTF-16 byte strings; loading checks every count against the bytes present.
 */
#include "game/story/GameDialogBox.h"

#include <algorithm>
#include <vector>

#include "engine/app/GameApplication.h"
#include "engine/core/Clock.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/RenderState.h"
#include "engine/script/VexaVM.h"
#include "game/story/CharManage.h"
#include "game/story/CharacterTable.h"
#include "game/story/Config.h"
#include "game/story/GameStateControl.h"
#include "game/story/LittleEndian.h"
#include "game/story/MessageText.h"
#include "game/story/SkipMode.h"
#include "game/story/Voice.h"

namespace avg {

// Shared by every box; the box's own code only declares it here.
int32_t CursorFrame = 0;

namespace {

constexpr const char16_t* kPageNode = u"对话";
constexpr const char16_t* kLogNode = u"已读对话";
// The text a page built up of several messages held before its last one (a stream string).
constexpr const char16_t* kPageBeforeNode = u"对话前文";

// Counts UTF-16 units up to the terminator; null counts as 0, so callers can pass script strings
// unchecked.
int32_t Units(const char16_t* text) {
    int32_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

// Stream strings: a 32-bit count of UTF-16 units, then the units, little-endian.
void PutUnits(std::vector<uint8_t>& bytes, const char16_t* units, int32_t count) {
    // Appends 4 + 2 * count bytes: a two-unit code takes 8 bytes, its count first, then each unit
    // low byte first.
    size_t at = bytes.size();
    bytes.resize(at + 4 + size_t(count) * 2);
    WriteInt32LE(count, &bytes[at]);
    for (int32_t i = 0; i < count; ++i) {
        bytes[at + 4 + size_t(i) * 2] = uint8_t(units[i]);
        bytes[at + 5 + size_t(i) * 2] = uint8_t(units[i] >> 8);
    }
}

void PutString(std::vector<uint8_t>& bytes, const qel::String& text) { PutUnits(bytes, text.GetText(), text.GetLength()); }

// Reads stored values against the bytes that are really there.
class ByteReader {
public:
    // A null buffer reads as size 0, so every read on it fails and nothing is dereferenced.
    ByteReader(const uint8_t* bytes, int32_t size) : bytes_(bytes), size_(bytes != nullptr ? size : 0) {}

    bool AtEnd() const { return at_ >= size_; }
    bool ReadByte(uint8_t& value) {
        if (size_ - at_ < 1) return false;
        value = bytes_[at_++];
        return true;
    }
    // Fewer than 4 bytes left: false, and the position does not move.
    bool ReadCount(int32_t& count) {
        if (size_ - at_ < 4) return false;
        count = ReadInt32LE(bytes_ + at_);
        at_ += 4;
        return true;
    }
    // A whole string, or false (nothing taken) when its count is negative or passes the bytes.
    bool ReadString(qel::String& text) {
        int32_t start = at_;
        int32_t count = 0;
        // Compares against the remaining units, (size_ - at_) / 2, instead of doubling count, so a
        // huge stored count cannot overflow; on failure the count's 4 bytes are given back too.
        if (!ReadCount(count) || count < 0 || (size_ - at_) / 2 < count) {
            at_ = start;
            return false;
        }
        // One extra zero unit terminates the buffer.
        std::vector<char16_t> units(size_t(count) + 1, 0);
        for (int32_t i = 0; i < count; ++i) units[i] = char16_t(bytes_[at_ + 2 * i] | bytes_[at_ + 2 * i + 1] << 8);
        at_ += count * 2;
        text = count > 0 ? qel::String(units.data(), count) : qel::String();
        return true;
    }
    // Up to capacity units of a stored text; units that are not there stay as they are.
    void ReadUnits(char16_t* units, int32_t capacity) {
        int32_t count = 0;
        // Units past capacity are still stepped over, so the reader ends after the whole stored
        // text: count 3 and capacity 2 fill two slots and skip the third.
        if (!ReadCount(count) || count <= 0) return;
        for (int32_t i = 0; i < count && size_ - at_ >= 2; ++i, at_ += 2)
            if (i < capacity) units[i] = char16_t(bytes_[at_] | bytes_[at_ + 1] << 8);
    }

private:
    const uint8_t* bytes_;
    int32_t size_;
    int32_t at_ = 0;
};

}  // namespace

// ---- the voice and mouth seam ------------------------------------------------------------------

double MessageSpeech::PlayVoice(const qel::String& name) { return avg::PlayVoice(name); }
void MessageSpeech::StopVoice() { avg::StopVoice(); }
int32_t MessageSpeech::GetCharacterIndex(const char16_t* code) { return data::GetCharacterIndex(code); }
void MessageSpeech::StartMouthAnimation(CharManage* stage, int32_t char_index, double seconds) {
    if (stage != nullptr) stage->StartMouthAnimation(char_index, seconds);
}
void MessageSpeech::StopMouthAnimation(CharManage* stage) {
    if (stage != nullptr) stage->StopMouthAnimation();
}

// ---- life ---------------------------------------------------------------------------------------

GameDialogBox::GameDialogBox(GameStateControl* state, qel::VexaVM* engine, CharManage* stage)
    : control(state), vm(engine), characters(stage) {
    if (vm != nullptr) {
        // Message commands are recognised at compile time through this hook (see ParseHook), so in
        // collect mode their ids reach the record.
        vm->OnParseHostCall = qel::MethodBinding<bool(const char16_t*)>::Bind<&GameDialogBox::ParseHook>(this);
        vm->MapMemberFunction(u"void MES(string)", this, &GameDialogBox::MES);
        vm->MapMemberFunction(u"void ShowMessage(string,string,string)", this, &GameDialogBox::ShowMessage);
        vm->MapMemberFunction(u"void SetMessageColor(string)", this, &GameDialogBox::SetMessageColor);
        BindOverlayCommands();
    }
    // The text area starts as the whole canvas.
    text_area = qel::RectScope(0, 0, float(qel::GetCanvasWidth()), float(qel::GetCanvasHeight()));
    cursor_time = start_time = qel::GetMilliTime();
    Alpha = 1.0f;
}

GameDialogBox::~GameDialogBox() {
    // Writes and releases the record before the overlays go.
    EndScriptHistory();
    delete frame_animation;
    delete cocktail_light;
    delete image_message;
    // The hook is reset only while it still points at this box, so a hook installed later by
    // another owner is kept.
    if (vm != nullptr && vm->OnParseHostCall.GetObject() == this) vm->OnParseHostCall.Reset();
}

void GameDialogBox::SetSpeech(MessageSpeech* replacement) {
    // Null brings back the built-in seam; the box never deletes a replacement.
    speech = replacement != nullptr ? replacement : &default_speech;
}

void GameDialogBox::Update() {
    // Overlays that leave during the update (the filter's end can resume the script) are deleted
    // when this scope closes.
    StageRetire::UpdateScope scope(retire_);
    qel::ObjectControl::Update();
    UpdateOverlays();
}

// ---- messages -----------------------------------------------------------------------------------

void GameDialogBox::ShowMessageLine(const qel::String& text) {
    // The id is taken in both modes: collect mode needs it for the record, show mode for the read
    // check.
    message_id = history::GetMsgIndex(text);
    if (collect_mode) {
        if (history != nullptr) history->CollectMessage(text);
        return;
    }
    // The script waits on the page until the unit's input resumes it.
    if (vm != nullptr) vm->Pause();
    ShowWindow();
    // With continue_voice on, the last voice and mouth run on into the new message.
    if (!ConfigGlobals.audio.continue_voice) {
        speech->StopVoice();
        speech->StopMouthAnimation(characters);
    }
    ParseMessageText(text);
    if (control != nullptr) control->SetState(gsMessage);
}

void GameDialogBox::AddLogEntry(const qel::String& voice, const qel::String& text) {
    message_log.Add(new VT3Message{voice, text});
    // The log index points at the newest entry.
    message_log_index = message_log.GetCount() - 1;
}

void GameDialogBox::MES(const char16_t* text) {
    ++message_commands;
    qel::String message(text);
    ShowMessageLine(message);
    // MES entries carry an empty voice; collected messages are not logged.
    if (!collect_mode) AddLogEntry(qel::String(), message);
}

void GameDialogBox::ShowMessage(const char16_t* speaker, const char16_t* voice, const char16_t* text) {
    ++message_commands;
    qel::String message(text);
    ShowMessageLine(message);
    if (collect_mode) return;
    qel::String voice_name(voice);
    AddLogEntry(voice_name, message);
    // Marks the newest entry that has a voice.
    voice_log_index = message_log.GetCount() - 1;
    // While skipping neither voice nor mouth starts.
    if (SkipMode) return;
    double seconds = speech->PlayVoice(voice_name);
    // Without a playing voice the mouth moves 0.2 seconds per unit of text: 10 units give 2
    // seconds.
    if (seconds <= 0) seconds = 0.2 * Units(text);
    // Only the units present count: a code shorter than two units names no character.
    if (Units(speaker) < 2) return;
    // The speaker's first two units form the character code.
    const char16_t code[3] = {speaker[0], speaker[1], 0};
    int32_t index = speech->GetCharacterIndex(code);
    if (index >= 0) speech->StartMouthAnimation(characters, index, seconds);
}

// Null or empty gives a zero code; the second unit is read only when the first is not the
// terminator, so a one-unit string is not read past its end.
void GameDialogBox::SetMessageColor(const char16_t* code) {
    char16_t first = code != nullptr ? code[0] : 0;
    colour_code[0] = first;
    colour_code[1] = first != 0 ? code[1] : 0;
    colour_code[2] = 0;
}

bool GameDialogBox::ParseHook(const char16_t* name) { return IsMessageCommand(name); }

// ---- window and typing --------------------------------------------------------------------------

void GameDialogBox::ShowWindow() {
    shown = true;
    // Outside skipping the window's opacity moves toward the target during drawing.
    if (SkipMode) Alpha = 1.0f;
}

void GameDialogBox::HideWindow() {
    shown = false;
    if (SkipMode) Alpha = 0.0f;
}

bool GameDialogBox::FinishTyping(bool force) {
    // Without force a typed-out page reports false so the caller can treat the input as "next
    // page".
    if (!force && IsTextComplete()) return false;
    typed_count.value = typed_count.GetMax();
    return true;
}

bool GameDialogBox::IsTextComplete() { return typed_count.value == typed_count.GetMax(); }

void GameDialogBox::StepTyping() {
    // A complete page takes no step; typed_count's maximum is the page's length.
    if (typed_count.value >= typed_count.GetMax()) return;
    int rate = qel::GetFrameRate();
    // A frame rate of 0 or less counts as 60, which also keeps the division defined.
    if (rate <= 0) rate = 60;
    // Text speed 30 at 60 frames per second adds half a unit per frame.
    float next = typed_count.value + float(ConfigGlobals.graphics.text_speed) / float(rate);
    typed_count.value = std::min(std::max(next, typed_count.GetMin()), typed_count.GetMax());
}

// ---- the read-message record --------------------------------------------------------------------

void GameDialogBox::MarkMessageRead() {
    if (history != nullptr) history->MarkMessageRead(raw_message);
}

bool GameDialogBox::IsMessageRead() { return history != nullptr && history->IsMessageRead(raw_message); }

void GameDialogBox::BeginScriptHistory(const qel::String& script_name) {
    // Any earlier record is written and the log emptied before the new script's record opens.
    EndScriptHistory();
    collect_mode = true;
    history = history::OpenScriptHistory(script_name);
    // Collection starts from an empty set each time the script compiles.
    if (history != nullptr) history->ClearCollected();
}

void GameDialogBox::EndScriptCollect() {
    collect_mode = false;
    if (history != nullptr) history->RemoveUnknownMessages();
}

void GameDialogBox::EndScriptHistory() {
    if (history != nullptr) {
        history->WriteHistoryFile();
        history::ReleaseScriptHistory(history);
        history = nullptr;
    }
    message_log.Clear();
    message_log_index = -1;
    voice_log_index = -1;
}

void GameDialogBox::GetMessageCounts(int32_t& read, int32_t& total) const {
    // Both counts are -1 together when no record is open.
    read = history != nullptr ? history->GetReadCount() : -1;
    total = history != nullptr ? history->GetAllCount() : -1;
}

// ---- saved games --------------------------------------------------------------------------------

void GameDialogBox::SaveDialogState(qel::TDFNode* node, bool line_waits) const {
    if (node == nullptr) return;
    std::vector<uint8_t> page;
    // The line stands while the window is up, and also while the player holds it down over a
    // line that waits: that line comes back (with the window up), not the script's start.
    bool with_page = !raw_message.IsEmpty() && (shown || line_waits);
    // The page node always holds at least the flag byte: 1 followed by message and two code units,
    // or 0 alone.
    page.push_back(with_page ? 1 : 0);
    if (with_page) {
        PutString(page, raw_message);
        PutUnits(page, colour_code, 2);
    }
    node->SetData(kPageNode, page.data(), int32_t(page.size()));
    // The earlier text is stored only with a page and only when it is not empty; loading treats a
    // missing node as a one-message page.
    if (with_page && !page_before_last.IsEmpty()) {
        std::vector<uint8_t> before;
        PutString(before, page_before_last);
        node->SetData(kPageBeforeNode, before.data(), int32_t(before.size()));
    }
    if (message_log.GetCount() > 0) {
        // Four bytes for the entry count, then voice and message strings in pairs.
        std::vector<uint8_t> log(4);
        WriteInt32LE(message_log.GetCount(), log.data());
        for (int32_t i = 0; i < message_log.GetCount(); ++i) {
            const VT3Message* entry = message_log.GetObject(i);
            PutString(log, entry->voice);
            PutString(log, entry->message);
        }
        node->SetData(kLogNode, log.data(), int32_t(log.size()));
    }
    SaveFilterState(node);
    SaveFrameAnimationState(node);
    SaveCocktailLightState(node);
    SaveImageMessageState(node);
}

bool GameDialogBox::LoadDialogState(qel::TDFNode* node, bool wait_on_line) {
    if (node == nullptr) return false;
    bool page_back = false;
    if (const qel::TDFNode* page = node->FindChild(kPageNode)) {
        ByteReader reader(page->GetValueBytes(), page->GetValueSize());
        uint8_t flag = 0;
        qel::String message;
        // A missing flag or an unreadable message counts as no page, logged, and the load goes on
        // with the log and overlays.
        bool damaged = !reader.ReadByte(flag);
        if (!damaged && flag != 0) damaged = !reader.ReadString(message);
        if (damaged) {
            qel::LogError(u"存档中的对话数据已损坏，不显示对话");
            flag = 0;
        }
        shown = flag != 0;
        // The old page is dropped before anything is read into it, so a save without a page leaves
        // an empty window.
        page_text.Clear();
        layout.rects.Clear();
        has_page = false;
        typed_count.SetMax(0);
        if (shown) {
            char16_t code[2] = {0, 0};
            // A code that is missing or short leaves its units at 0.
            reader.ReadUnits(code, 2);
            colour_code[0] = code[0];
            colour_code[1] = code[1];
            // The page's earlier lines stand whole, and the last message joins them as it did.
            qel::String before;
            if (const qel::TDFNode* earlier = node->FindChild(kPageBeforeNode)) {
                ByteReader before_reader(earlier->GetValueBytes(), earlier->GetValueSize());
                if (!before_reader.ReadString(before)) {
                    qel::LogError(u"存档中的对话前文已损坏，只显示最后一句");
                    before.Clear();
                }
            }
            page_text = before;
            // With no earlier text the page counts as new; otherwise the last message joins the
            // earlier lines.
            new_page = before.IsEmpty();
            page_back = true;
            if (wait_on_line) {
                ShowMessageLine(message);
                // Typing resumes at least at the end of the earlier text, so its lines show whole,
                // but never beyond the page's maximum.
                const float typed = std::max(typed_count.value, float(before.GetLength()));
                typed_count.value = std::min(typed, typed_count.GetMax());
            } else {
                // As it stood: the window up and the page typed out; nothing waits on it.
                message_id = history::GetMsgIndex(message);
                ShowWindow();
                ParseMessageText(message);
                typed_count.value = typed_count.GetMax();
            }
        }
    }
    if (const qel::TDFNode* log = node->FindChild(kLogNode)) {
        ByteReader reader(log->GetValueBytes(), log->GetValueSize());
        int32_t count = 0;
        // The log is emptied even when its count cannot be read.
        message_log.Clear();
        if (reader.ReadCount(count)) {
            for (int32_t i = 0; i < count; ++i) {
                qel::String voice, text;
                if (!reader.ReadString(voice) || !reader.ReadString(text)) {
                    // A truncated log keeps the entries read before the break.
                    qel::LogError(u"存档中的已读对话不完整，只读出%d条", i);
                    break;
                }
                message_log.Add(new VT3Message{voice, text});
            }
        }
        // An empty log leaves the index at -1.
        message_log_index = message_log.GetCount() - 1;
    }
    LoadFilterState(node);
    LoadFrameAnimationState(node);
    LoadCocktailLightState(node);
    LoadImageMessageState(node);
    // True only when a page with its flag set was read back.
    return page_back;
}

}  // namespace avg
