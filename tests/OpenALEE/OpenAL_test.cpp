/*
 * Tests loading the OpenAL library, opening a device and filling the AL, ALC, EFX and XRAM
 * function tables, against both the system library and the StandInOpenAL libraries in the fixture
 * folder. Each test points the plug-ins folder at that fixture folder. Each test ends by closing
 * OpenAL and freeing the system strings, so every test starts unloaded with empty tables. Most
 * checks read the info and error lines that a LogRecorder captures. Other checks read table
 * entries and the getters for the device list, device name and source count.
 */
#include "Source/OpenALEE/OpenAL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "engine/platform/Utf8.h"
#include "support/LogRecorder.h"
#include "support/ProgramEnd.h"
#include "support/TempFolder.h"

using namespace qel;

namespace {

// The exact error text expected, as one line, whenever no library loads or the given name is
// refused.
const char16_t kLoadFailure[] =
    u"加载OpenAL动态链接库失败！OpenAL动态链接库可能是: OpenAL32.DLL、wrap_oal.DLL、ct_oal.DLL、nvOpenAL.DLL\n"
    u"硬件实现的OpenAL32.DLL请到对应您声卡的厂商网站下载对应的驱动程序!\n"
    u"下载完成后可其放入Windows\\System32目录下或Plug-Ins目录下即可!";

// Every test starts unloaded, with the stand-in libraries' folder as the Plug-Ins folder.
class OpenALBinding : public ::testing::Test {
protected:
    void SetUp() override {
        folder = platform::ToEnginePath(KESTRIN_OPENAL_FIXTURE_DIR);
        SetSystemString(PlugInsFolder, folder.c_str());
    }
    void TearDown() override {
        CloseOpenAL();
        FreeSystemStrings();
    }

    bool Logged(const std::u16string& line) const { return log.Has(line); }
    // The lines from the first one that starts with prefix on.
    std::vector<std::u16string> InfosFrom(const std::u16string& prefix) const {
        // If no line starts with prefix, find_if yields end and an empty vector is returned, which
        // the later size assertions catch.
        std::vector<std::u16string> lines = log.Infos();
        auto first = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::u16string& line) { return line.rfind(prefix, 0) == 0; });
        return std::vector<std::u16string>(first, lines.end());
    }
    // Samples one entry from each table; after a failed init or a close, every one of them must be
    // null.
    static void ExpectTablesEmpty() {
        EXPECT_EQ(ALC.alcOpenDevice, nullptr);
        EXPECT_EQ(ALC.alcGetString, nullptr);
        EXPECT_EQ(AL.alGetProcAddress, nullptr);
        EXPECT_EQ(AL.alGenSources, nullptr);
        EXPECT_EQ(AL.alGetError, nullptr);
        EXPECT_EQ(EFX.alGenEffects, nullptr);
        EXPECT_EQ(XRAM.EAXSetBufferMode, nullptr);
    }

    std::u16string folder;
    test::LogRecorder log;
};

