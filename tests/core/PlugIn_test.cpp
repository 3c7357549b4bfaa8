/*
 * Tests the plug-in host: loading libraries by name from the Plug-Ins folder, reference counts and
 * slots, interface lookups by slot and by name, unloading, and the per-kind registry that
 * remembers both found tables and failures. The PlugInHost fixture empties the slots before each
 * test. It registers an in-process recorder plug-in in slot 1 so fixture plug-ins can reach the
 * log while they bind. It also points the Plug-Ins folder at the fixture libraries. TearDown
 * unloads every plug-in and frees the system strings, so none survives into the next test.
 */
#include "engine/core/PlugIn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/PlugInRegistry.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/LogRecorder.h"
#include "support/TempFolder.h"

using namespace qel;
using Kind = test::LogRecorder::Kind;

namespace {

// Built once, turning the host folder given at build time into the engine's path form, which
// FixtureFile extends with a backslash, the name and ".DLL".
const std::u16string& FixtureFolder() {
    static const std::u16string folder = platform::ToEnginePath(KESTRIN_TEST_PLUGIN_DIR);
    return folder;
}

std::u16string FixtureFile(const std::u16string& name) { return FixtureFolder() + u"\\" + name + u".DLL"; }

// Stands in for a library's interface export: it fills the caller's table with the recorder's
// functions and refuses any other version.
bool RecorderInterface(int32_t version, void* table) {
    if (version != QEL_LOG_INTERFACE_VERSION) return false;
    *static_cast<LogPlugInInterface*>(table) = test::LogRecorder::Table();
    return true;
}

// Every test starts with the recording log in slot 1, as the real log sits there, and with the
// fixtures' folder as the Plug-Ins folder.
class PlugInHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the slots so the recorder can take slot 1.
        ClearPlugInSlots();
        auto* recorder = new PlugIn(String(u"recorder"), String(u"recorder"));
        recorder->interface_function = &RecorderInterface;
        RegisterPlugIn(recorder, 1);
        SetSystemString(PlugInsFolder, FixtureFolder().c_str());
        // Drops any lines logged during setup, so tests see only their own.
        log.Clear();
    }
    void TearDown() override {
        UnloadAllPlugIns();
        FreeSystemStrings();
    }

    test::LogRecorder log;
};

}  // namespace

TEST_F(PlugInHost, SameNameTwiceIsOneObjectReleasedOnce) {
    PlugIn* first = LoadPlugIn(u"Compress.Copy", 2);
    PlugIn* second = LoadPlugIn(u"Compress.Copy", 3);
    // The second load finds the plug-in by name and only adds a reference. It stays in slot 2, and
    // slot 3 is left empty.
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->reference_count, 2);
    EXPECT_EQ(first->slot, 2);
    EXPECT_EQ(GetPlugInInSlot(2), first);
    EXPECT_EQ(GetPlugInInSlot(3), nullptr);
    // Version 3 and the intro come from the fixture library's exports.
    EXPECT_EQ(first->version, 3u);
    EXPECT_EQ(std::u16string(first->intro), u"test plug-in");
    std::u16string file = FixtureFile(u"Compress.Copy");
    EXPECT_EQ(first->file_name, file.c_str());
    // The plug-in reaches the log through slot 1 while it binds, and its init runs after the line.
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"SetPlugInInterface",
                                                        u"加载插件<Compress.Copy>:<" + file + u">完成", u"InitPlugIn"}));
    log.Clear();
    // One reference remains, so nothing is closed or logged.
    ReleasePlugIn(first);
    EXPECT_TRUE(log.Infos().empty());
    ReleasePlugIn(second);
    // The last release calls the plug-in's close and then logs the release. It also frees the slot
    // and drops the plug-in from the list.
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"ClosePlugIn", u"释放插件<Compress.Copy>:<" + file + u">完成"}));
    EXPECT_EQ(GetPlugInInSlot(2), nullptr);
    EXPECT_EQ(GetPlugInList().GetCount(), 1);  // the recorder
}

TEST_F(PlugInHost, NamesDifferingInCaseAreDifferentPlugIns) {
    PlugIn* upper = LoadPlugIn(u"Compress.Copy", 0);
    PlugIn* lower = LoadPlugIn(u"compress.copy", 0);
    // The lookup by name is case-sensitive, so two objects exist.
    EXPECT_NE(upper, lower);
    EXPECT_EQ(lower->version, 3u);  // the library file is found whatever the case of its name
    // The recorder plus the two loaded objects.
    EXPECT_EQ(GetPlugInList().GetCount(), 3);
}

TEST_F(PlugInHost, MissingLibraryStillGivesAPlugInObject) {
    // A failed load still returns an object in the list, with version 0 and no interface, and it
    // must be released like any other.
    PlugIn* plug_in = LoadPlugIn(u"Missing", 0);
    ASSERT_NE(plug_in, nullptr);
    EXPECT_EQ(plug_in->version, 0u);
    EXPECT_EQ(plug_in->interface_function, nullptr);
    EXPECT_EQ(GetPlugInList().GetCount(), 2);
    std::u16string file = FixtureFile(u"Missing");
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 checks that the line starts with the prefix and path; the rest is the
    // system's own text.
    EXPECT_EQ(errors[0].rfind(u"加载模块<" + file + u">失败！Windows 回报错误码: ", 0), 0u);
    EXPECT_NE(errors[0].find(u"Missing.DLL"), std::u16string::npos);  // the loader's own message
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"加载插件<Missing>:<" + file + u">失败!"});
    log.Clear();
    ReleasePlugIn(plug_in);
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"释放插件<Missing>:<" + file + u">完成"});
}

