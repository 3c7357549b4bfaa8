#include "game/story/GameUnit.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/Random.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/ScreenShot.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "engine/script/VexaEngine.h"
#include "engine/script/VexaVM.h"
#include "game/story/BackManage.h"
#include "game/story/ChapterTable.h"
#include "game/story/CharManage.h"
#include "game/story/Config.h"
#include "game/story/EffectManage.h"
#include "game/story/FadingLabel.h"
#include "game/story/GameData.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameValue.h"
#include "game/story/LastSave.h"
#include "game/story/LittleEndian.h"
#include "game/story/MessageSkin.h"
#include "game/story/SaveGame.h"
#include "game/story/ScriptFile.h"
#include "game/story/SelectUnit.h"
#include "game/story/SkipMode.h"
#include "game/story/StoryClock.h"
#include "game/story/StoryFailure.h"
#include "game/story/SystemFlag.h"

namespace avg {

namespace {

// The unit's own engine, made by CreateVexaEngine in the constructor.
qel::VexaEngine& StoryEngine(qel::VexaVM* vm) { return *static_cast<qel::VexaEngine*>(vm); }

// The large message font of the message skin; none before the skin is made, and a label without
// a font draws nothing.
qel::TileFont* LargeFont() { return LargeMessageFont.get(); }

// True when the engine holds a frame: the current one, or frames restored from a caller's record,
// which become current only when the engine resumes.
bool HasCallStack(const qel::VexaVM& engine) {
    qel::String function;
    int index = 0;
    if (engine.GetPosition(function, index)) return true;
    qel::MemStream frames;
    uint8_t count[4] = {};
    if (!engine.SaveState(frames) || frames.GetSize() < 4) return false;
    frames.SetPosition(0);
    return frames.Read(count, 4) == 4 && ReadInt32LE(count) > 0;
}

}  // namespace

GameUnit::GameUnit() {
    EnterStoryClock();
    InstallInputHandlers();
    vm = qel::CreateVexaEngine();
    StoryEngine(vm).run_budget = kCommandsPerFrame;
    BindGameUnitFunctions(vm, this);
    game_value = new GameValue(vm);

    back_manage = new BackManage(this, vm);
    objects.Add(back_manage);
    char_manage = new CharManage(this, vm);
    objects.Add(char_manage);
    dialog_box = new GameDialogBox(this, vm, char_manage);
    objects.Add(dialog_box);
    select_unit = new SelectUnit(this, game_value, vm);
    objects.Add(select_unit);
    effect_manage = new EffectManage(vm, back_manage, char_manage, dialog_box);

    // Bottom to top: backgrounds, characters, choices, the message box.
    objects.MoveToTop(dialog_box);
    objects.MoveAfter(select_unit, dialog_box);
    objects.MoveAfter(char_manage, select_unit);

    const char16_t* auto_play = GetSystemText(u"AutoPlay");
    auto_play_mark = new qel::gui::Label(0, 0, auto_play != nullptr ? auto_play : u"AUTO");
    auto_play_mark->font = MenuFont.get();
    auto_play_mark->UpdateSize();
    auto_play_mark->TextShadow = true;
    auto_play_mark->theme[7].SetFromColorTable(144, 1.0f);
    auto_play_mark->theme[2].SetFromColorTable(8, 1.0f);
    // Drawn at alpha 0 while automatic play is off; disabled, it never takes a click.
    auto_play_mark->Enabled = false;
    auto_play_mark->Alpha = 0.0f;
    objects.Add(auto_play_mark);
    objects.MoveToTop(auto_play_mark);

    play_mark = qel::GetMilliTime();
    if (LocalArchive != nullptr) date_list.LoadTextFromKAR(LocalArchive.get(), u"Date.list", 0);
    date_index = -1;
}

GameUnit::~GameUnit() {
    // A screen not yet handed over tells the unit of its end while the unit still lives.
    delete next_object;
    next_object = nullptr;
    delete kept_successor;
    kept_successor = nullptr;
    SaveConfig();
    // The managers point at the engine and at this control, which go before the flow object part
    // would delete its container.
    objects.Clear();
    back_manage = nullptr;
    char_manage = nullptr;
    dialog_box = nullptr;
    select_unit = nullptr;
    auto_play_mark = nullptr;
    delete effect_manage;
    effect_manage = nullptr;
    delete game_value;
    game_value = nullptr;
    // A unit deleted under a screen (a load from the menu replaces it) lets the story's time go.
    if (stacked) ReleaseStoryTime();
    stacked = false;
    LeaveStoryClock();
}

void GameUnit::UpdateObject() {
    // Under a screen the story stands: nothing of the stage moves (what moves by the frame, as the
    // picture message's cells, as much as what the story's clock times), and no completion
    // resumes the script, so that the stage a save made there holds is the one that stood.
    if (stacked) {
        Update();
        return;
    }
    qel::FlowObject::UpdateObject();
}

void GameUnit::Update() {
    // Every frame gives the story its commands afresh.
    StoryEngine(vm).run_budget = kCommandsPerFrame;
    // The flow control leaves a caller's state at 2 or 3 while the screen it called runs: the
    // unit is the active flow object only while its own state is 0 or 1.
    if (flow_state != fosNone && flow_state != fosRun) return;
    on_stage = true;
    UpdateAutoPlayMark();
    if (!ApplyKeptTransition()) return;
    if (movie_ended) {
        movie_ended = false;
        // A skip of read lines goes on after the movie, to the first line not read before.
        if (skip_after_movie) StartSkip(true);
        skip_after_movie = false;
        ResumeStory(vm);
        if (flow_state != fosNone && flow_state != fosRun) return;
    }
    if (step) step();
}

// In the top strip that no page writes in (vertical pages start three message characters down,
// horizontal ones lie in the box at the bottom), half a character from the top, ending half a
// character left of the quick-save notice (the right fifth of the canvas).
void GameUnit::UpdateAutoPlayMark() {
    if (auto_play_mark == nullptr) return;
    const bool shown = ConfigGlobals.audio.auto_continue && dialog_box->shown && state != gsFadeOut;
    auto_play_mark->Alpha = shown ? 1.0f : 0.0f;
    if (!shown || auto_play_mark->font == nullptr) return;
    const float margin = 0.5f * float(auto_play_mark->font->GetCharHeight());
    auto_play_mark->Left = float(qel::GetCanvasWidth()) * 0.8f - auto_play_mark->GetWidth() - margin;
    auto_play_mark->Top = margin;
}

void GameUnit::Draw() {
    qel::ResetRenderState();
    qel::SetOrtho2D(float(qel::GetWindowWidth()), float(qel::GetWindowHeight()));
    if (shake) {
        qel::PushMatrix(GL_MODELVIEW);
        shake_pushed = true;
        shake_dx = int(qel::GetRandom() % 5u) - 2;
        shake_dy = int(qel::GetRandom() % 5u) - 2;
        glTranslatef(float(shake_dx), float(shake_dy), 0.0f);
    }
}

void GameUnit::DrawTop() {
    // Popped only when pushed: VIB_STP inside a draw must not unbalance the stack.
    if (shake_pushed) {
        qel::PopMatrix(GL_MODELVIEW);
        shake_pushed = false;
    }
    if (screenshot_pending) {
        screenshot_pending = false;
        qel::SaveScreenShot(nullptr, -1, -1);
    }
}

namespace {

// The rectangle (container pixels) within the clip rectangle (window pixels) that a drawing in
// the container, moved by (left, top) window pixels, reaches; a fraction of a pixel widens it.
qel::ClipRect ToWindow(float left, float top, float x0f, float y0f, float x1f, float y1f,
                       const qel::ClipRect& clip) {
    const qel::ClipRect reached = qel::PixelsCovering(left + x0f, top + y0f, left + x1f, top + y1f);
    const int32_t x0 = std::max(reached.left, clip.left), y0 = std::max(reached.top, clip.top);
    const int32_t x1 = std::min(reached.left + reached.width, clip.left + clip.width);
    const int32_t y1 = std::min(reached.top + reached.height, clip.top + clip.height);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

qel::ClipRect ToWindow(float left, float top, const qel::RectScope& rect, const qel::ClipRect& clip) {
    return ToWindow(left, top, rect.Left, rect.Top, rect.GetRight(), rect.GetBottom(), clip);
}

qel::ClipRect ToWindow(float left, float top, const qel::ClipRect& area, const qel::ClipRect& clip) {
    return ToWindow(left, top, float(area.left), float(area.top), float(area.left + area.width),
                    float(area.top + area.height), clip);
}

// True when the still drawing in area lies over one of the moving parts drawn before it.
bool LiesOverAny(const std::vector<qel::ClipRect>& parts, const qel::ClipRect& area) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const qel::ClipRect& part) { return qel::Overlaps(part, area); });
}

}  // namespace