TEST_F(OpenALBinding, SystemLibraryOpensTheDefaultDeviceAndDumpsItsInformation) {
    // Null library and device names select the system library and the default device.
    ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
    ASSERT_NE(GetOpenALDeviceList(), nullptr);
    ASSERT_NE(GetOpenALDefaultDevice(), nullptr);
    std::u16string default_device = platform::DecodeUtf8(GetOpenALDefaultDevice());
    std::u16string device = platform::DecodeUtf8(GetOpenALDeviceName());
    ASSERT_FALSE(device.empty());
    std::vector<std::u16string> lines = log.Infos();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
        // The device line must end with feature version 1.1.
        return line.rfind(u"OpenAL设备: <", 0) == 0 && line.ends_with(u">,支持OpenAL特性版本: 1.1");
    }));
    // With no device named, the warning includes the default device's name.
    EXPECT_TRUE(Logged(u"没有指定音频设备，按缺省设备<" + default_device + u">初始化，可能不是最佳选择！"));
    // From the device-init line on, the lines must read: device ready, functions loaded, OpenAL
    // ready.
    std::vector<std::u16string> tail = InfosFrom(u"初始化音频设备<");
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[0], u"初始化音频设备<" + device + u">完成！");
    EXPECT_EQ(tail[1], u"加载OpenAL函数完成！");
    EXPECT_EQ(tail[2], u"初始化OpenAL完成！");
    EXPECT_NE(AL.alSourcePlay, nullptr);
    EXPECT_NE(AL.alBufferData, nullptr);

    int sources = GetMaxSourceCount();
    EXPECT_GT(sources, 0);
    // The maximum source count must be positive and no more than 256.
    EXPECT_LE(sources, 256);
    log.Clear();
    PutOpenALInfo();
    std::vector<std::u16string> dump = log.Infos();
    ASSERT_GE(dump.size(), 8u);
    EXPECT_EQ(dump[0], u"OpenAL 信息:");
    // The dump has fixed rows: the header at 0, the source count at 4, EFX at 5 and X-RAM at 6.
    // From row 7 come the extensions, each further name on its own line indented by 22 spaces.
    EXPECT_EQ(dump[4], u"　　　　　最大音源数: " + platform::DecodeUtf8(std::to_string(sources)));
    EXPECT_EQ(dump[5], IsEFXSupported() ? u"　　　　　   EFX支持: 是" : u"　　　　　   EFX支持: 否");
    // No X-RAM on this library: 否 and no capacity line; the extension names follow at once.
    EXPECT_EQ(dump[6], u"           X-RAM支持: 否");
    EXPECT_EQ(dump[7].rfind(u"　　支持的OpenAL扩展: ", 0), 0u);
    for (std::size_t i = 8; i < dump.size(); ++i) EXPECT_EQ(dump[i].rfind(std::u16string(22, u' '), 0), 0u);

    log.Clear();
    CloseOpenAL();
    // Closing logs exactly one info line and empties every table.
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"关闭OpenAL完成！"});
    ExpectTablesEmpty();
}

// Run by the next test in a child process whose loader path starts with a folder holding the
// stand-in as "libopenal.so.1": the loader's own search finds it before the C library's folder.
TEST_F(OpenALBinding, DISABLED_LoaderSearchChild) {
    // With null names the loader's own search runs, and the child's LD_LIBRARY_PATH makes it find
    // the copied library first.
    ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
    EXPECT_STREQ(GetOpenALDeviceName(), "Stand-in device ''");
    // Set only by the parent test's command, so running this test directly without it fails here.
    const char* folder = std::getenv("KESTRIN_STAND_IN_FOLDER");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(Logged(u"加载OpenAL成功！使用动态链接库<" + platform::ToEnginePath(folder) + u"\\libopenal.so.1>。"));
}

TEST_F(OpenALBinding, TheSystemLibraryIsSearchedForByTheLoaderFirst) {
    kestrin_test::TempFolder temp;
    // Copies the library under the system library's file name into a fresh folder.
    std::filesystem::copy_file(std::filesystem::path(KESTRIN_OPENAL_FIXTURE_DIR) / "StandInOpenAL.so",
                               temp.Path() / "libopenal.so.1");
    // Re-runs this test binary, found through /proc/self/exe, with the folder both on
    // LD_LIBRARY_PATH and in KESTRIN_STAND_IN_FOLDER; only the disabled child test runs, and its
    // output goes to stderr.
    std::string command = "KESTRIN_STAND_IN_FOLDER='" + temp.Path().string() + "' LD_LIBRARY_PATH='" +
                          temp.Path().string() + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                          "' --gtest_also_run_disabled_tests --gtest_filter=OpenALBinding.DISABLED_LoaderSearchChild"
                          " >&2";
    // The test passes only if RunShell returns 0 for the child run.
    EXPECT_EQ(kestrin_test::RunShell(command, temp.Path() / "child.txt"), 0);
}

