#pragma once
// avg::GameDialogBox, the story's message window. It shows one message at a time: it splits off
// the speaker and the end code, lays the page out in lines inside the message box or in columns
// on the right of the screen, types the page in at the configured speed, shows the speaker's name,
// starts the voice and the speaker's mouth animation, and puts the story unit into its
// message-wait state. It keeps the log of the messages shown since the current script was loaded,
// feeds that script's read-message record (and, while the script compiles, collects the ids of
// all its messages), and saves and restores its page. It takes no input itself: the unit's input
// handlers call its operations. Main thread only; drawing needs the OpenGL context.
#include <cstdint>

#include "engine/app/ObjectControl.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Limit.h"
#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "engine/graphics/Makeup.h"
#include "game/story/MessageOverlays.h"
#include "game/story/MsgHistory.h"
#include "game/story/StageRetire.h"

namespace qel {
class TDFNode;
class VexaVM;
}  // namespace qel

namespace avg {

class CharManage;
class GameStateControl;

// One entry of the message log: the voice (empty for MES) and the message as the script gave it.
struct VT3Message {
    qel::String voice;
    qel::String message;
};

// The end-of-page cursor's frame 0..9, shared by every box.
extern int32_t CursorFrame;

// What a message sets off besides the page: the voice and the speaker's mouth. The default plays
// through the story's voice player and moves the stage's mouths; tests put a recorder in its place.
class MessageSpeech {
public:
    virtual ~MessageSpeech() = default;
    // The voice's length in seconds; 0 or less when none plays.
    virtual double PlayVoice(const qel::String& name);
    virtual void StopVoice();
    // The character table's index of a speaker code (its first two units); -1 for none.
    virtual int32_t GetCharacterIndex(const char16_t* code);
    virtual void StartMouthAnimation(CharManage* characters, int32_t index, double seconds);
    virtual void StopMouthAnimation(CharManage* characters);
};

class GameDialogBox : public qel::ObjectControl {
public:
    // Installs the parse hook on the engine and binds "void MES(string)",
    // "void ShowMessage(string,string,string)", "void SetMessageColor(string)" and the eight
    // overlay commands (the filter's four, the picture message's four).
    GameDialogBox(GameStateControl* control, qel::VexaVM* vm, CharManage* characters);
    // Ends the script's record (written and released) and clears the log.
    ~GameDialogBox() override;

    void Update() override;
    void Draw() override;
    // At rest: no overlay shown or fading, the page typed out and the window at its target
    // opacity; then only the end-of-page cursor moves. Asked after the update.
    // Asked once a frame.
    bool IsStill();
    // Set by IsStill: the box would have been still but for a looping frame animation that went
    // on to its next frame (shown at full opacity both before and now), or was still.
    bool IsSteady() const { return steady_; }
    // Where the frame animation's step of the last IsStill changed the drawing (the content of the
    // frame left and of the frame shown), in the container's coordinates; false without a step.
    bool GetAnimationStepArea(qel::RectScope* area) const;
    // The rectangle around everything the page draws (window, name, text), in the container's
    // coordinates; empty when the page draws nothing.
    qel::RectScope GetPageArea() const;
    // An overlay or a child is drawn (over the whole canvas or where only it knows), besides the
    // page that GetPageArea bounds.
    bool DrawsOverlays() const;
    // The script's message commands (MES, ShowMessage) run so far.
    uint64_t message_commands = 0;
    // The end-of-page cursor would be drawn (a typed-out page in a window fully shown).
    bool HasMovingParts() const;
    // The moving parts alone, as Draw would place them: the end-of-page cursor, while
    // cursor_drawn_apart is set. While the still layer is drawn apart (qel::IsDrawingStillLayer)
    // and cursor_drawn_apart is set, Draw leaves the cursor out.
    void DrawMovingParts();
    // Where the moving parts may be drawn while they bob (the cursor's whole way), in the
    // container's coordinates (DrawMovingParts clips them to the box); false when there are none.
    bool GetMovingArea(qel::ClipRect* area) const;
    // Set by the owner once a frame, before the drawing: the cursor is drawn apart from the still
    // layers in this frame (a typing that ends or a window that comes up during the drawing does
    // not change where the cursor goes until the next frame).
    bool cursor_drawn_apart = false;

