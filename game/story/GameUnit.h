#pragma once
// avg::GameUnit: the flow object that plays the story. It owns one script engine and the stage
// managers, loads a story script from "Local.KAR", runs its main function and keeps it running
// frame by frame. A script command that takes time pauses the engine and sets the unit's wait
// state; the per-frame step chosen by that state decides when the engine goes on.
//
// Nothing that runs inside the engine deletes the unit or clears the engine: the commands that end
// or replace the story only set the flow state and a step; the steps run in the next frame,
// outside every command. Main thread only.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/app/FlowObject.h"
#include "engine/core/Geometry.h"
#include "engine/core/String.h"
#include "engine/core/StringList.h"
#include "game/story/GameStateControl.h"

namespace qel {
class Stream;
class TDFNode;
}
namespace qel::gui {
class Label;
}

namespace avg {

class BackManage;
class CharManage;
class EffectManage;
class FadingLabel;
class GameDialogBox;
class GameValue;
class SelectUnit;
enum class LoadResume : int32_t;

class GameUnit : public qel::FlowObject, public GameStateControl {
public:
    GameUnit();
    // Saves the settings, empties the container (the managers point at the engine and at this
    // control), then deletes the variables, the effects and the engine.
    ~GameUnit() override;

    // The step and the managers; under a screen called over the unit nothing but the budget of
    // the script's commands (the story stands, StoryClock.h).
    void UpdateObject() override;
    // The step, only while the unit is the active flow object.
    void Update() override;
    // The 2D projection and, while shaking, the pushed and moved model-view matrix.
    void Draw() override;
    // Pops the shake's matrix; writes a requested screenshot.
    void DrawTop() override;
    // Still while a message or a choice waits on a stage at rest (every manager still, nothing
    // else in the container, no shake, no skip) and no wait state was set since the last
    // question; asked once a frame, after the update. The moving parts are the message's
    // end-of-page cursor, the choice's buttons (the focused one's cursors bob) and the chapter
    // titles and dates while they fade; a screen with moving parts that cannot be drawn apart
    // (something still lies over them) is not still. Under a screen called over it the unit is
    // still on the same terms while nothing moves; its moving parts are then drawn with the
    // rest, and it is not still, but tells where they draw (GetChangedAreas).
    bool IsStill() override;
    // In two frames one after the other still, or still but for a step of the message box's
    // frame animation or, while skipping, for the page the message commands turned: the changed
    // areas are those of the step and of the page before and after (none when nothing changed),
    // and under a screen where the moving parts were and are.
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) override;
    bool HasMovingParts() const override;
    void DrawMoving() override;
    // The rectangle around every moving part.
    bool GetMovingArea(qel::ClipRect* area) const override;
    // Nothing but the four managers, the fading labels and the auto-play caption is drawn or
    // updated in the container.
    bool OnlyManagersInside() const;

    // A screen called over the unit is handed over: from now on the unit lies stacked under it,
    // and the story's clock stands.
    qel::FlowObject* GetNextObject() override;
    // The screen called over the unit returns, and the story's clock goes on. The flow control
    // then forgets the unit's successor and sets its state to 1; a successor and a flow state the
    // story set meanwhile are kept and applied by the next update.
    void ObjectReturn(qel::FlowObject* object) override;

    // The most script calls (EXT_CALLX) not yet returned from (RET) that the story holds: far
    // above the few any story nests; a call past them ends the story (a script that calls
    // itself, one call every other frame). Calls that return count nothing.
    static constexpr int32_t kMaxScriptCallDepth = 256;

    void OnStateChange(GameState value) override;
    // The quick save "LastGame" of this unit, with its notice once it is written. While a saved
    // game is being read the save waits for the end of the load.
    void QuickSave() override;
    void Wait(float seconds) override { WAIT(seconds); }
    // Every wait of the story ends here (the managers' completion callbacks, the choice, the
    // message advance, the WAIT timer, the end of a movie, a pause with no wait state): engine,
    // the unit's own, goes on with no function name (another engine is refused: false). An engine
    // that fails while running ends the story as a script that cannot start does (FailStory); an
    // engine with no frame left is not asked: the story stands still (StandStill), false.
    bool ResumeStory(qel::VexaVM* engine) override;