TEST_F(OpenALBinding, ConfiguredDeviceThatFailsFallsBackToTheDefault) {
    // A device name that cannot be opened still initialises: a warning is logged, the default
    // device is opened, and no error line appears.
    ASSERT_TRUE(InitOpenAL(nullptr, "没有这个设备"));
    EXPECT_TRUE(Logged(u"指定音频设备初始化失败，改用缺省设备！"));
    EXPECT_TRUE(Logged(u"初始化OpenAL完成！"));
    EXPECT_STRNE(GetOpenALDeviceName(), "");
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(OpenALBinding, MissingOrRefusedLibraryLeavesEverythingSilent) {
    // Names that are missing, climb out of the folder, point into a subfolder, or are relative or
    // absolute paths are all refused. Each gets the same failure line and leaves the tables empty.
    const char16_t* names[] = {u"NoSuchOpenAL.so", u"..\\StandInOpenAL.so", u"sub\\StandInOpenAL.so",
                               u"./StandInOpenAL.so", u"/usr/lib/libopenal.so.1"};
    for (const char16_t* name : names) {
        SCOPED_TRACE(platform::EncodeUtf8(name));
        log.Clear();
        EXPECT_FALSE(InitOpenAL(name, nullptr));
        EXPECT_EQ(log.Errors(), std::vector<std::u16string>{kLoadFailure});
        ExpectTablesEmpty();
    }
    // Every later call is a no-op.
    log.Clear();
    // After the failed loads, every query returns null or zero, and CheckOpenALError gives its
    // not-initialised text. The only line logged is the empty device-list notice.
    PutOpenALInfo();
    PutOpenALDeviceList();
    EXPECT_EQ(GetMaxSourceCount(), 0);
    EXPECT_EQ(GetOpenALDeviceList(), nullptr);
    EXPECT_EQ(GetOpenALDefaultDevice(), nullptr);
    EXPECT_EQ(std::u16string(CheckOpenALError(__FILE__, __LINE__)), u"OpenALEE/OpenAL 未初始化!");
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"取得的OpenAL设备列表为空！"});
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(OpenALBinding, LibraryWithoutEnumerationOpensTheEmptyName) {
    // The library is named relative to the plug-ins folder; the success line shows the folder
    // joined to the name with a backslash.
    ASSERT_TRUE(InitOpenAL(u"StandInOpenAL.so", nullptr));
    EXPECT_TRUE(Logged(u"加载OpenAL成功！使用动态链接库<" + folder + u"\\StandInOpenAL.so>。"));
    // The library has no device enumeration, so the list is empty, and a warning says the default
    // device is opened by the empty name and may fail.
    std::vector<std::u16string> lines = InfosFrom(u"取得的OpenAL设备列表为空！");
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], u"没有指定音频设备，按缺省设备初始化，可能不是最佳选择！也有可能初始化失败！");
    EXPECT_EQ(lines[2], u"初始化音频设备<Stand-in device ''>完成！");
    EXPECT_EQ(lines[3], u"加载OpenAL函数完成！");
    EXPECT_EQ(lines[4], u"初始化OpenAL完成！");
    // Entries the library's own lookup does not give come from its exports; the rest stay null.
    EXPECT_NE(AL.alGenSources, nullptr);
    EXPECT_EQ(AL.alSourcePlay, nullptr);

    log.Clear();
    PutOpenALInfo();
    // The dump lists the vendor, version, renderer, source count, EFX and X-RAM rows, then the AL
    // extensions followed by the ALC ones, one per line.
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{
                               u"OpenAL 信息:",
                               u"　　　音频芯片制造商: Stand-in vendor",
                               u"　　支持的OpenAL版本: 1.1 stand-in",
                               u"　　　　音频芯片名称: Stand-in renderer",
                               u"　　　　　最大音源数: 256",
                               u"　　　　　   EFX支持: 否",
                               u"           X-RAM支持: 否",
                               u"　　支持的OpenAL扩展: AL_STAND_IN_one",
                               u"                      AL_STAND_IN_two",
                               u"                      AL_STAND_IN_three",
                               u"                      ALC_STAND_IN_first",
                               u"                      ALC_STAND_IN_last",
                           }));
}