    // One message (in collect mode only its id is collected).
    void ShowMessageLine(const qel::String& text);
    void AddLogEntry(const qel::String& voice, const qel::String& text);
    // While skipping, the window's opacity jumps to the target at once.
    virtual void ShowWindow();
    virtual void HideWindow();
    // Completes the page; without force false (and nothing) when it is complete already.
    virtual bool FinishTyping(bool force);
    virtual bool IsTextComplete();
    virtual void MarkMessageRead();
    virtual bool IsMessageRead();
    // Opens the script's record and starts collecting its messages.
    virtual void BeginScriptHistory(const qel::String& script_name);
    // Stops collecting and drops read ids of messages the script no longer holds.
    virtual void EndScriptCollect();
    // Writes and releases the record; always empties the log.
    virtual void EndScriptHistory();
    // The record's read and total counts; -1 and -1 without a record.
    void GetMessageCounts(int32_t& read, int32_t& total) const;
    // The page (its last message and, on a page built up of several, the text it held before
    // that), the log and the overlays: the filter, the frame animation, the cocktail light and the
    // picture message. The page is saved while it shows, and also behind a window the player
    // holds down when line_waits (the save decided that the load waits on the line; it comes back
    // with the window up).
    void SaveDialogState(qel::TDFNode* node, bool line_waits) const;
    // Back as saved. With wait_on_line a page that comes back is shown as MES shows it (the story
    // waits on it, state 4; the text it held before its last message stands whole and the last
    // message types in); otherwise it is only shown, whole, and the story's state is left to the
    // caller. True when a page came back.
    bool LoadDialogState(qel::TDFNode* node, bool wait_on_line);
    // The filter's child "Filter" (only while it shows), and back at once.
    void SaveFilterState(qel::TDFNode* node) const;
    void LoadFilterState(const qel::TDFNode* node);
    // The picture message's child "ImageMessage" (while one exists), and back with each cell as
    // it stood.
    void SaveImageMessageState(qel::TDFNode* node) const;
    void LoadImageMessageState(const qel::TDFNode* node);
    // The frame animation's child "FrameAnimation" (while one exists), and back at the frame and
    // opacity it stood at; its picture is looked up by name as the commands look it up.
    void SaveFrameAnimationState(qel::TDFNode* node) const;
    void LoadFrameAnimationState(const qel::TDFNode* node);
    // The cocktail light's child "CocktailLight" (while one exists), and back in its colour and
    // at the point of its flash it stood at.
    void SaveCocktailLightState(qel::TDFNode* node) const;
    void LoadCocktailLightState(const qel::TDFNode* node);

    // The compile-time hook: true for the message commands, which then run at once.
    bool ParseHook(const char16_t* name);
    // Takes the message apart and lays out the page.
    void ParseMessageText(const qel::String& message);

    // The commands.
    void MES(const char16_t* text);
    void ShowMessage(const char16_t* speaker, const char16_t* voice, const char16_t* text);
    void SetMessageColor(const char16_t* code);
    // The overlay commands. The filter's four set the unit's state 2 and pause the script until
    // their fade ends (at the next frame while skipping).
    void FILT_IN(float seconds, uint32_t colour);
    void FILT_OUT(float seconds);
    void FADE_OUT(float seconds);
    void FADE_IN(float seconds);
    // n outside 1 .. 1024 removes the old picture message and makes none (logged).
    void CreateImageMessage(int32_t n, const char16_t* name, float x, float y, float w, float h);
    void ShowImageMessage(int32_t i);
    void ClearImageMessage();
    void DeleteImageMessage();

    // The effect dispatcher's overlays; each start replaces the one of its kind.
    void StartFrameAnimation(const char16_t* picture_name, int32_t frames, bool backdrop);
    void StartLoopFrameAnimation(const char16_t* picture_name, bool backdrop);
    void EndFrameAnimation();
    void StartCocktailLight();
    void StopCocktailLight();

    // One frame's typing step: the typed count grows by TextSpeed / the frame rate.
    void StepTyping();

    // Replaces the voice and mouth seam (null: the default); the box does not own it.
    void SetSpeech(MessageSpeech* speech);

    // The page origin on the canvas.
    int32_t GetOriginX() const;
    int32_t GetOriginY() const;

