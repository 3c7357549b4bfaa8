#pragma once
// The game's entry and its parts: the user folders, the start-up description filled from the
// settings, and GameMain itself (declared with the application), which runs the whole game from
// the user folders to the exit saves. Main thread only.

namespace qel {
class SystemInitInfo;
class TheoraMovie;
}

namespace avg {

// GameMain's result besides 0 (a run that ended as the player chose): the game could not start
// (the log's error lines say why), or the story ended the run at a script that could not go on
// (StoryFailure holds its line).
constexpr int kExitCannotStart = 1;
constexpr int kExitStoryFailed = 3;

// Creates the game's user folder "<AppData>\Larkwood\Kestrin" and then its "History" folder;
// false as soon as one cannot be made (the second is not tried then), also when the user has no
// application-data folder at all.
bool CreateUserFolders();

// The game's choices in the start-up description, from "System.list" and the settings: names,
// fonts (through their setters), sizes, display mode, switches, audio device and icon. The
// multisampling setting of the settings is not passed on.
void FillStartupDescription(qel::SystemInitInfo& description);

// The first screen: the logo movie "Movie\logo" of "Data.KAR", not to be skipped, its sound at the
// music volume, with the title made when it hands over.
qel::TheoraMovie* MakeLogoMovie();

}  // namespace avg
