/*
 * Checks that constructing a BaseApplication starts the engine core, the log, a plug-in in slot 1,
 * the global application object and the system path strings, and that leaving its scope tears all
 * of these down. It then reads the log file written beside the program to check what was logged
 * between opening and closing, and deletes that file.
 */
#include "engine/app/BaseApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <filesystem>
#include <string>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "support/LogFile.h"

using namespace qel;

namespace {

using test::LogFileLines;

}  // namespace

TEST(BaseApplication, StartsAndStopsTheEngineCore) {
    // TALVO is unset so that the environment supplies no engine folder, leaving the start folder
    // as the fallback checked below.
    unsetenv("TALVO");
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    // The log file sits in the program's folder, named after the program's stem with the .Loginfo
    // extension.
    std::filesystem::path log_file = program.parent_path() / (program.stem().string() + ".Loginfo");
    {
        BaseApplication application(true);
        EXPECT_NE(GetLogInterface(), nullptr);
        EXPECT_NE(GetPlugInInSlot(1), nullptr);
        EXPECT_EQ(GetGlobalObject(ApplicationObject), &application);
        const SystemPaths& paths = application.GetSystemPaths();
        EXPECT_EQ(std::u16string(GetSystemString(StartFolder)), paths.rows[StartFolderRow]);
        // Without an engine folder setting the engine folder is the start folder.
        EXPECT_EQ(std::u16string(GetSystemString(TALVOFolder)), std::u16string(GetSystemString(StartFolder)));
        EXPECT_EQ(std::u16string(GetSystemString(PlugInsFolder)), std::u16string(paths.rows[StartFolderRow]) + u"\\Plug-Ins");
        EXPECT_EQ(std::u16string(GetSystemString(ProgramFile)), GetProgramFileName());
        // The paths member must sit 992 bytes into the system data block, which pins down the
        // block's layout.
        EXPECT_EQ(reinterpret_cast<char*>(&application.GetSystemDataBlock()->paths) -
                      reinterpret_cast<char*>(application.GetSystemDataBlock()), 992);
        EXPECT_TRUE(std::filesystem::exists(log_file));
    }
    // Once the application is destroyed, the log interface is gone, the plug-in list is empty and
    // the system strings are freed.
    EXPECT_EQ(GetLogInterface(), nullptr);
    EXPECT_EQ(GetPlugInList().GetCount(), 0);
    EXPECT_EQ(GetSystemString(StartFolder), nullptr);
    // The log opened before the paths were collected, so their lines are in it; it closed before
    // the plug-ins were unloaded, so their release lines are not.
    std::vector<std::u16string> lines = LogFileLines(log_file);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().rfind(u"创建日志", 0), 0u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::u16string& line) { return line.find(u"程序启动路径:") != line.npos; }));
    EXPECT_EQ(lines.back(), u"关闭日志!");
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::u16string& line) { return line.find(u"释放插件") != line.npos; }));
    // Removes the log so that a later run starts without it.
    std::filesystem::remove(log_file);
}