bool GameUnit::OnlyManagersInside() const {
    for (int list : {qel::ObjectControl::kDrawList, qel::ObjectControl::kUpdateList}) {
        const qel::List<qel::Object*>& inside = *objects.GetClassList(list);
        for (int32_t i = 0; i < inside.GetCount(); ++i) {
            const qel::Object* object = *inside.GetItem(i);
            if (object != back_manage && object != char_manage && object != dialog_box && object != select_unit &&
                object != auto_play_mark && dynamic_cast<const FadingLabel*>(object) == nullptr)
                return false;
        }
    }
    return true;
}

bool GameUnit::IsStill() {
    // Every manager is asked every frame (some compare with the frame before).
    bool still = back_manage->IsStill();
    still = char_manage->IsStill() && still;
    still = select_unit->IsStill() && still;
    const bool box_still = dialog_box->IsStill();
    const bool no_state_set = state_sets == still_state_sets;
    still_state_sets = state_sets;
    // While skipping, a frame that ran the script's message commands and nothing else changed
    // only the page.
    const uint64_t calls = qel::GetVexaHostCallCount(), messages = dialog_box->message_commands;
    const bool only_messages = calls - still_calls == messages - still_messages;
    page_turned = calls != still_calls;
    still_calls = calls;
    still_messages = messages;
    last_page_area = page_area;
    page_area = dialog_box->GetPageArea();
    bool label_moves = false, label_waits = false;
    std::vector<qel::ClipRect> label_areas;
    const bool same_labels = MarkMovingLabels(&label_moves, &label_waits, &label_areas);
    const bool composed = HasMovingParts();
    dialog_box->cursor_drawn_apart = composed && dialog_box->HasMovingParts();
    select_unit->buttons_drawn_apart = composed && select_unit->HasMovingParts();
    const bool moves = label_moves || dialog_box->HasMovingParts() || select_unit->HasMovingParts();
    const bool rest = [&] {
        if (shake || shake_pushed || screenshot_pending) return false;
        // Under a screen the unit keeps the flow state of the call.
        if (stacked ? flow_state != fosCall && flow_state != fosCallOverlay
                    : flow_state != fosNone && flow_state != fosRun)
            return false;
        if (kept_successor != nullptr || kept_flow >= 0 || movie_ended) return false;
        if (state != gsMessage && state != gsMessageFixed && state != gsWindowHidden && state != gsSelect) return false;
        // A label not drawn yet starts its time at its first drawing; one that begins to fade or
        // leaves changes what the still layers hold.
        if (!same_labels || label_waits) return false;
        // Only the four managers, the fading labels and the auto-play caption (which changes
        // only with the settings and the window, through input and wait states): a notice or
        // anything else added may move.
        if (!OnlyManagersInside()) return false;
        // What moves by itself is either drawn apart over the still layers, or every frame; under
        // a screen it is drawn with the rest, in the areas where it moves (GetChangedAreas).
        return !moves || composed || stacked;
    }();
    const bool at_rest = no_state_set && !SkipMode;
    // The window stays up (the auto-play caption follows it a frame later).
    const bool skipped_on = SkipMode && only_messages && state == gsMessage && dialog_box->shown && still_box_shown;
    still_box_shown = dialog_box->shown;
    if (!skipped_on) page_turned = false;
    was_steady = steady;
    steady = still && rest && dialog_box->IsSteady() && (at_rest || skipped_on);
    last_moving_areas = std::move(moving_areas);
    moving_areas.clear();
    if (stacked && steady) moving_areas = std::move(label_areas);
    return still && rest && box_still && at_rest && !(stacked && moves);
}

