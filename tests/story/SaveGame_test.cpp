#include "game/story/SaveGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/platform/ReplaceFile.h"
#include "engine/script/VexaVM.h"
#include "game/screens/ScreenSound.h"
#include "game/story/LastSave.h"
#include "game/story/SoundEffect.h"
#include "GameUnitFixture.h"

namespace story_test {
namespace {

std::vector<int32_t>& Sounds() {
    static std::vector<int32_t> sounds;
    return sounds;
}

class SaveGameTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        Sounds().clear();
        previous_listener_ = avg::SetSystemSoundListener([](int32_t n) { Sounds().push_back(n); });
    }
    void TearDown() override {
        avg::SetSystemSoundListener(previous_listener_);
        qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
        GameUnitTest::TearDown();
    }

    // Loads the save into a new unit, which becomes the flow's only object when the load works.
    bool Load(const char16_t* name) {
        auto* unit = new ProbeUnit;
        if (!avg::LoadGame(*unit, qel::String(name))) {
            delete unit;
            return false;
        }
        flow_ = std::make_unique<qel::FlowControl>();
        flow_->SetStartObject(unit);
        unit_ = nullptr;
        return true;
    }

    std::unique_ptr<qel::TDFNode> ReadTree(const std::string& file) {
        auto root = std::make_unique<qel::TDFNode>();
        EXPECT_TRUE(root->LoadFromFile(UserFile(file).c_str()));
        return root;
    }
    void WriteTree(const std::string& file, const qel::TDFNode& root) {
        ASSERT_TRUE(root.SaveToFile(UserFile(file).c_str()));
    }

    static int Notices(avg::GameUnit* unit) {
        int count = 0;
        for (int32_t i = 0; i < unit->objects.GetObjects().GetCount(); ++i)
            count += dynamic_cast<avg::LastSave*>(unit->objects.GetObjects().GetObject(i)) != nullptr;
        return count;
    }

    int SaveLines(const std::u16string& name) const {
        int count = 0;
        for (const std::u16string& line : log_.Infos())
            count += line.rfind(u"保存存档到<", 0) == 0 && line.find(name + u">") != std::u16string::npos;
        return count;
    }

private:
    avg::SystemSoundListener previous_listener_ = nullptr;
};

const std::u16string kMain = u"func main() { EXT_CALLX(\"a\"); RADD(\"FL_X\", \"1\"); MSG(\"main done\"); }";
const std::u16string kA = u"func main() { EXT_CALLX(\"b\"); RADD(\"FL_X\", \"10\"); RET(); }";
const std::u16string kB = u"func main() { RADD(\"FL_B\", \"1\"); WAIT(100); RET(); }";

TEST_F(SaveGameTest, NestedCallersComeBackInOrderAfterALoad) {
    Start({{u"main", kMain}, {u"a", kA}, {u"b", kB}});
    Frames(8);
    ASSERT_EQ(Text(unit_->script_name), u"b");
    ASSERT_EQ(unit_->state, avg::gsWait);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"1"), false, false));

    auto root = ReadTree("1.save");
    const qel::TDFNode* stack = root->FindChild(qel::String(avg::kScriptStackNode));
    ASSERT_NE(stack, nullptr);
    qel::String caller;
    ASSERT_NE(stack->FindChild(qel::String(u"0")), nullptr);
    ASSERT_TRUE(stack->FindChild(qel::String(u"0"))->GetString(avg::kCallerScriptNode, caller));
    EXPECT_EQ(Text(caller), u"main");
    ASSERT_TRUE(stack->FindChild(qel::String(u"1"))->GetString(avg::kCallerScriptNode, caller));
    EXPECT_EQ(Text(caller), u"a");

    ASSERT_TRUE(Load(u"1"));
    EXPECT_EQ(Sounds().back(), avg::SystemSoundLoaded);
    EXPECT_EQ(Unit()->script_stack.GetCount(), 2);
    Frames(3);
    EXPECT_EQ(Unit()->state, avg::gsWait);
    Frame(101000);
    Frames(8);
    // b runs again from its main, returns to a after its call, and a returns to main.
    EXPECT_EQ(Message(), u"main done");
    EXPECT_EQ(Var(u"FL_X"), 11);
    EXPECT_EQ(Var(u"FL_B"), 2);
    EXPECT_EQ(Text(Unit()->script_name), u"main");
}

TEST_F(SaveGameTest, TheQuickSaveAfterACallStartsTheCalledScriptAfresh) {
    Start({{u"main", kMain}, {u"a", u"func main() { RADD(\"FL_A\", \"1\"); WAIT(100); }"}});
    unit_->write_quick_saves = true;
    Frames(6);
    ASSERT_TRUE(HasUserFile("LastGame.save"));
    EXPECT_FALSE(HasUserFile("LastGame.kpt"));
    EXPECT_EQ(Notices(unit_), 1);
    auto root = ReadTree("LastGame.save");
    qel::String script;
    ASSERT_TRUE(root->GetString(avg::kScriptNode, script));
    EXPECT_EQ(Text(script), u"a");

    ASSERT_TRUE(Load(u"LastGame"));
    EXPECT_EQ(Var(u"FL_A"), 0);
    Frames(3);
    EXPECT_EQ(Var(u"FL_A"), 1);
    EXPECT_EQ(Unit()->state, avg::gsWait);
    EXPECT_EQ(Unit()->script_stack.GetCount(), 1);
}

