// The story's choices: the four commands on a real engine, the buttons, picking by key, the
// chosen list, a choice saved and loaded, and the buttons' lifetime across a pick.
#include "game/story/SelectUnit.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/app/InputCodes.h"
#include "engine/core/TDFNode.h"
#include "engine/script/VexaEngine.h"
#include "game/screens/VT3Button.h"
#include "game/story/GameStateControl.h"
#include "game/story/GameValue.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"
#include "screens/ScreenFixture.h"
#include "support/LogRecorder.h"

namespace {

using namespace screen_test;

// Stands in for the game's state control: it records each state change in order and counts quick
// saves, so a test can check that opening a choice enters gsSelect and saves once; Wait does
// nothing.
class RecordingControl : public avg::GameStateControl {
public:
    void OnStateChange(avg::GameState value) override { states.push_back(value); }
    void QuickSave() override { ++quick_saves; }
    void Wait(float) override {}
    std::vector<int32_t> states;
    int quick_saves = 0;
};

// Options "one", "two" (hidden) and "three"; the result goes to F_R and is branched on.
constexpr const char16_t* kThreeOptions =
    u"func main() { SELECT(\"F_R\", 3); SELDT(\"one\", \"ON\"); SELDT(\"two\", \"OFF\"); SELDT(\"three\", \"GF_ON\");"
    u" CaseGoto(0, \"A\"); CaseGoto(2, \"C\"); MARK(9); return; A: MARK(0); return; C: MARK(2); }";

// Each test gets a fresh script engine, game values built on it with GF_ON at 1, and a SelectUnit
// given pointers to the recording control, the values and the engine; MARK lets a script record
// which branch ran.
class SelectUnitTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        engine.reset(qel::CreateVexaEngine());
        control.script_name = u"main00";
        values = std::make_unique<avg::GameValue>(engine.get());
        // With GF_ON at 1, kThreeOptions shows "one" (ON) and "three" (GF_ON) and hides "two"
        // (OFF), so its choice opens with two buttons, for options 0 and 2.
        values->Set(qel::String(u"GF_ON"), 1);
        unit = std::make_unique<avg::SelectUnit>(&control, values.get(), engine.get());
        // MARK must be mapped before any script is added, or the scripts' MARK calls would have no
        // function to reach.
        ASSERT_TRUE(engine->MapMemberFunction(u"void MARK(int)", this, &SelectUnitTest::Mark));
    }
    // The unit is released first because it was built with pointers to the values and the engine;
    // the values were built on the engine, so the engine goes last.
    void TearDown() override {
        unit.reset();
        values.reset();
        engine.reset();
        ScreenTest::TearDown();
    }
    void Mark(int32_t n) { marks.push_back(n); }
    // Main is run from its start; a SELECT pauses it until a pick, so the call can return with the
    // choice still open and no MARK run yet.
    void RunScript(const char16_t* text) {
        ASSERT_TRUE(engine->AddScript(text, -1));
        engine->Run(u"main");
    }
    // The choice writes the picked option's index into its result variable, F_R unless named
    // otherwise; the no-option case in a later test reads -1 here.
    int32_t Result(const char16_t* name = u"F_R") { return values->GetOperandValue(name); }

    std::unique_ptr<qel::VexaVM> engine;
    RecordingControl control;
    std::unique_ptr<avg::GameValue> values;
    std::unique_ptr<avg::SelectUnit> unit;
    std::vector<int32_t> marks;
};

