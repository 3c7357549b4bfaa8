#pragma once
// Saved games: the whole state of one story unit as a TDF tree "<name>.save" in the game's user
// folder, with an optional thumbnail "<name>.kpt" beside it. The save screen names its files by
// slot number ("1", "2", ...); the quick save is "LastGame".
//
// Saves are files players edit and swap: every value is read through the bounded tree reader and
// checked against what is really there, and a load that could only leave a story that cannot run
// is refused. Main thread only; the thumbnail needs the OpenGL context.
#include <cstdint>
#include <vector>

#include "engine/core/String.h"

namespace qel {
class TDFNode;
}

namespace avg {

class GameUnit;

// Where a loaded story goes on, decided by the save (GameUnit::GetLoadResume) and read by the
// load (GameUnit::ResumeLoadedScript):
//   Line:   the shown line waits for the player's advance, as before the save;
//   Choice: the open choice waits for an option;
//   Frames: the engine goes on from its saved frames at the next frame (after what was left of
//           a WAIT the story was waiting out); with no frame left it stands still;
//   Main:   the script had not started (the quick save of a call): its main runs from its start.
// A change of script that a command left to the next frame goes on from the load as it would have
// there, when the save came in between (a screen opened in that frame):
//   Return: a RET's return into the top caller;
//   Call:   an EXT_CALLX's start of the called script (the save holds no frames: the caller's are
//           its record on the script stack);
//   Goto:   an ExitGotoFlag's jump, to the script and label the save names beside the value.
// Whatever the player saw stays as it stood in every case: a line that no longer waits is shown
// without waiting. A file without the value (written before it was added) is judged from what
// came back (LegacyLoadResume).
enum class LoadResume : int32_t { Line = 1, Choice = 2, Frames = 3, Main = 4, Return = 5, Call = 6, Goto = 7 };

// The node names of the tree, in the order SaveGame adds them.
inline constexpr char16_t kSaveTimeNode[] = u"存档时间";
inline constexpr char16_t kDateIndexNode[] = u"日期索引";
inline constexpr char16_t kVariablesNode[] = u"标志数据";
inline constexpr char16_t kScriptNode[] = u"脚本";
inline constexpr char16_t kMusicNode[] = u"背景音乐";
inline constexpr char16_t kSoundNode0[] = u"游戏音效0";
inline constexpr char16_t kSoundNode1[] = u"游戏音效1";
inline constexpr char16_t kScriptStateNode[] = u"脚本状态";
inline constexpr char16_t kScriptStackNode[] = u"脚本堆栈";
inline constexpr char16_t kCallerScriptNode[] = u"脚本文件";
inline constexpr char16_t kCallerStateNode[] = u"运行数据";
inline constexpr char16_t kPlayTimeNode[] = u"游戏时间";
// Where the loaded story goes on (LoadResume, int32), written by every save since it was added;
// and, while the story waited out a WAIT, the seconds the wait had left (float).
inline constexpr char16_t kResumeNode[] = u"Resume";
inline constexpr char16_t kWaitLeftNode[] = u"WaitLeft";
// For Goto: the script the jump goes to and the label of its main it goes on at (strings).
inline constexpr char16_t kGotoScriptNode[] = u"GotoScript";
inline constexpr char16_t kGotoLabelNode[] = u"GotoLabel";
// The chapter title and the date that stood on the stage, each with the alpha it had reached.
inline constexpr char16_t kCaptionsNode[] = u"Captions";

// The thumbnail's width; its height follows the canvas's proportions.
constexpr int kThumbnailWidth = 256;

// The callers' nodes of the tree's script stack, bottom first. The count comes from the file, but
// only the children that are there are visited, each named by its position below the count; a
// missing position is skipped, and of two children with one name the later one counts.
std::vector<const qel::TDFNode*> GetSavedCallers(const qel::TDFNode& root);

// The file of the save name with the extension (".save", ".kpt") in the user folder; empty when
// the folder is unknown.
qel::String GetSaveFilePath(const qel::String& name, const char16_t* extension);

// Writes the unit's state to "<name>.save" (the play time is brought up to date first), and with
// with_thumbnail draws the unit once and writes its scene, 256 pixels wide, to "<name>.kpt". With
// with_sound, system sound 17 follows a save, 19 a failure. False (an error line naming the path,
// both old files untouched) when the tree cannot be written; a thumbnail that cannot be written
// only removes the old one, so that no other scene stands beside the new save.
bool SaveGame(GameUnit& unit, const qel::String& name, bool with_thumbnail, bool with_sound);

// Reads "<name>.save" into a freshly constructed unit. False, with system sound 19 and a message,
// when the file is missing, is no tree, or holds no story that can run: no script, a script that
// reads nothing, a call stack the engine refuses, or a jump left to the next frame (Goto) whose
// target is missing or names no story script. These refusals all come before anything that
// outlives the unit changes: the music, the sounds, the chapter's seen mark and the define
// script. A quick save asked for while loading (a reopened choice) is written at the
// end, after a successful load only. System sound 18 follows a load.
bool LoadGame(GameUnit& unit, const qel::String& name);

}  // namespace avg