    // Makes the script current: its record, its compile, the start step, the chapter title (only
    // with_title: a chapter begins; a return into a caller shows none) and the define script. The
    // compile's result: false when the script read nothing or did not compile whole (nothing of
    // it runs then, and the story ends at its start step).
    bool LoadGameScript(const qel::String& name, bool with_title = true);
    // The two halves of LoadGameScript, for a saved game that may still be refused once its
    // script is compiled. ReadGameScript: the name, the record, the compile and the start step,
    // nothing kept across saved games. EnterGameScript: the chapter marked seen (only when the
    // name read a script), its title and the define script, whose system flags reach "Game.TDF".
    // ForgetScript: a refused script's functions and step go; the unit then runs nothing.
    // A saved game enters its script without the title (the captions that stood come back with
    // the stage instead).
    bool ReadGameScript(const qel::String& name);
    void EnterGameScript(bool is_script = true, bool with_title = true);
    void ForgetScript();
    // The script whose chapter the story is in: the current one, or while a called script without
    // a chapter of its own runs, the innermost caller that has one.
    qel::String GetChapterScript() const;
    // Enters the loaded script at the named function instead of main (a jump into the story).
    // The unit then resumes frame by frame: a pause goes on where it stopped and, once the
    // function has ended, main runs; a step that a command chose inside the function stays.
    // False when the engine cannot run it (a missing function, a failing command): the story
    // then ends as any story that cannot go on (FailStory), once the unit is handed over.
    bool ResumeAt(const qel::String& function);
    // Where a load of a save made now is to go on (SaveGame.h, LoadResume), and for Frames the
    // seconds left of the WAIT the story waits out (0 for none). A step that changes the script
    // (after RET, EXT_CALLX, ExitGotoFlag) decides it before anything the stage shows.
    LoadResume GetLoadResume(float* wait_left) const;
    // After a saved game's stage is back: the story goes on as the save decided. Line and Choice
    // wait on what the stage brought back (when it could not, the engine's frames go on); Frames
    // goes on from the loaded frames, after the wait's rest; Main starts the script's main;
    // Return, Call and Goto take up the step of the change of script at the next frame.
    void ResumeLoadedScript(LoadResume how, float wait_left);
    // The engine takes frames saved from it (LoadState; false when they do not fit the script).
    // Frames whose bottom one is not main are those of a jump's function (ResumeAt): once that
    // function ends, main runs, also when the frames come back from a caller's record or a save.
    bool LoadFrames(qel::Stream& frames);
    // The target of the jump an ExitGotoFlag left to the next frame, for a save of LoadResume
    // Goto; and back, false (nothing kept, why says what is wrong) when the save names no script,
    // one that reads nothing, a data script, or no label.
    void SaveGotoTarget(qel::TDFNode* root) const;
    bool LoadGotoTarget(const qel::TDFNode* root, qel::String* why);
    // A line waits for its advance (also behind the window the player holds down).
    bool IsLineWaiting() const;
    // The chapter titles and dates on the stage, with the alpha each has reached; and back, each
    // fading on from there.
    void SaveCaptions(qel::TDFNode* root) const;
    void LoadCaptions(const qel::TDFNode* root);

    // Around the reading of a saved game: quick saves asked for meanwhile (a reopened choice)
    // are written once at the end, when the load succeeded, so that they hold the whole state.
    void BeginLoading();
    void EndLoading(bool loaded);
    // Compiles "Script\<name>.CPP" alone; true when it compiled whole. Of a script that failed to
    // compile nothing stays in the engine; script_fault says why a script did not compile whole.
    bool AddScriptText(const qel::String& name);

    // The player's actions. PlayerAdvance is the player's own request to go on (a click, or a key
    // set to advance): it ends automatic play, then advances.
    void PlayerAdvance();
    void Advance();
    void HideMessageWindow();
    void ShowMessageWindow();
    // The skip of the whole game (SkipMode.h); held_key: the key that holds it down, if any.
    void StartSkip(bool read_only, int held_key = 0);
    void StopSkip();

    // A caption that fades out over 8 seconds, at (x, y) in pixels, in the large message font;
    // nothing without that font. from_alpha below 2: one that had faded that far goes on.
    void ShowFadingLabel(float x, float y, const qel::String& text, double from_alpha = 2.0);