TEST_F(SelectUnitTest, OpeningPausesInTheChoiceStateWithTheShownOptionsStacked) {
    RunScript(kThreeOptions);

    EXPECT_EQ(control.states, (std::vector<int32_t>{avg::gsSelect}));
    EXPECT_EQ(control.quick_saves, 1);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{avg::SystemSoundChoiceOpen}));
    EXPECT_TRUE(marks.empty());  // paused after the last SELDT
    ASSERT_EQ(unit->GetButtonCount(), 2);
    // h is the code-made font's line height and g the gap: the two buttons sit at tops 0 and h +
    // g, so the choice is 2h + g high, and its width is the widest caption, "three" at 5 advances,
    // plus 2h.
    const int32_t h = qel::test::kFontHeight, g = 2;
    EXPECT_EQ(unit->GetButton(0)->GetTop(), 0);
    EXPECT_EQ(unit->GetButton(1)->GetTop(), float(h + g));
    EXPECT_EQ(unit->GetButton(0)->option_index, 0);
    EXPECT_EQ(unit->GetButton(1)->option_index, 2);
    EXPECT_EQ(unit->GetSelectObject(), unit->GetButton(0));
    EXPECT_EQ(unit->GetHeight(), float(2 * h + g));
    EXPECT_EQ(unit->GetWidth(), float(2 * h + 5 * qel::test::kAdvance));  // "three"
    EXPECT_EQ(unit->GetAlign(), qel::vaCenter);
    // One key per SELDT, hidden options included, so three keys, each beginning with the script
    // name and the function name.
    ASSERT_EQ(unit->GetOptionKeys().GetCount(), 3);
    const std::u16string key = story_test::Text(*unit->GetOptionKeys().GetItem(0));
    EXPECT_EQ(key.substr(0, 12), u"main00:main:");
}

TEST_F(SelectUnitTest, EnterSpaceAndPadButtonSixPickOnceAndTheScriptBranches) {
    struct Case {
        const char* name;
        bool (*press)(avg::SelectUnit&);
    } cases[] = {
        {"Enter", [](avg::SelectUnit& u) { return u.Proc_KeyDown(qel::KeyEnter); }},
        {"Space", [](avg::SelectUnit& u) { return u.Proc_KeyDown(qel::KeySpace); }},
        {"pad 6", [](avg::SelectUnit& u) { return u.Proc_JoystickDown(6); }},
    };
    ASSERT_TRUE(engine->AddScript(kThreeOptions, -1));
    // Each case runs main again on the one script, so marks, sounds and the chosen list are
    // cleared first; otherwise an earlier case's pick would satisfy the checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        marks.clear();
        Sounds().clear();
        avg::SelectList.Clear();
        engine->Run(u"main");
        ASSERT_EQ(unit->GetButtonCount(), 2);
        avg::VT3Button* second = unit->GetButton(1);
        // Selecting the second button picks option index 2: F_R becomes 2, CaseGoto(2, "C") jumps
        // and MARK(2) runs once.
        unit->SetSelectObject(second);
        const qel::String key = *unit->GetOptionKeys().GetItem(2);

        EXPECT_TRUE(c.press(*unit));
        EXPECT_EQ(Sounds(), (std::vector<int32_t>{avg::SystemSoundChoiceOpen, avg::SystemSoundChoiceChosen}));
        EXPECT_EQ(Result(), 2);
        EXPECT_EQ(marks, (std::vector<int32_t>{2}));  // the label's commands, once
        EXPECT_TRUE(avg::IsSelectChosen(key.GetText()));
        EXPECT_EQ(unit->GetButtonCount(), 0);
        EXPECT_EQ(unit->GetOptionTexts().GetCount(), 0);
        // The clicked button is hidden and out of the input at once, deleted at the next update.
        EXPECT_FALSE(second->IsVisible());
        // Once the pick is made no button takes input, so the key is refused.
        EXPECT_FALSE(unit->Proc_KeyDown(qel::KeyEnter));
        // The update empties the delete queue, which removes the clicked button from the
        // container.
        unit->Update();
        EXPECT_EQ(unit->GetDeleteQueue().GetCount(), 0);
        EXPECT_FALSE(unit->IsMember(second));
    }
}

TEST_F(SelectUnitTest, AnOptionPickedBeforeIsDimmedYetPickable) {
    RunScript(kThreeOptions);
    // The key of option 2 is marked as chosen before main runs again; that run makes the same
    // keys, so the second button is drawn dimmed (theme[7] alpha 0.5, theme[2] red 0) yet still
    // picks 2.
    avg::AddChosenSelect(unit->GetOptionKeys().GetItem(2)->GetText());
    engine->Run(u"main");  // the same choice again
    ASSERT_EQ(unit->GetButtonCount(), 2);
    EXPECT_FLOAT_EQ(unit->GetButton(0)->theme[7].a, 1.0f);
    EXPECT_FLOAT_EQ(unit->GetButton(1)->theme[7].a, 0.5f);
    EXPECT_FLOAT_EQ(unit->GetButton(1)->theme[2].r, 0.0f);
    EXPECT_FLOAT_EQ(unit->GetButton(1)->theme[2].a, 1.0f);
    unit->SetSelectObject(unit->GetButton(1));
    unit->Proc_KeyDown(qel::KeyEnter);
    EXPECT_EQ(Result(), 2);
}