bool GameUnit::GetChangedAreas(std::vector<qel::ClipRect>* areas) {
    if (!steady || !was_steady) return false;
    const auto add = [&](const qel::RectScope& rect) {
        if (rect.Width <= 0 || rect.Height <= 0) return;
        const qel::ClipRect area = ToWindow(objects.GetLeft(), objects.GetTop(), rect, dialog_box->GetClipRect());
        if (area.width > 0 && area.height > 0) areas->push_back(area);
    };
    qel::RectScope step;
    if (dialog_box->GetAnimationStepArea(&step)) add(step);
    if (page_turned) {
        add(last_page_area);
        add(page_area);
    }
    // Under a screen, where the moving parts were and are.
    areas->insert(areas->end(), last_moving_areas.begin(), last_moving_areas.end());
    areas->insert(areas->end(), moving_areas.begin(), moving_areas.end());
    return true;
}

bool GameUnit::HasMovingParts() const {
    // The moving parts are drawn last only while nothing moves the whole stage.
    if (dialog_box == nullptr || shake || shake_pushed || screenshot_pending || stacked) return false;
    if (flow_state != fosNone && flow_state != fosRun) return false;
    if (!OnlyManagersInside()) return false;
    std::vector<qel::ClipRect> parts;
    return GetMovingParts(&parts) && !parts.empty();
}