TEST_F(SaveGameTest, VariablesCalendarAndPlayTimeComeBack) {
    Start({{u"main", u"func main() { RSET(\"FL_A\", \"7\"); RSET(\"FL_Z\", \"-3\"); WAIT(10000); }"}});
    Frames(2);
    unit_->date_index = 4;
    Frame(10 * 60 * 1000);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"2"), false, false));
    ASSERT_TRUE(Load(u"2"));
    EXPECT_EQ(Var(u"FL_A"), 7);
    EXPECT_EQ(Var(u"FL_Z"), -3);
    EXPECT_EQ(Unit()->date_index, 4);
    Frame(5 * 60 * 1000);
    ASSERT_TRUE(avg::SaveGame(*Unit(), qel::String(u"2"), false, false));
    int64_t played = 0;
    ASSERT_TRUE(ReadTree("2.save")->GetInt64(avg::kPlayTimeNode, played));
    EXPECT_NEAR(double(played), 15.0 * 60 * 1000, 1000.0);
}

TEST_F(SaveGameTest, MissingOptionalPartsLoadAsDefaults) {
    Start({{u"main", u"func main() { WAIT(100); }"}});
    struct Case {
        const char* what;
        int64_t play_time;
        bool with_time;
    };
    for (const Case& c : {Case{"only the script", 0, false}, Case{"a negative play time", -5, true}}) {
        SCOPED_TRACE(c.what);
        qel::TDFNode root;
        root.SetString(avg::kScriptNode, qel::String(u"main"));
        if (c.with_time) root.SetInt64(avg::kPlayTimeNode, c.play_time);
        WriteTree("3.save", root);
        ASSERT_TRUE(Load(u"3"));
        EXPECT_EQ(Unit()->date_index, -1);
        EXPECT_EQ(Unit()->play_time, 0);
        EXPECT_EQ(Unit()->script_stack.GetCount(), 0);
        Frames(2);
        EXPECT_EQ(Unit()->state, avg::gsWait);
    }
}

TEST_F(SaveGameTest, AHugeCallerCountVisitsOnlyTheChildrenThere) {
    Start({{u"main", u"func main() { WAIT(100); }"}});
    qel::TDFNode root;
    root.SetString(avg::kScriptNode, qel::String(u"main"));
    qel::TDFNode* stack = root.SetInt32(avg::kScriptStackNode, 0x7FFFFFFF);
    stack->AddChild(qel::String(u"1"))->SetString(avg::kCallerScriptNode, qel::String(u"upper"));
    stack->AddChild(qel::String(u"0"))->SetString(avg::kCallerScriptNode, qel::String(u"lower"));
    stack->AddChild(qel::String(u"00"))->SetString(avg::kCallerScriptNode, qel::String(u"not a position"));
    WriteTree("4.save", root);
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(Load(u"4"));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    ASSERT_EQ(Unit()->script_stack.GetCount(), 2);
    EXPECT_EQ(Text((*Unit()->script_stack.GetItem(0))->script_name), u"lower");
    EXPECT_EQ(Text((*Unit()->script_stack.GetItem(1))->script_name), u"upper");
}

TEST_F(SaveGameTest, LoadsThatCouldNotRunAreRefused) {
    Start({{u"main", u"func main() { WAIT(100); }"}, {u"empty", u""}});
    struct Case {
        const char* what;
        const char16_t* script;  // null: no script child
        bool garbage_state;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no script", nullptr, false, u"打开存档文件失败"},
        {"an empty script name", u"", false, u"打开存档文件失败"},
        {"a script that reads nothing", u"empty", false, u"打开存档文件失败"},
        {"a missing script", u"nowhere", false, u"打开存档文件失败"},
        {"a call stack the engine refuses", u"main", true, u"打开存档文件失败"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel::TDFNode root;
        if (c.script != nullptr) root.SetString(avg::kScriptNode, qel::String(c.script));
        if (c.garbage_state) root.SetData(avg::kScriptStateNode, "\x05\0\0\0junk", 8);
        WriteTree("5.save", root);
        Sounds().clear();
        EXPECT_FALSE(Load(u"5"));
        EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
        ASSERT_FALSE(log_.Messages().empty());
        EXPECT_NE(log_.Messages().back().find(c.message), std::u16string::npos);
    }
    // A file that is no tree, and one that is not there.
    std::filesystem::path broken = UserFolder() / "6.save";
    std::ofstream(broken) << "not a tree";
    EXPECT_FALSE(Load(u"6"));
    EXPECT_NE(log_.Messages().back().find(u"打开存档文件失败"), std::u16string::npos);
    EXPECT_FALSE(Load(u"7"));
    EXPECT_NE(log_.Messages().back().find(u"存档文件不存在"), std::u16string::npos);
}

TEST_F(SaveGameTest, AFailedWriteKeepsTheOldSaveAndShowsNoNotice) {
    Start({{u"main", u"func main() { WAIT(100); }"}});
    Frames(2);
    ASSERT_TRUE(avg::SaveGame(*unit_, qel::String(u"LastGame"), false, false));
    const Bytes old_save = ReadUserFile("LastGame.save");
    Frame(60000);
    qel::platform::SetReplacingWriteFailure(16);
    log_.Clear();
    Sounds().clear();
    EXPECT_FALSE(avg::SaveGame(*unit_, qel::String(u"LastGame"), false, true));
    EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
    unit_->avg::GameUnit::QuickSave();
    EXPECT_EQ(Notices(unit_), 0);
    EXPECT_EQ(ReadUserFile("LastGame.save"), old_save);
    ASSERT_FALSE(log_.Errors().empty());
    EXPECT_NE(log_.Errors().back().find(u"LastGame.save"), std::u16string::npos);
}

}  // namespace
}  // namespace story_test