TEST_F(OpenALBinding, LibraryWithoutProcAddressFailsToInitialise) {
    // Even with a device named, a library without alGetProcAddress fails; the binding closes
    // itself, logs the close line, and leaves the tables and the device name empty.
    EXPECT_FALSE(InitOpenAL(u"StandInNoProcAddress.so", "设备"));
    EXPECT_TRUE(Logged(u"OpenAL动态链接库缺少函数<alGetProcAddress>！"));
    EXPECT_TRUE(Logged(u"关闭OpenAL完成！"));
    ExpectTablesEmpty();
    EXPECT_STREQ(GetOpenALDeviceName(), "");
}

TEST_F(OpenALBinding, ErrorTextsAreKeptPerThread) {
    ASSERT_TRUE(InitOpenAL(nullptr, nullptr));
    ALuint source = 0;
    AL.alGenSources(1, &source);
    // Generating a source raises no error, so the check returns null.
    EXPECT_EQ(CheckOpenALError("a.cpp", 1), nullptr);
    const char16_t* first = nullptr;
    std::thread([&] {
        // Playing a source name that was never generated raises an invalid-name error on this
        // thread.
        AL.alSourcePlay(0x7fffffff);
        first = CheckOpenALError("first.cpp", 10);
    }).join();
    const char16_t* second = nullptr;
    std::thread([&] {
        // A negative gain raises an invalid-value error on this thread.
        AL.alSourcef(source, AL_GAIN, -1.0f);
        second = CheckOpenALError("second.cpp", 20);
    }).join();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A thread-local buffer of an ended thread may not be read any more; the log keeps both.
    EXPECT_TRUE(Logged(u"OpenAL错误<first.cpp><10>:无效的名称"));
    EXPECT_TRUE(Logged(u"OpenAL错误<second.cpp><20>:无效的量"));

    AL.alSourcePlay(0x7fffffff);
    // The main thread's text lives in its own buffer: the other thread's check below writes its
    // own text and leaves mine with the invalid-name text.
    const char16_t* mine = CheckOpenALError("main.cpp", 30);
    ASSERT_NE(mine, nullptr);
    std::thread([source] {
        AL.alSourcef(source, AL_GAIN, -1.0f);
        EXPECT_EQ(std::u16string(CheckOpenALError("other.cpp", 40)), u"无效的量");
    }).join();
    EXPECT_EQ(std::u16string(mine), u"无效的名称");
    AL.alDeleteSources(1, &source);
}

TEST(OpenALFormats, TimeAndRateFollowTheFrameSize) {
    struct Case {
        int format;
        int frame;
    } cases[] = {{AL_FORMAT_MONO8, 1}, {AL_FORMAT_MONO16, 2}, {AL_FORMAT_STEREO8, 2}, {AL_FORMAT_STEREO16, 4},
                 {0x1234, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(GetAudioFrameSize(c.format), c.frame);
        EXPECT_EQ(GetAudioBytesPerSecond(c.format, 22050), 22050 * c.frame);
        // 44100*4 bytes at 44100 Hz last 4 divided by the frame size in seconds, so 4 s for mono
        // 8-bit and 1 s for stereo 16-bit. An unknown format, zero bytes or a zero rate each give
        // 0.
        EXPECT_DOUBLE_EQ(GetAudioTime(44100 * 4, c.format, 44100), c.frame == 0 ? 0.0 : 4.0 / c.frame);
        EXPECT_EQ(GetAudioTime(0, c.format, 44100), 0.0);
        EXPECT_EQ(GetAudioTime(100, c.format, 0), 0.0);
    }
}

}  // namespace