bool GameUnit::MarkMovingLabels(bool* moves, bool* waits, std::vector<qel::ClipRect>* areas) {
    // Back to front, as the container draws: a label moves while it fades, and also while it is
    // held over a moving part drawn before it, so that it stays over that part.
    const double now = GetStoryTime();
    std::vector<std::pair<const FadingLabel*, bool>> labels;
    std::vector<qel::ClipRect> moving;
    qel::ClipRect area;
    const qel::List<qel::Object*>& drawn = *objects.GetClassList(qel::ObjectControl::kDrawList);
    for (int32_t i = drawn.GetCount() - 1; i >= 0; --i) {
        qel::Object* object = *drawn.GetItem(i);
        if ((object == dialog_box && GetCursorArea(&area)) || (object == select_unit && GetChoiceArea(&area)))
            moving.push_back(area);
        auto* label = dynamic_cast<FadingLabel*>(object);
        if (label == nullptr) continue;
        label->moving = label->IsFadingAt(now);
        if (GetLabelArea(label, &area)) {
            for (const qel::ClipRect& part : moving) label->moving = label->moving || qel::Overlaps(part, area);
            if (label->moving) moving.push_back(area);
        }
        *moves = *moves || label->moving;
        *waits = *waits || label->IsWaiting();
        labels.emplace_back(label, label->moving);
    }
    const bool same = labels == still_labels;
    still_labels = std::move(labels);
    *areas = std::move(moving);
    return same;
}

bool GameUnit::GetLabelArea(qel::gui::Label* label, qel::ClipRect* area) const {
    qel::RectScope bounds;
    const char16_t* text = label->Text.GetText();
    if (label->font == nullptr || text == nullptr || !label->font->GetStringBounds(0, 0, text, -1, &bounds)) {
        *area = {};
        return false;
    }
    // The text and its shadow a pixel down and right, with a pixel more on each side for the
    // filtering of a position between pixels.
    const float x = label->GetLeft(), y = label->GetTop();
    *area = ToWindow(objects.GetLeft(), objects.GetTop(), x + bounds.Left - 1, y + bounds.Top - 1,
                     x + bounds.Left + bounds.Width + 2, y + bounds.Top + bounds.Height + 2, label->GetClipRect());
    return area->width > 0 && area->height > 0;
}

bool GameUnit::GetMovingParts(std::vector<qel::ClipRect>* parts) const {
    // Back to front, as the container draws. A still object drawn after a moving part must not
    // lie over it: the moving parts go over all the still layers.
    const qel::List<qel::Object*>& drawn = *objects.GetClassList(qel::ObjectControl::kDrawList);
    for (int32_t i = drawn.GetCount() - 1; i >= 0; --i) {
        qel::Object* object = *drawn.GetItem(i);
        qel::ClipRect area;
        bool moving = false;
        if (object == dialog_box) {
            // A choice goes to the top when one of its buttons takes the focus; drawn under the
            // box, its buttons must not lie under the box's overlays or page.
            if (!parts->empty()) {
                if (dialog_box->DrawsOverlays()) return false;
                const qel::RectScope page = dialog_box->GetPageArea();
                if (LiesOverAny(*parts, ToWindow(objects.GetLeft(), objects.GetTop(), page, dialog_box->GetClipRect())))
                    return false;
            }
            if (!GetCursorArea(&area)) continue;
            moving = true;
        } else if (object == select_unit && GetChoiceArea(&area)) {
            // The band under the buttons is still.
            const qel::ClipRect band = ToWindow(objects.GetLeft(), objects.GetTop(), select_unit->GetBandArea(),
                                                select_unit->GetClipRect());
            if (LiesOverAny(*parts, band)) return false;
            moving = true;
        } else if (auto* label = dynamic_cast<FadingLabel*>(object)) {
            moving = label->moving;
            if (!GetLabelArea(label, &area)) continue;
        } else if (object == auto_play_mark) {
            if (auto_play_mark->Alpha <= 0 || !GetLabelArea(auto_play_mark, &area)) continue;
        } else {
            // A manager under the message box: where it draws is not known.
            if (!parts->empty()) return false;
            continue;
        }
        if (moving) {
            parts->push_back(area);
            continue;
        }
        if (LiesOverAny(*parts, area)) return false;
    }
    return true;
}

bool GameUnit::GetCursorArea(qel::ClipRect* area) const {
    if (!dialog_box->GetMovingArea(area)) return false;
    // Where DrawMoving places the container's children; the box clips its drawing to its
    // rectangle (in window pixels).
    *area = ToWindow(objects.GetLeft(), objects.GetTop(), *area, dialog_box->GetClipRect());
    return true;
}