    // Read access for the history view, the tools and tests.
    const qel::ObjectList<VT3Message>& GetMessageLog() const { return message_log; }
    const qel::Makeup& GetLayout() const { return layout; }
    const qel::String& GetPageText() const { return page_text; }
    const qel::String& GetSpeakerName() const { return speaker_name; }
    const char16_t* GetColourCode() const { return colour_code; }
    const char16_t* GetPageColourCode() const { return page_colour_code; }
    const qel::RectScope& GetTextArea() const { return text_area; }
    bool IsNewPage() const { return new_page; }
    bool IsVertical() const { return vertical; }
    float GetTypedCount() const { return typed_count.value; }
    float GetTypedMax() const { return typed_count.GetMax(); }
    history::MsgHistory* GetHistory() const { return history; }
    int32_t GetMessageLogIndex() const { return message_log_index; }
    int32_t GetVoiceLogIndex() const { return voice_log_index; }
    const Filter& GetFilter() const { return filter; }
    FrameAnimation* GetFrameAnimation() const { return frame_animation; }
    CocktailLight* GetCocktailLight() const { return cocktail_light; }
    ImageMessage* GetImageMessage() const { return image_message; }

    qel::Color4f box_colour{0.34f, 0.4f, 0.45f, 1.0f};
    // The window is to be visible.
    bool shown = true;
    // True while a script is compiled: its messages are collected into the record.
    bool collect_mode = false;
    // The last message as the script gave it; the record knows it by its id.
    qel::String raw_message;
    // The messages shown since the current script was loaded.
    qel::ObjectList<VT3Message> message_log;

protected:
    GameStateControl* control = nullptr;     // not owned
    qel::VexaVM* vm = nullptr;               // not owned
    CharManage* characters = nullptr;        // not owned
    history::MsgHistory* history = nullptr;  // shared, reference counted

private:
    void DrawHorizontalPage();
    void DrawVerticalPage();
    void DrawBoxAndName();
    void DrawPageText();
    void DrawMessageChar(float origin_x, float origin_y, const qel::RectScope& rect, const qel::Color4f& colour,
                         float opacity, char16_t unit);
    void DrawCursor();
    void LayOutHorizontal();
    void LayOutVertical();
    void BindOverlayCommands();
    void StartFilter(float from, float to, float seconds);
    void OnFilterDone();
    void UpdateOverlays();
    void DrawOverlays();

    MessageSpeech default_speech;
    MessageSpeech* speech = &default_speech;
    bool vertical = false;
    bool has_page = false;  // a page drawing was chosen by a message
    int32_t still_animation_frame_ = -3;  // the frame animation's frame when IsStill last asked
    // Still apart from the frame animation (what IsStill asks besides it).
    bool IsRestingApartFromAnimation() const;
    const FrameAnimation* still_animation_ = nullptr;  // and which animation it was
    bool still_animation_full_ = false;  // it was at full opacity then
    int32_t animation_step_from_ = -1;   // the frame left by the step IsStill saw, or -1
    bool steady_ = false;
    qel::Makeup layout;
    bool new_page = false;
    int64_t cursor_time = 0;
    // The clock reading of the cursor's last drawing and the picture it showed.
    int64_t cursor_drawn_time = -1;
    int32_t cursor_drawn_frame = 0;
    int64_t start_time = 0;
    history::MsgIndex message_id{};
    qel::String speaker_name;
    qel::String page_text;
    // What page_text held before the page's last message came (empty on a page of one message).
    qel::String page_before_last;
    char16_t colour_code[3] = {u' ', u' ', 0};
    // The code the page on show is drawn with: colour_code as it was when the page's latest text
    // came, so a change made for the next line leaves the line that stands as it is.
    char16_t page_colour_code[3] = {u' ', u' ', 0};
    qel::RectScope text_area;
    qel::Limit<float> typed_count{0.0f, 0.0f};
    int32_t message_log_index = -1;
    int32_t voice_log_index = -1;
    // The overlays. The filter always exists; the others while a command keeps them. Any that
    // leaves while Update runs (the filter's end resumes the script there) is deleted when Update
    // returns, so every slot is read afresh.
    Filter filter;
    FrameAnimation* frame_animation = nullptr;
    CocktailLight* cocktail_light = nullptr;
    ImageMessage* image_message = nullptr;
    StageRetire retire_;
};

}  // namespace avg
