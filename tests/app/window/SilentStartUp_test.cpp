// A start-up whose sound library finds no device: the game runs on without sound. A program of
// its own, so that the sound library reads the changed driver list when it first loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/app/GameApplication.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"

using namespace qel;

TEST(SilentStartUp, AFailedSoundStartStopsNothing) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    {
        GameApplication app;
        SetSystemString(PlugInsFolder, platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        test::LogRecorder log;
        SystemInitInfo info;
        info.run_mode = 2;
        info.graphics.gui.use_gui = true;
        ASSERT_TRUE(StartEngine(&info));
        EXPECT_FALSE(log.Has(u"初始化OpenAL完成！"));
        EXPECT_EQ(ALC.alcCreateContext, nullptr);
        // The rest of the start-up came after the sound.
        EXPECT_NE(GetDefaultFont(), nullptr);
        EXPECT_NE(GetFlowControl(), nullptr);
    }
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    std::filesystem::remove(program.parent_path() / (program.stem().string() + ".Loginfo"));
}