bool GameUnit::GetChoiceArea(qel::ClipRect* area) const {
    if (!select_unit->GetMovingArea(area)) return false;
    // The choice clips its buttons to its children's rectangle (in window pixels).
    *area = ToWindow(objects.GetLeft(), objects.GetTop(), *area, select_unit->GetChildrenClipRect());
    return true;
}

bool GameUnit::GetMovingArea(qel::ClipRect* area) const {
    std::vector<qel::ClipRect> parts;
    if (dialog_box == nullptr || !GetMovingParts(&parts) || parts.empty()) return false;
    *area = parts[0];
    for (const qel::ClipRect& part : parts) *area = qel::BoundingBox(*area, part);
    return true;
}

void GameUnit::DrawMoving() {
    if (dialog_box == nullptr || !objects.IsVisible()) return;
    // The state Draw sets up, then the container's place for its children; the moving parts back
    // to front, as the container draws them.
    qel::ResetRenderState();
    qel::SetOrtho2D(float(qel::GetWindowWidth()), float(qel::GetWindowHeight()));
    qel::PushMatrix(GL_MODELVIEW);
    if (objects.GetLeft() != 0.0f || objects.GetTop() != 0.0f) glTranslatef(objects.GetLeft(), objects.GetTop(), 0.0f);
    const qel::List<qel::Object*>& drawn = *objects.GetClassList(qel::ObjectControl::kDrawList);
    for (int32_t i = drawn.GetCount() - 1; i >= 0; --i) {
        qel::Object* object = *drawn.GetItem(i);
        if (object == dialog_box) {
            if (dialog_box->IsVisible()) dialog_box->DrawMovingParts();
        } else if (object == select_unit) {
            if (select_unit->IsVisible()) select_unit->DrawMovingParts();
        } else if (auto* label = dynamic_cast<FadingLabel*>(object); label != nullptr && label->moving) {
            const qel::ClipRect& clip = label->GetClipRect();
            qel::SetScissor(clip.left, clip.top, clip.width, clip.height);
            label->DrawObject();
        }
    }
    qel::PopMatrix(GL_MODELVIEW);
}

qel::FlowObject* GameUnit::GetNextObject() {
    if ((flow_state == fosCall || flow_state == fosCallOverlay) && !stacked) {
        stacked = true;
        HoldStoryTime();
    }
    return qel::FlowObject::GetNextObject();
}

void GameUnit::ObjectReturn(qel::FlowObject* object) {
    qel::FlowObject::ObjectReturn(object);
    if (stacked) ReleaseStoryTime();
    stacked = false;
    if (next_object != nullptr) {
        if (kept_successor != next_object) delete kept_successor;
        kept_successor = next_object;
        next_object = nullptr;
    }
}

bool GameUnit::ApplyKeptTransition() {
    if (kept_successor == nullptr && kept_flow < 0) return true;
    qel::FlowObject* successor = kept_successor;
    const int flow = kept_flow;
    kept_successor = nullptr;
    kept_flow = -1;
    if (successor != nullptr) CallScreen(successor, fosNone);
    if (flow >= 0) flow_state = flow;
    return flow_state == fosNone || flow_state == fosRun;
}

void GameUnit::SetFlow(int flow) {
    flow_state = flow;
    if (stacked) kept_flow = flow;
}

void GameUnit::OnStateChange(GameState value) {
    ++state_sets;
    switch (value) {
        case gsMessage:
        case gsMessageFixed:
            wait_duration = 0;
            message_pending = true;
            step = decltype(step)::Bind<&GameUnit::WaitMessageStep>(this);
            break;
        case gsWait:
            step = decltype(step)::Bind<&GameUnit::WaitTimerStep>(this);
            break;
        case gsFadeOut:
            ClearInputHandlers();
            step = decltype(step)::Bind<&GameUnit::FadeOutStep>(this);
            // A unit that has never been on screen (a jump that goes on in another script before
            // the unit is shown) has nothing to fade: it is replaced at its first update.
            wait_start = GetStoryTime();
            wait_duration = on_stage ? 3.0 : 0.0;
            wait_deadline = wait_start + wait_duration;
            break;
        case gsStartScript:
            step = decltype(step)::Bind<&GameUnit::StartScript>(this);
            break;
        case gsSelect:
            // A choice stands until the player takes it, whatever a skip does meanwhile: what the
            // skip held back is heard while it stands.
            WaitForPlayer(false);
            step.Reset();
            break;
        default:
            step.Reset();
            break;
    }
}