    // The unit's script commands.
    void WAIT(float seconds);
    void ShowDate();
    void IncreaseCalendar(int32_t days);
    void SetCalendar(const char16_t* name);
    void WIN_OFF();
    void GRAPH_ERS();
    void PlayMovie(const char16_t* name, const char16_t* sound);
    void VIB_DOUKI();
    void VIB_DOKA();
    void VIB_STP();
    void EXT_CALLX(const char16_t* name);
    void EXT_GOTO(const char16_t* name);
    void ExitGotoFlag(const char16_t* name, const char16_t* flag);
    void PopupForm(const char16_t* text);
    void GameEnd();
    void RET();

    // A movie called by PlayMovie is being deleted: the story goes on at the next update.
    void MovieEnded(qel::FlowObject* sender);
    // A pop-up opened by PopupForm is being deleted.
    void PopupClosed(qel::FlowObject* sender);
    // The in-game menu is being deleted.
    void MenuClosed(qel::FlowObject* sender);

    // The seven input handlers, installed in the flow object's closures by the constructor and
    // cleared when the fade-out starts. The fading unit still takes the release of the key that
    // holds a skip (OnSkipKeyUp): the skip must not run on into the next chapter with no key held.
    void InstallInputHandlers();
    void ClearInputHandlers();
    bool OnSkipKeyUp(int key);
    bool OnMouseLeftDown(int x, int y, uint32_t state);
    bool OnMouseRightDown(int x, int y, uint32_t state);
    bool OnMouseRightUp(int x, int y, uint32_t state);
    bool OnMouseMidDown(int x, int y, uint32_t state);
    bool OnMouseWheel(int x, int y, int delta);
    bool OnKeyDown(int key);
    bool OnKeyUp(int key);

    GameValue* game_value = nullptr;        // owned
    BackManage* back_manage = nullptr;      // in the container
    CharManage* char_manage = nullptr;      // in the container
    GameDialogBox* dialog_box = nullptr;    // in the container
    SelectUnit* select_unit = nullptr;      // in the container
    EffectManage* effect_manage = nullptr;  // owned
    // The lines of "Date.list", and the current line (-1: no calendar set yet).
    qel::StringList date_list;
    int32_t date_index = -1;
    // The per-frame step; none when unset.
    qel::MethodBinding<void()> step;
    bool shake = false;
    // The open in-game menu, or null; owned by the flow control.
    qel::FlowObject* menu_form = nullptr;
    // Accumulated play time (milliseconds) and the millisecond clock at its last update.
    int64_t play_time = 0;
    int64_t play_mark = 0;
    // The message wait, the WAIT command's wake time and the fade-out, in clock seconds.
    double wait_start = 0;
    double wait_duration = 0;
    double wait_deadline = 0;
    // The last shake offsets, whole pixels in -2..2.
    int shake_dx = 0;
    int shake_dy = 0;
    // A screenshot asked for by the player, written after the next draw.
    bool screenshot_pending = false;
    // The caption "AutoPlay" at the top right, drawn (alpha 1) while automatic play is on and the
    // message window is up; in the container, disabled, so it takes no input.
    qel::gui::Label* auto_play_mark = nullptr;