TEST_F(PlugInHost, MissingExports) {
    PlugIn* no_intro = LoadPlugIn(u"NoIntro", 0);
    EXPECT_EQ(no_intro->interface_function, nullptr);
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The first line is narrow text tagged with code page 936, and its bytes are compared as they
    // are.
    EXPECT_EQ(lines[0].kind, Kind::Info8);
    EXPECT_EQ(lines[0].code_page, 936);
    EXPECT_EQ(lines[0].bytes, "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xba\xaf\xca\xfd<GetPlugInIntro>\xa3\xa1");
    EXPECT_EQ(lines[1].text, u"插件<NoIntro>:<" + FixtureFile(u"NoIntro") + u">不正确!");

    // Without "GetPlugInInterface" and the optional exports a plug-in loads and unloads.
    log.Clear();
    PlugIn* bare = LoadPlugIn(u"Bare", 0);
    // Bare exports a version of 1 but no interface function, so GetInterface fails.
    EXPECT_EQ(bare->version, 1u);
    EXPECT_EQ(bare->interface_function, nullptr);
    char table[64];
    EXPECT_FALSE(bare->GetInterface(3, table));
    lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].bytes, "\xc3\xbb\xd3\xd0\xd5\xd2\xb5\xbd\xba\xaf\xca\xfd<GetPlugInInterface>\xa3\xa1");
    EXPECT_EQ(lines[1].text, u"加载插件<Bare>:<" + FixtureFile(u"Bare") + u">完成");
    log.Clear();
    ReleasePlugIn(bare);
    EXPECT_EQ(log.Infos(), std::vector<std::u16string>{u"释放插件<Bare>:<" + FixtureFile(u"Bare") + u">完成"});
}

TEST_F(PlugInHost, NamesThatCouldLeaveThePlugInsFolderAreRefused) {
    // Each name holds a path separator or a parent step. Each is refused with one error naming it,
    // no version and no interface, and the object is still released.
    for (const char16_t* name : {u"..\\Compress.Copy", u"../plugins/Compress.Copy", u"..", u"\\tmp\\x", u"a/b"}) {
        log.Clear();
        PlugIn* plug_in = LoadPlugIn(name, 0);
        EXPECT_EQ(plug_in->version, 0u);
        EXPECT_EQ(plug_in->interface_function, nullptr);
        EXPECT_EQ(log.Errors(), std::vector<std::u16string>{u"插件名称<" + std::u16string(name) + u">无效!"});
        ReleasePlugIn(plug_in);
    }
}

TEST_F(PlugInHost, InterfacesBySlotAndByName) {
    LogPlugInInterface log_table{};
    EXPECT_TRUE(GetPlugInInterfaceBySlot(1, QEL_LOG_INTERFACE_VERSION, &log_table));
    EXPECT_EQ(log_table.WriteLineW, test::LogRecorder::Table().WriteLineW);
    EXPECT_FALSE(GetPlugInInterfaceBySlot(1, 1, &log_table));
    // None of these slots holds a plug-in here, -1 included, so every lookup fails.
    for (int32_t slot : {0, 2, 5, -1}) EXPECT_FALSE(GetPlugInInterfaceBySlot(slot, QEL_LOG_INTERFACE_VERSION, &log_table));

    CompressPlugInInterface compress{};
    // Looking up by name loads Compress.Copy, since no earlier step in this test did. Its
    // Decompress then copies the three bytes.
    ASSERT_TRUE(GetPlugInInterfaceByName(u"Compress.Copy", kCompressInterfaceVersion, &compress));
    char out[4] = {};
    EXPECT_EQ(compress.Decompress("abc", 3, out, 3), 3);
    EXPECT_STREQ(out, "abc");
    // A version other than kCompressInterfaceVersion is refused here.
    EXPECT_FALSE(GetPlugInInterfaceByName(u"Compress.Copy", 2, &compress));
    EXPECT_FALSE(GetPlugInInterfaceByName(u"Missing", kCompressInterfaceVersion, &compress));
}