void GameUnit::QuickSave() {
    if (loading_save) {
        quick_save_asked = true;
        return;
    }
    if (!SaveGame(*this, qel::String(u"LastGame"), false, false)) return;
    qel::VisualObject* notice = MakeLastSaveNotice();
    objects.Add(notice);
    objects.MoveToTop(notice);
}

void GameUnit::BeginLoading() {
    loading_save = true;
    quick_save_asked = false;
}

void GameUnit::EndLoading(bool loaded) {
    loading_save = false;
    const bool asked = quick_save_asked;
    quick_save_asked = false;
    if (loaded && asked) QuickSave();
}

bool GameUnit::LoadGameScript(const qel::String& name, bool with_title) {
    const bool compiled = ReadGameScript(name);
    EnterGameScript(compiled, with_title);
    return compiled;
}

bool GameUnit::ReadGameScript(const qel::String& name) {
    qel::String lowered = name;
    lowered.MakeLower();
    script_name = lowered;
    main_end_noted = false;
    jump_entry = false;
    dialog_box->BeginScriptHistory(script_name);
    const bool compiled = AddScriptText(script_name);
    dialog_box->EndScriptCollect();
    step = decltype(step)::Bind<&GameUnit::StartScript>(this);
    return compiled;
}

void GameUnit::EnterGameScript(bool is_script, bool with_title) {
    // A name that reads no script is no chapter: the seen list, kept in "Game.TDF", never holds it.
    if (is_script) SetChapterSeen(script_name.GetText());
    ShowChapterTitle(with_title);
    RunDefineScript();
}

qel::String GameUnit::GetChapterScript() const {
    std::vector<qel::String> callers;
    for (int32_t i = script_stack.GetCount() - 1; i >= 0; --i) {
        const GameStack* caller = *script_stack.GetItem(i);
        if (caller != nullptr) callers.push_back(caller->script_name);
    }
    return data::FindChapterScript(script_name, callers);
}

void GameUnit::ForgetScript() {
    vm->Clear();
    step.Reset();
}

bool GameUnit::ResumeAt(const qel::String& function) {
    // Set before the run, so that a wait or a jump command inside it replaces it.
    step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
    jump_entry = true;
    // The answer goes where every run's goes: a jump that cannot run ends the story, said.
    return CheckRun(vm->Resume(function.GetText() != nullptr ? function.GetText() : u""));
}

bool GameUnit::AddScriptText(const qel::String& name) {
    // ReadScriptText looks in the "Script\\" folder.
    const qel::String path = name + u".CPP";
    std::unique_ptr<char16_t[]> text;
    const int32_t count = ReadScriptText(path.GetText(), text);
    if (count <= 0 || text == nullptr) {
        script_fault = ScriptFault::Missing;
        return false;
    }
    // What compiled before the failure does not run either: a story must not go on with a
    // script that lost a part.
    const bool compiled = vm->AddScript(text.get(), count);
    LogCompileNotes(*vm, u"Script\\" + path, !compiled);
    if (!compiled) {
        vm->Clear();
        script_fault = ScriptFault::Broken;
        return false;
    }
    script_fault = ScriptFault::None;
    return true;
}

void GameUnit::ShowChapterTitle(bool shown) {
    chapter_title.Clear();
    if (!data::GetChapterName(script_name, chapter_title)) {
        chapter_title.Clear();
        return;
    }
    if (shown) ShowLabelInCells(0.5f, 0.5f, chapter_title);
}

void GameUnit::ShowLabelInCells(float columns, float rows, const qel::String& text) {
    qel::TileFont* font = LargeFont();
    const float width = font != nullptr ? float(font->GetCharWidth()) : 0.0f;
    const float height = font != nullptr ? float(font->GetCharHeight()) : 0.0f;
    ShowFadingLabel(columns * width, rows * height, text);
}

void GameUnit::ShowFadingLabel(float x, float y, const qel::String& text, double from_alpha) {
    auto* label = new FadingLabel(x, y, text.GetText() != nullptr ? text.GetText() : u"", from_alpha);
    label->font = LargeFont();
    label->UpdateSize();
    label->TextShadow = true;
    label->theme[7].SetFromColorTable(144, 1.0f);
    label->theme[2].SetFromColorTable(8, 1.0f);
    objects.Add(label);
    objects.MoveToTop(label);
}

void GameUnit::EndStory() {
    // The run ends unless a caller is stacked beneath the unit.
    if (next_object != nullptr) {
        delete next_object;
        next_object = nullptr;
    }
    SetFlow(fosReplace);
}

