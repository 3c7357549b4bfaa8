#pragma once
// The folders of the system and of the user, in engine form (see HostPath.h), without a trailing
// separator. An empty text means the host cannot give that folder. Safe from any thread.
#include <optional>
#include <string>

namespace qel::platform {

enum class UserFolder {
    Windows,     // the root of the system: "/"
    System,      // the folder of the system's shared libraries
    Fonts,       // /usr/share/fonts
    AppData,     // $XDG_DATA_HOME, else ~/.local/share
    Documents,   // the XDG user folders (user-dirs.dirs), else ~/Documents and the like
    Pictures,
    Music,
    Video,
    Desktop,
    StartMenu,   // $XDG_DATA_HOME/applications
    State,       // $XDG_STATE_HOME, else ~/.local/state
};

std::u16string GetUserFolder(UserFolder folder);

// The temporary folder: the environment's TEMP, else TMPDIR, else /tmp.
std::u16string GetTempFolder();

// The engine's own folder from the environment value TALVO; nothing when it is unset or empty.
std::optional<std::u16string> ReadEngineFolderSetting();

// The program's full file name; empty when the host cannot tell.
std::u16string GetProgramFile();

}  // namespace qel::platform