TEST_F(SelectUnitTest, AChoiceWithEveryOptionHiddenDoesNotOpen) {
    qel::test::LogRecorder log;
    // F_R starts at 0 so the -1 written when no option shows is seen; CaseGoto(0) then matches
    // nothing and the script goes on to MARK(1).
    values->Set(qel::String(u"F_R"), 0);
    RunScript(u"func main() { SELECT(\"F_R\", 2); SELDT(\"a\", \"OFF\"); SELDT(\"b\", \"F_NONE\");"
              u" CaseGoto(0, \"A\"); MARK(1); return; A: MARK(0); }");
    EXPECT_TRUE(control.states.empty());
    EXPECT_EQ(control.quick_saves, 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(unit->GetButtonCount(), 0);
    EXPECT_EQ(unit->GetOptionTexts().GetCount(), 0);
    EXPECT_EQ(Result(), -1);
    EXPECT_EQ(marks, (std::vector<int32_t>{1}));  // went on, matching no option
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SelectUnitTest, SwitchBranchesOnAnyVariableAndAFailedJumpIsLogged) {
    qel::test::LogRecorder log;
    // SWITCH reads F_X as 3: CaseGoto(2) does not match, CaseGoto(3, "Nowhere") fails and is
    // logged but the script goes on, MARK(1) runs, CaseGoto(3, "T") jumps past MARK(5) to MARK(3).
    RunScript(u"func main() { RSET(\"F_X\", \"3\"); SWITCH(\"F_X\", 0); CaseGoto(2, \"T\"); CaseGoto(3, \"Nowhere\");"
              u" MARK(1); CaseGoto(3, \"T\"); MARK(5); return; T: MARK(3); }");
    EXPECT_EQ(marks, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(log.Has(u"跳转失败：<3:Nowhere>"));
    EXPECT_EQ(unit->GetButtonCount(), 0);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(SelectUnitTest, APendingChoiceIsSavedAndOpensAgainWhenLoaded) {
    RunScript(kThreeOptions);
    qel::TDFNode root;
    unit->SaveChoiceState(&root);
    ASSERT_NE(root.FindChild(u"选择项"), nullptr);

    RecordingControl other;
    // A second unit with its own control loads the save; it opens the same choice again, entering
    // gsSelect and quick-saving once more.
    avg::SelectUnit restored(&other, values.get(), engine.get());
    ASSERT_TRUE(restored.LoadChoiceState(&root));
    EXPECT_EQ(other.states, (std::vector<int32_t>{avg::gsSelect}));
    EXPECT_EQ(other.quick_saves, 1);
    ASSERT_EQ(restored.GetButtonCount(), 2);
    EXPECT_EQ(story_test::Text(restored.GetButton(1)->Caption.Get()), u"three");
    EXPECT_EQ(restored.GetButton(1)->option_index, 2);
    EXPECT_EQ(story_test::Text(restored.GetResultVariable()), u"F_R");

    // Nothing pending: no node.
    restored.SetSelectObject(restored.GetButton(0));
    // After this pick nothing is pending, so the next save writes no 选择项 child.
    restored.Proc_KeyDown(qel::KeyEnter);
    qel::TDFNode empty;
    restored.SaveChoiceState(&empty);
    EXPECT_EQ(empty.FindChild(u"选择项"), nullptr);
}

// Each case damages a fresh save of the open choice; the load must fail with exactly one log line
// and leave the new unit closed, with no state change, buttons or texts.
TEST_F(SelectUnitTest, ADamagedSavedChoiceIsRefused) {
    RunScript(kThreeOptions);
    struct Case {
        const char* name;
        void (*damage)(qel::TDFNode& choice);
    } cases[] = {
        {"one key short", [](qel::TDFNode& c) {
             // A single key where the saved texts hold three options.
             qel::StringList keys;
             keys.Add(u"a:b:1");
             c.SetDataObject(u"旗标", &keys);
         }},
        {"no result", [](qel::TDFNode& c) { c.FindChild(u"结果")->SetName(u"other"); }},
        {"empty result", [](qel::TDFNode& c) { c.SetString(u"结果", qel::String()); }},
        {"no texts", [](qel::TDFNode& c) { c.FindChild(u"选项")->SetName(u"other"); }},
        {"count past the bytes", [](qel::TDFNode& c) {
             // The option texts are replaced by four bytes alone; the load must refuse them rather
             // than read past them.
             const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x7F};
             c.SetData(u"选项", bytes, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel::TDFNode root;
        unit->SaveChoiceState(&root);
        c.damage(*root.FindChild(u"选择项"));
        RecordingControl other;
        avg::SelectUnit restored(&other, values.get(), engine.get());
        qel::test::LogRecorder log;
        EXPECT_FALSE(restored.LoadChoiceState(&root));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(other.states.empty());
        EXPECT_EQ(restored.GetButtonCount(), 0);
        EXPECT_EQ(restored.GetOptionTexts().GetCount(), 0);
    }
}

TEST_F(SelectUnitTest, APickWhoseScriptOpensTheNextChoiceLeavesTheOldButtonsBehind) {
    // Picking "a1" resumes the script inside the click, and the second SELECT opens new buttons
    // before the click returns.
    RunScript(u"func main() { SELECT(\"F_A\", 2); SELDT(\"a1\", \"ON\"); SELDT(\"a2\", \"ON\");"
              u" SELECT(\"F_B\", 2); SELDT(\"b1\", \"ON\"); SELDT(\"b2\", \"ON\"); MARK(1); }");
    avg::VT3Button* old_first = unit->GetButton(0);
    avg::VT3Button* old_second = unit->GetButton(1);
    unit->Proc_KeyDown(qel::KeyEnter);  // inside the click the second choice opens

    ASSERT_EQ(unit->GetButtonCount(), 2);
    EXPECT_NE(unit->GetButton(0), old_first);
    EXPECT_NE(unit->GetButton(1), old_second);
    EXPECT_EQ(story_test::Text(unit->GetButton(0)->Caption.Get()), u"b1");
    EXPECT_EQ(unit->GetSelectObject(), unit->GetButton(0));
    EXPECT_EQ(Result(u"F_A"), 0);
    // The old buttons are removed at this update; drawing afterwards must touch only the new ones.
    unit->Update();  // the old buttons go
    unit->DrawObject();
    EXPECT_FALSE(unit->IsMember(old_first));
    EXPECT_FALSE(unit->IsMember(old_second));

    // Enter picks "b1", the selected first button: F_B becomes 0 and the script ends, running
    // MARK(1) once.
    unit->Proc_KeyDown(qel::KeyEnter);
    EXPECT_EQ(Result(u"F_B"), 0);
    EXPECT_EQ(marks, (std::vector<int32_t>{1}));
}

TEST_F(SelectUnitTest, TheContainerClearedOrTheUnitDeletedMidChoice) {
    RunScript(kThreeOptions);
    // Clearing mid-choice removes the buttons; drawing and updating with none must still work, and
    // main can open the choice again.
    unit->Clear();  // as the story's advance does
    EXPECT_EQ(unit->GetButtonCount(), 0);
    unit->SetAlpha(0.5f);
    unit->DrawObject();
    unit->Update();

    engine->Run(u"main");
    ASSERT_EQ(unit->GetButtonCount(), 2);
    unit->Delete(unit->GetButton(0));
    EXPECT_EQ(unit->GetButtonCount(), 1);
    unit->SetAlpha(0.25f);
    // SetAlpha reaches the remaining full-alpha button's theme[7], giving 0.25.
    EXPECT_FLOAT_EQ(unit->GetButton(0)->theme[7].a, 0.25f);
    // The unit is destroyed with the choice still open.
    unit.reset();  // with the choice open
}

}  // namespace