void GameUnit::FailStory(StoryStop stop) {
    const qel::String path = u"Script\\" + script_name + u".CPP";
    // Where the run stood: the command it stopped before, or the one that failed or is running
    // (the frame points past a command while it runs). None when no frame ran (no main).
    const bool ran_on = stop == StoryStop::Commands || stop == StoryStop::Nesting;
    qel::String function;
    int index = 0;
    const int32_t at = vm->GetPosition(function, index)
                           ? StoryEngine(vm).GetCommandLine(function, ran_on ? index : index - 1)
                           : 0;
    qel::String why;
    if (stop == StoryStop::Commands) {
        why = u"一帧之内运行了太多命令而没有等待（没有出口的循环？）";
    } else if (stop == StoryStop::Nesting) {
        why.Format(u"命令之内又运行剧情，层层嵌套超过了%d层", qel::VexaEngine::kMaxBoundedRunDepth);
    } else if (stop == StoryStop::Calls) {
        why.Format(u"EXT_CALLX调用的脚本已有%d层没有用RET返回（脚本调用了自己？）", kMaxScriptCallDepth);
    }
    qel::String line;
    if (!why.IsEmpty() && at > 0) {
        line.Format(u"剧情脚本<%s>的%s在第%d行停下：%s，游戏结束", path, function, at, why);
    } else if (!why.IsEmpty()) {
        line.Format(u"剧情脚本<%s>停下：%s，游戏结束", path, why);
    } else if (script_fault == ScriptFault::Missing) {
        line.Format(u"剧情脚本<%s>不存在或为空，游戏结束", path);
    } else if (!HasScriptTextMark((script_name + u".CPP").GetText())) {
        // Its text read as UTF-16 is nothing the compiler knows (a UTF-8 source put into the
        // archive as it stands): the cause, and the tool that makes the text the game reads.
        line.Format(u"剧情脚本<%s>不是带字节顺序标记（BOM）的UTF-16LE文本（UTF-8的源文件要先用textconv转换），游戏结束", path);
    } else if (script_fault == ScriptFault::Broken) {
        line.Format(u"剧情脚本<%s>编译失败，游戏结束", path);
    } else if (at > 0) {
        line.Format(u"剧情脚本<%s>的%s在第%d行无法运行，游戏结束", path, function, at);
    } else {
        line.Format(u"剧情脚本<%s>的main无法运行，游戏结束", path);
    }
    qel::LogError(u"%s", line);
    StoryFailure = line;
    // Nothing of the script runs after the failure, also when it failed in a run nested inside
    // a command, or inside a command, which would otherwise go on with that command's successor.
    vm->Stop();
    step.Reset();
    EndStory();
}

bool GameUnit::CheckRun(bool ran) {
    if (!ran) {
        FailStory();
        return false;
    }
    // Taken once: the runs this one is nested in (a command that runs the story on inside
    // itself) come back to a stopped engine.
    qel::VexaEngine& engine = StoryEngine(vm);
    if (engine.run_budget_spent) {
        engine.run_budget_spent = false;
        FailStory(engine.run_nested_too_deep ? StoryStop::Nesting : StoryStop::Commands);
        return false;
    }
    // Still running with no frame left: no command stopped or paused the engine, and the run has
    // come to the end of its bottom function. The shortcut's jump function is followed by main;
    // main's own end leaves the story standing.
    if (vm->run_state == qel::VexaRunState_Running && !HasCallStack(*vm)) {
        if (jump_entry) {
            jump_entry = false;
            step = decltype(step)::Bind<&GameUnit::StartScript>(this);
        } else {
            StandStill();
        }
    }
    return true;
}

void GameUnit::StandStill() {
    step.Reset();
    if (main_end_noted) return;
    main_end_noted = true;
    const qel::String path = u"Script\\" + script_name + u".CPP";
    qel::LogNotice(u"剧情脚本<%s>的main运行到了结尾，没有GameEnd、EXT_GOTO或RET", path);
}

bool GameUnit::ResumeStory(qel::VexaVM* engine) {
    // The managers hand over the engine they paused, the unit's own: another plays no story here.
    if (engine != vm) return false;
    // With no frame left there is nothing to go on with: no failure, the story stands still.
    if (!HasCallStack(*vm)) {
        StandStill();
        return false;
    }
    return CheckRun(vm->Resume(nullptr));
}

void GameUnit::StartScript() {
    step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
    jump_entry = false;
    CheckRun(vm->Run(qel::String(u"main")));
}

