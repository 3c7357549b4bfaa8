#pragma once
// Fills the title screen's entries for the settings screen, the shortcut screen and the extras
// (album, music room, movie list, ending, completion and scene lists), and empties them again at
// the end of the run. Main thread only.

namespace avg {

void InstallTitleScreenEntries();
void RemoveTitleScreenEntries();

}  // namespace avg