    // The steps.
    void StartScript();
    void ResumeScript();
    void WaitMessageStep();
    void WaitTimerStep();
    void FadeOutStep();
    void NextScriptStep();
    void ReturnScriptStep();
    void GotoFlagStep();

private:
    // The step now set is the unit's Step.
    template <auto Step>
    bool StepIs() const {
        return step.GetFunction() == decltype(step)::Bind<Step>(const_cast<GameUnit*>(this)).GetFunction();
    }
    // The window rectangle of each moving part, back to front; false when a still object drawn
    // after one of them lies over it.
    bool GetMovingParts(std::vector<qel::ClipRect>* parts) const;
    // Marks each fading label moving or not for this frame; gives whether the labels and their
    // marks are those of the last call, and sets moves when a label moves and waits when one
    // has not been drawn yet; areas gets where the moving parts (the cursor, the choice's
    // buttons, the moving labels) may draw.
    bool MarkMovingLabels(bool* moves, bool* waits, std::vector<qel::ClipRect>* areas);
    // Where the cursor may draw while it stays as it is; false when it is not moving.
    bool GetCursorArea(qel::ClipRect* area) const;
    // Where the choice's buttons may draw while their cursors bob; false when none is drawn.
    bool GetChoiceArea(qel::ClipRect* area) const;
    // Where the label's text and shadow may draw; false when it draws nothing.
    bool GetLabelArea(qel::gui::Label* label, qel::ClipRect* area) const;
    // A fading label at (columns, rows) cells of the large message font.
    void ShowLabelInCells(float columns, float rows, const qel::String& text);
    // Names the successor and the flow state (none: the state stays); a different successor held
    // before is deleted.
    void CallScreen(qel::FlowObject* screen, int flow);
    // The flow state, remembered as well while the unit lies stacked under a screen.
    void SetFlow(int flow);
    // Applies what was kept at the last return; false when the unit is no longer the active one.
    bool ApplyKeptTransition();
    // Finds the current script's chapter title; shown: it fades in as the chapter begins.
    void ShowChapterTitle(bool shown);
    void EndStory();
    // Why a story stops that cannot go on: its script failed (by script_fault, or a command
    // failed), or its run was stopped at a bound: of the commands of one frame, of the runs
    // nested inside commands, or of the script calls not returned from (at the call past it).
    enum class StoryStop { Failed, Commands, Nesting, Calls };
    // The story cannot go on in the current script: the error line that names it (why, and the
    // line of the script where its run stood), kept in StoryFailure, and the end of the story.
    void FailStory(StoryStop stop = StoryStop::Failed);
    // The answer of the engine's run or resume: false fails the story, and so does a run stopped
    // at a bound of the engine (a loop that never waits); a main that came to its end
    // (no GameEnd, EXT_GOTO or RET stopped the engine) stands still (StandStill).
    bool CheckRun(bool ran);
    // Nothing is left to run: no step goes on (nothing runs again, nothing is asked of the engine
    // each frame), and the end is said once per script, on the console and in the log.
    void StandStill();
    bool OpenMenu();
    bool OpenHistory();
    bool KeyAction(int setting);
    void SetManagersAlpha(float alpha);
    void UpdateAutoPlayMark();

    // Why the current script did not compile whole: it read nothing, or its compile failed.
    enum class ScriptFault { None, Missing, Broken };
    ScriptFault script_fault = ScriptFault::None;
    // ExitGotoFlag's target, copied: the engine's texts die with its Clear.
    qel::String goto_script;
    qel::String goto_label;
    // A movie ended: the story resumes at the next update.
    bool movie_ended = false;
    // A skip of read lines ran when the movie started: it goes on when the movie has ended.
    bool skip_after_movie = false;
    // The unit has run an update as the active flow object: it has been on screen.
    bool on_stage = false;
    // The message of the message states waits for its advance; false once the advance resumed
    // the story (the state stays until the next command sets another), and again once a pop-up
    // opened after it has closed: the next advance then resumes the story paused at the pop-up.
    bool message_pending = false;
    // A return with no caller was logged once.
    bool empty_return_logged = false;
    // The current script's main was said to have come to its end.
    bool main_end_noted = false;
    // The bottom frame is the function a jump entered (ResumeAt), not main: main runs after it.
    // Set by the jump and by every load of frames (LoadFrames), from their bottom frame.
    bool jump_entry = false;
    bool shake_pushed = false;
    bool loading_save = false;
    bool quick_save_asked = false;
    // A screen called over the unit is running.
    bool stacked = false;
    // Wait states set so far (each set counts, also of the same state), and their count when
    // IsStill last asked: a script that ran between two frames set one.
    long state_sets = 0;
    long still_state_sets = -1;
    // IsStill's last two answers but for the frame animation's step and, while skipping, a page
    // turned by the message commands alone (page_turned; the page's area before and now).
    bool steady = false, was_steady = false;
    // Under a screen, while steady: where the moving parts may draw at the last IsStill, and at
    // the one before (drawn with the rest there, not apart).
    std::vector<qel::ClipRect> moving_areas, last_moving_areas;
    bool page_turned = false;
    bool still_box_shown = false;
    uint64_t still_calls = 0, still_messages = 0;
    qel::RectScope page_area{0, 0, 0, 0}, last_page_area{0, 0, 0, 0};
    // The fading labels and whether each was fading when IsStill last asked.
    std::vector<std::pair<const FadingLabel*, bool>> still_labels;
    // Set while stacked, kept across the screen's return: the successor (owned) and the flow
    // state (-1: none).
    qel::FlowObject* kept_successor = nullptr;
    int kept_flow = -1;
};

// Binds the unit's commands on vm, in their order, then the two plain commands and the music and
// sound-effect commands.
void BindGameUnitFunctions(qel::VexaVM* vm, GameUnit* unit);

}  // namespace avg