// A return from a called script restores the caller's frames: the top frame continues, whatever
// function it is.
void GameUnit::ResumeScript() { ResumeStory(vm); }

void GameUnit::WaitMessageStep() {
    if (dialog_box->IsTextComplete()) {
        if (wait_duration > 0) {
            // Automatic play switched off meanwhile (the menu) drops the wait it had begun.
            if (!ConfigGlobals.audio.auto_continue) {
                wait_duration = 0;
            } else if (GetStoryTime() > wait_deadline) {
                Advance();
            }
        } else if (ConfigGlobals.audio.auto_continue) {
            // The voice is heard on the engine's clock; the wait after it is the story's.
            if (qel::GetDoubleTime() > char_manage->voice_end_time) {
                const double now = GetStoryTime();
                wait_start = now;
                wait_duration = ConfigGlobals.graphics.end_wait_time;
                wait_deadline = now + ConfigGlobals.graphics.end_wait_time;
            }
        }
    }
    if (SkipMode) Advance();
}

void GameUnit::WaitTimerStep() {
    if (SkipMode || GetStoryTime() > wait_duration) ResumeStory(vm);
}

void GameUnit::FadeOutStep() {
    const double now = GetStoryTime();
    if (now > wait_deadline || wait_duration <= 0) {
        flow_state = fosReplace;
        return;
    }
    SetManagersAlpha(float(1.0 - (now - wait_start) / wait_duration));
}

void GameUnit::SetManagersAlpha(float alpha) {
    back_manage->SetAllAlpha(alpha);
    dialog_box->Alpha = alpha;
    char_manage->Alpha = alpha;
    select_unit->SetAlpha(alpha);
}

void GameUnit::NextScriptStep() {
    SaveSystemFlag();
    vm->Clear();
    const qel::String called = script_name;
    const bool compiled = LoadGameScript(called);
    step = decltype(step)::Bind<&GameUnit::StartScript>(this);
    // A script that did not compile whole ends the story at its start: the quick save the
    // player would continue from stays the last one of a story that went on.
    if (compiled) QuickSave();
}

void GameUnit::ReturnScriptStep() {
    vm->Clear();
    GameStack* caller = nullptr;
    if (!script_stack.Pop(caller) || caller == nullptr) {
        // The story stands still; the player leaves through the menu.
        if (!empty_return_logged) qel::LogInfo(u"堆栈中无上级脚本<%s>!", script_name.GetText());
        empty_return_logged = true;
        step.Reset();
        return;
    }
    std::unique_ptr<GameStack> record(caller);
    // The caller's chapter goes on: its title is not shown again.
    LoadGameScript(record->script_name, false);
    record->state.SetPosition(0);
    // Frames that no longer fit the script are refused, and a record of none has nothing to go
    // on with: the caller then starts from main.
    if (LoadFrames(record->state) && HasCallStack(*vm)) step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
}

void GameUnit::GotoFlagStep() {
    vm->Clear();
    const qel::String target = goto_script;
    const qel::String label = goto_label;
    LoadGameScript(target);
    // A missing label leaves the start step: main runs from its beginning.
    if (!vm->Start(qel::String(u"main"), label)) return;
    step = decltype(step)::Bind<&GameUnit::ResumeScript>(this);
    CheckRun(vm->Resume(nullptr));
}

void GameUnit::PlayerAdvance() {
    ConfigGlobals.audio.auto_continue = false;
    Advance();
}

void GameUnit::Advance() {
    // The state outlives the message: once the story has gone on past it (and paused again at a
    // command that sets no state, a movie or a pop-up) an advance must not resume it a second time.
    if ((state != gsMessage && state != gsMessageFixed) || !message_pending) return;
    if (SkipMode) {
        if (IsSkipReadOnly() && !dialog_box->IsMessageRead()) {
            StopSkip();
            return;
        }
        dialog_box->FinishTyping(true);
    } else if (dialog_box->FinishTyping(false)) {
        return;
    }
    dialog_box->MarkMessageRead();
    select_unit->Clear();
    message_pending = false;
    ResumeStory(vm);
}

void GameUnit::HideMessageWindow() {
    if (state != gsMessage) return;
    dialog_box->HideWindow();
    SetState(gsWindowHidden);
}

void GameUnit::ShowMessageWindow() {
    if (state != gsWindowHidden) return;
    dialog_box->ShowWindow();
    const bool pending = message_pending;
    SetState(gsMessage);
    message_pending = pending;
}

void GameUnit::StartSkip(bool read_only, int held_key) { StartSkipMode(read_only, held_key); }

void GameUnit::StopSkip() { EndSkipMode(); }

}  // namespace avg
