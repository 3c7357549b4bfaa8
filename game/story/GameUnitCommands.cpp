// The script commands that the story unit binds on its own engine.
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/gui/TheoraMovie.h"
#include "engine/script/VexaVM.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/Config.h"
#include "game/story/EffectManage.h"
#include "game/story/GameData.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameScreenMakers.h"
#include "game/story/GameUnit.h"
#include "game/story/GameValue.h"
#include "game/story/MoviePaths.h"
#include "game/story/Music.h"
#include "game/story/SkipMode.h"
#include "game/story/SoundEffect.h"
#include "game/story/StoryClock.h"
#include "game/story/SystemFlag.h"
#include "game/story/Voice.h"

namespace avg {

GameScreenMakers ScreenMakers;

namespace {

const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

}  // namespace

void GameUnit::WAIT(float seconds) {
    if (!(seconds > 0)) return;
    vm->Pause();
    wait_duration = GetStoryTime() + seconds;
    SetState(gsWait);
}

void GameUnit::ShowDate() {
    if (date_index < 0 || date_index >= date_list.GetCount()) return;
    ShowLabelInCells(0.5f, 1.5f, *date_list.GetItem(date_index));
}

// The calendar has no bound; it wraps in 32 bits.
void GameUnit::IncreaseCalendar(int32_t days) {
    date_index = static_cast<int32_t>(static_cast<uint32_t>(date_index) + static_cast<uint32_t>(days));
}

void GameUnit::SetCalendar(const char16_t* name) { date_index = game_value->GetOperandValue(name); }

void GameUnit::WIN_OFF() {
    dialog_box->HideWindow();
    WAIT(0.2f);
}

void GameUnit::GRAPH_ERS() {
    back_manage->ClearBackgroundAll();
    char_manage->ClearCharacters();
    effect_manage->StopAllEffects();
    dialog_box->SetMessageColor(u"TU");
}

void GameUnit::PlayMovie(const char16_t* name, const char16_t* sound) {
    vm->Pause();
    // The movie is never skipped by a skip; a skip of read lines goes on after it (the lines after
    // a movie read before are skipped as the ones before it were).
    skip_after_movie = IsSkipReadOnly();
    // The sounds stop before the skip ends, so that none the skip held back starts under the movie.
    StopMusic();
    StopAllSoundEffects();
    StopVoice();
    StopSkip();
    const qel::String video = MovieVideoPath(OrEmpty(name));
    const qel::String audio = MovieSoundPath(OrEmpty(sound));
    const bool seen = IsMovieSeen(OrEmpty(name));
    if (!seen) SetMovieSeen(OrEmpty(name));
    auto* movie = new qel::TheoraMovie(DataArchive.get(), video.GetText(), audio.GetText(), seen, seen);
    movie->SetSoundGain(GetMusicGain());
    movie->OnDestroy = decltype(movie->OnDestroy)::Bind<&GameUnit::MovieEnded>(this);
    CallScreen(movie, fosCall);
}

// The movie is being deleted inside the flow control's return, before that return hands the unit
// its state back; the story goes on at the unit's next update, so that what it does then (a second
// movie, the end of the game) is not overwritten.
void GameUnit::MovieEnded(qel::FlowObject* /*sender*/) { movie_ended = true; }

void GameUnit::VIB_DOUKI() {}

void GameUnit::VIB_DOKA() { shake = true; }

void GameUnit::VIB_STP() { shake = false; }

void GameUnit::EXT_CALLX(const char16_t* name) {
    // A script that calls itself (or scripts that call each other) and never returns would stack
    // a caller, a quick save and the files it writes every other frame for as long as it ran.
    if (script_stack.GetCount() >= kMaxScriptCallDepth) {
        FailStory(StoryStop::Calls);
        return;
    }
    vm->Pause();
    auto* caller = new GameStack;
    caller->script_name = script_name;
    vm->SaveState(caller->state);
    script_stack.Push(caller);
    script_name = OrEmpty(name);
    step = decltype(step)::Bind<&GameUnit::NextScriptStep>(this);
}

void GameUnit::EXT_GOTO(const char16_t* name) {
    vm->Stop();
    auto* next = new GameUnit;
    CallScreen(next, fosNone);
    next->game_value->CopyGameValues(*game_value);
    // The play time is the whole story's: the next chapter counts on from here.
    const int64_t now = qel::GetMilliTime();
    next->play_time = play_time + (now - play_mark);
    next->play_mark = now;
    next->LoadGameScript(qel::String(OrEmpty(name)));
    SetState(gsFadeOut);
}

// The engine is running this command: its functions are replaced by a step in the next frame.
void GameUnit::ExitGotoFlag(const char16_t* name, const char16_t* flag) {
    vm->Stop();
    goto_script = OrEmpty(name);
    goto_label = OrEmpty(flag)[0] == 0 ? qel::String(u"Start") : u"F_" + qel::String(flag);
    step = decltype(step)::Bind<&GameUnit::GotoFlagStep>(this);
}

void GameUnit::PopupForm(const char16_t* text) {
    if (!ScreenMakers.pop_form) {
        qel::LogInfo(u"%s", OrEmpty(text));
        return;
    }
    const char16_t* caption = GetSystemText(u"OK");
    qel::FlowObject* form = ScreenMakers.pop_form(qel::String(OrEmpty(text)), qel::String(caption != nullptr ? caption : u"OK"));
    if (form == nullptr) return;
    form->OnDestroy = decltype(form->OnDestroy)::Bind<&GameUnit::PopupClosed>(this);
    vm->Pause();
    CallScreen(form, fosCallOverlay);
}

// Closing the pop-up resumes nothing itself. The step then in place goes on: one that resumes
// every frame does so at once, and under the message wait the next advance (the player's, the
// automatic one or a skip's) goes on past the message shown before the pop-up.
void GameUnit::PopupClosed(qel::FlowObject* /*sender*/) {
    if (state == gsMessage || state == gsMessageFixed) message_pending = true;
}

void GameUnit::GameEnd() {
    StopSkip();
    vm->Stop();
    // The ending and what it unlocked are kept at once, as at a change of script: a run closed or
    // lost from the title on would not save them otherwise.
    SaveSystemFlag();
    qel::FlowObject* menu = ScreenMakers.start_menu ? ScreenMakers.start_menu() : nullptr;
    if (menu == nullptr) {
        EndStory();
        return;
    }
    CallScreen(menu, fosReplace);
}

void GameUnit::RET() {
    vm->Stop();
    step = decltype(step)::Bind<&GameUnit::ReturnScriptStep>(this);
    SaveSystemFlag();
}

void GameUnit::CallScreen(qel::FlowObject* screen, int flow) {
    if (next_object != nullptr && next_object != screen) delete next_object;
    next_object = screen;
    // A screen over the unit (a pop-up, the history, the menu) waits for the player, and takes
    // the keys, so the release of a held ctrl never reaches the unit: the skip that key holds ends
    // here (a skip of read lines, not held, goes on after it), and what a skip held is heard.
    if (flow == fosCallOverlay) WaitForPlayer(true);
    if (flow != fosNone) SetFlow(flow);
}

void BindGameUnitFunctions(qel::VexaVM* vm, GameUnit* unit) {
    vm->MapMemberFunction(u"void WAIT(float)", unit, &GameUnit::WAIT);
    vm->MapMemberFunction(u"void ShowDate()", unit, &GameUnit::ShowDate);
    vm->MapMemberFunction(u"void IncreaseCalendar(int)", unit, &GameUnit::IncreaseCalendar);
    vm->MapMemberFunction(u"void SetCalendar(string)", unit, &GameUnit::SetCalendar);
    vm->MapMemberFunction(u"void WIN_OFF()", unit, &GameUnit::WIN_OFF);
    vm->MapMemberFunction(u"void GRAPH_ERS()", unit, &GameUnit::GRAPH_ERS);
    vm->MapMemberFunction(u"void GRAPH_INI()", unit, &GameUnit::GRAPH_ERS);
    vm->MapMemberFunction(u"void PlayMovie(string,string)", unit, &GameUnit::PlayMovie);
    vm->MapMemberFunction(u"void VIB_DOUKI()", unit, &GameUnit::VIB_DOUKI);
    vm->MapMemberFunction(u"void VIB_DOKA()", unit, &GameUnit::VIB_DOKA);
    vm->MapMemberFunction(u"void VIB_BOKA()", unit, &GameUnit::VIB_DOKA);
    vm->MapMemberFunction(u"void VIB_STP()", unit, &GameUnit::VIB_STP);
    vm->MapMemberFunction(u"void EXT_CALLX(string)", unit, &GameUnit::EXT_CALLX);
    vm->MapMemberFunction(u"void EXT_GOTO(string)", unit, &GameUnit::EXT_GOTO);
    vm->MapMemberFunction(u"void ExitGotoFlag(string,string)", unit, &GameUnit::ExitGotoFlag);
    vm->MapMemberFunction(u"void PopupForm(string)", unit, &GameUnit::PopupForm);
    vm->MapMemberFunction(u"void GameEnd()", unit, &GameUnit::GameEnd);
    vm->MapMemberFunction(u"void RET()", unit, &GameUnit::RET);
    vm->MapFunction(u"void SetReadyCG(string)", &SetReadyCG);
    vm->MapFunction(u"void SetReadyMusic(string)", &SetReadyMusic);
    BindMusicFunctions(*vm);
    RegisterSoundEffectFunctions(*vm);
}

}  // namespace avg