TEST_F(PlugInHost, UnloadAllDeletesPlugInsThatStillHoldReferences) {
    LoadPlugIn(u"Compress.Copy", 0);
    LoadPlugIn(u"Compress.Copy", 0);
    LoadPlugIn(u"Bare", 0);
    log.Clear();
    // Unloading ignores reference counts. Compress.Copy holds two references and still goes, and
    // so does the recorder in slot 1.
    UnloadAllPlugIns();
    EXPECT_EQ(GetPlugInList().GetCount(), 0);
    EXPECT_EQ(GetPlugInInSlot(1), nullptr);
    auto infos = log.Infos();
    ASSERT_EQ(infos.size(), 4u);  // last loaded first; "ClosePlugIn" before its library goes
    EXPECT_EQ(infos[0], u"释放插件<Bare>:<" + FixtureFile(u"Bare") + u">完成");
    EXPECT_EQ(infos[1], u"ClosePlugIn");
    EXPECT_EQ(infos[2], u"释放插件<Compress.Copy>:<" + FixtureFile(u"Compress.Copy") + u">完成");
    EXPECT_EQ(infos[3], u"释放插件<recorder>:<recorder>完成");
}

TEST_F(PlugInHost, VantorIsCalledAndReleased) {
    // The Vantor library is looked up under the folder named by an environment variable instead of
    // the fixtures' folder.
    std::u16string folder = platform::ToEnginePath(std::string(std::getenv("KESTRIN_BIN_DIR")) + "/Plug-Ins");
    SetSystemString(PlugInsFolder, folder.c_str());
    char data_block[2048] = {};
    // Loads Vantor, calls it with the block and releases it, so only the recorder is left in the
    // list.
    CallVantorPlugIn(data_block, 1);
    std::u16string file = folder + u"\\Vantor.DLL";
    EXPECT_TRUE(log.Has(u"加载插件<Vantor>:<" + file + u">完成"));
    EXPECT_TRUE(log.Has(u"释放插件<Vantor>:<" + file + u">完成"));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(GetPlugInList().GetCount(), 1);

    kestrin_test::TempFolder empty;
    SetSystemString(PlugInsFolder, empty.EnginePath().c_str());
    log.Clear();
    // With no library, the call logs the failed load and still releases the object.
    CallVantorPlugIn(data_block, 1);
    file = empty.EnginePath() + u"\\Vantor.DLL";
    EXPECT_EQ(log.Infos(), (std::vector<std::u16string>{u"加载插件<Vantor>:<" + file + u">失败!",
                                                        u"释放插件<Vantor>:<" + file + u">完成"}));
    EXPECT_EQ(GetPlugInList().GetCount(), 1);
}

TEST_F(PlugInHost, KindRequestsAreRememberedAndFailuresLoggedOnce) {
    auto& registry = GetCompressRegistry();
    // The plug-in name is the kind, a dot and the method, so this loads Compress.Copy and asks for
    // version 3.
    CompressPlugInInterface* table = LoadPlugInInterface(registry, u"Compress", 3, String(u"Copy"));
    ASSERT_NE(table, nullptr);  // a version equal to the one asked is accepted
    ASSERT_NE(table->Decompress, nullptr);
    EXPECT_EQ(table->CompressImage, nullptr);  // entries the plug-in leaves alone stay null
    EXPECT_TRUE(log.Errors().empty());
    log.Clear();
    // The registry hands back the same table without a load or a log line.
    EXPECT_EQ(LoadPlugInInterface(registry, u"Compress", 3, String(u"Copy")), table);
    EXPECT_EQ(log.Count(), 0u);

    // Each method fails in its own way: no library, a version below the request, a refused
    // interface, and a name that leaves the folder.
    struct Case { const char16_t* method; std::vector<std::u16string> errors; } cases[] = {
        {u"Missing", {u"加载插件<Missing>失败!"}},
        {u"Old", {u"插件<Old>的版本太低！", u"加载插件<Old>失败!"}},
        {u"Refuse", {u"获取插件<Refuse>接口<ver:3>失败!", u"加载插件<Refuse>失败!"}},
        {u"..\\..\\tests\\plugins\\Compress.Copy", {u"插件名称<Compress...\\..\\tests\\plugins\\Compress.Copy>无效!",
                                                   u"加载插件<..\\..\\tests\\plugins\\Compress.Copy>失败!"}},
    };
    for (const auto& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            log.Clear();
            EXPECT_EQ(LoadPlugInInterface(registry, u"Compress", 3, String(c.method)), nullptr);
            if (attempt == 0) {
                auto errors = log.Errors();
                // The loader's own line of a missing library comes first.
                if (errors.size() == c.errors.size() + 1) errors.erase(errors.begin());
                EXPECT_EQ(errors, c.errors);
            } else {
                EXPECT_EQ(log.Count(), 0u);  // remembered: no second attempt, no line
            }
        }
    }
    // Failed plug-ins were released; the one that serves stays loaded for its table.
    EXPECT_EQ(GetPlugInList().GetCount(), 2);

    // Unloading drops the table (its functions lie in the library that goes) and keeps the
    // remembered failures, which no later request retries.
    ASSERT_EQ(registry.GetCount(), 5);
    UnloadAllPlugIns();
    // Copy's entry is dropped and the four failures stay.
    EXPECT_EQ(registry.GetCount(), 4);
    EXPECT_LT(registry.Find(String(u"Copy")), 0);
    log.Clear();
    EXPECT_EQ(LoadPlugInInterface(registry, u"Compress", 3, String(u"Refuse")), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    // TearDown does not clear registries, so the test does it here to leave none for the next
    // test.
    ClearPlugInRegistries();
}
