/*
 * User folders are derived from HOME, the XDG variables and user-dirs.dirs, and are returned in
 * engine form with backslashes. The temporary folder, the TALVO setting and this program's own
 * file are checked the same way.
 */
#include "engine/platform/UserFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "support/TempFolder.h"

using namespace qel::platform;

TEST(UserFolders, FollowTheEnvironment) {
    kestrin_test::TempFolder temp;
    std::string home = temp.Path().string();
    // The XDG overrides are removed so the folders below fall back to their defaults under the
    // temporary HOME.
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::u16string engine_home = temp.EnginePath();
    EXPECT_EQ(GetUserFolder(UserFolder::AppData), engine_home + u"\\.local\\share");
    EXPECT_EQ(GetUserFolder(UserFolder::StartMenu), engine_home + u"\\.local\\share\\applications");
    EXPECT_EQ(GetUserFolder(UserFolder::State), engine_home + u"\\.local\\state");
    EXPECT_EQ(GetUserFolder(UserFolder::Documents), engine_home + u"\\Documents");
    EXPECT_EQ(GetUserFolder(UserFolder::Windows), u"\\");
    EXPECT_EQ(GetUserFolder(UserFolder::Fonts), u"\\usr\\share\\fonts");
    EXPECT_FALSE(GetUserFolder(UserFolder::System).empty());

    // An entry may start with $HOME or be absolute; a folder the file does not name keeps its
    // default.
    temp.WriteFile(".config/user-dirs.dirs",
                   "# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_VIDEOS_DIR=\"/srv/video\"\n");
    EXPECT_EQ(GetUserFolder(UserFolder::Music), engine_home + u"\\Musik");
    EXPECT_EQ(GetUserFolder(UserFolder::Video), u"\\srv\\video");
    EXPECT_EQ(GetUserFolder(UserFolder::Pictures), engine_home + u"\\Pictures");

    // The trailing separator of /data/ is dropped.
    setenv("XDG_DATA_HOME", "/data/", 1);
    setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(GetUserFolder(UserFolder::AppData), u"\\data");
    EXPECT_EQ(GetUserFolder(UserFolder::State), engine_home + u"\\.local\\state");

    // TEMP is read before TMPDIR, and /tmp is used when neither is set.
    setenv("TEMP", "/t1", 1);
    setenv("TMPDIR", "/t2", 1);
    EXPECT_EQ(GetTempFolder(), u"\\t1");
    unsetenv("TEMP");
    EXPECT_EQ(GetTempFolder(), u"\\t2");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempFolder(), u"\\tmp");

    // Unset, the setting is absent rather than empty; set, it comes back in engine form.
    unsetenv("TALVO");
    EXPECT_FALSE(ReadEngineFolderSetting().has_value());
    setenv("TALVO", "/opt/engine", 1);
    EXPECT_EQ(ReadEngineFolderSetting(), u"\\opt\\engine");
    unsetenv("TALVO");

    // The file of this very program, by the name it was started with (the folder's test program).
    std::u16string program = GetProgramFile();
    const std::string name = program_invocation_short_name;
    EXPECT_TRUE(program.ends_with(u"\\" + std::u16string(name.begin(), name.end()))) << name;
}
