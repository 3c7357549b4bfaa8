/*
 * Tests the save and load screens together with the save files behind them. SaveGame writes a
 * ".save" tree and a ".kpt" thumbnail of the unit's drawn scene into the user folder, and
 * LoadSaveThumbnail reads thumbnails back through a cache. The fixture builds save trees by hand,
 * draws a gradient scene whose red can be changed between saves, and uses a stepped clock and a
 * write-failure limit to produce differing and failing writes. The RecordUnit screens list one row
 * per slot, show the focused row in a hint form, ask before overwriting, and hand a loaded
 * GameUnit to the flow.
 */
#include "game/screens/RecordScreens.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/app/FlowControl.h"
#include "engine/app/InputCodes.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/KPT.h"
#include "engine/gui/FadeObject.h"
#include "engine/gui/Label.h"
#include "engine/gui/ScrollBox.h"
#include "engine/platform/ReplaceFile.h"
#include "game/screens/StartMenu.h"
#include "game/screens/StartScreenMakers.h"
#include "game/screens/VT3Select.h"
#include "game/story/BackManage.h"
#include "game/story/CharManage.h"
#include "game/story/GameData.h"
#include "game/story/GameUnit.h"
#include "game/story/SaveGame.h"
#include "game/story/SoundEffect.h"
#include "screens/ScreenFixture.h"
#include "support/KPTTrees.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace screen_test {
namespace {

using story_test::Text;

class RecordScreenTest : public ScreenTest {
protected:
    // The archive gets "main" and "ch7", which only wait, and "choice", which stops at a SELECT so
    // that a unit reaches gsSelect; the system text lines supply the overwrite question's format
    // and its two answers.
    void SetUp() override {
        ScreenTest::SetUp();
        ArchiveFiles local;
        local.Script(u"main.CPP", u"func main() { WAIT(100); }");
        local.Script(u"ch7.CPP", u"func main() { WAIT(100); }");
        local.Script(u"choice.CPP",
                     u"func main() { SELECT(\"FL_R\", 2); SELDT(\"a\", \"ON\"); SELDT(\"b\", \"ON\"); WAIT(1); }");
        local.Add(u"Date.list", story_test::Utf16(u"Monday\r\nTuesday\r\n"));
        OpenGame(local);
        avg::SystemText.AddLine(qel::String(u"IsOverRecord\tSlot %d?"));
        avg::SystemText.AddLine(qel::String(u"OverRecord\tYes"));
        avg::SystemText.AddLine(qel::String(u"NoOverRecord\tNo"));
    }
    void TearDown() override {
        // Writes are made to succeed again, and the start-screen makers installed by the Continue
        // test are removed, so that the next test starts from normal saving.
        qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
        avg::RemoveRecordScreens();
        ScreenTest::TearDown();
    }

    // A unit on the script "main", its play time started at the clock now.
    std::unique_ptr<avg::GameUnit> NewUnit() {
        auto unit = std::make_unique<avg::GameUnit>();
        unit->LoadGameScript(qel::String(u"main"));
        return unit;
    }

    // Builds a save tree by hand: an optional 32-byte time stamp of eight little-endian uint32
    // fields, an optional script name and a play time. Rows show fields 0, 1, 2, 4 and 5 as
    // "YYYY-MM-DD hh:mm"; field 3 does not appear in what they show.
    void WriteSave(const std::string& file, const char16_t* script, bool dated, int64_t play_time) {
        qel::TDFNode root;
        if (dated) {
            const uint32_t stamp[8] = {2024, 3, 9, 31, 14, 5, 0, 0};
            uint8_t bytes[32];
            for (int i = 0; i < 8; ++i)
                for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = uint8_t(stamp[i] >> (8 * b));
            root.SetData(avg::kSaveTimeNode, bytes, 32);
        }
        // A null script leaves the node out, so the file has no script at all.
        if (script != nullptr) root.SetString(avg::kScriptNode, qel::String(script));
        root.SetInt64(avg::kPlayTimeNode, play_time);
        ASSERT_TRUE(root.SaveToFile(UserFile(file).c_str()));
    }

    // The scroll box holds more than rows, so only RecordButtons are kept, and indexes into the
    // result count rows alone.
    static std::vector<avg::RecordButton*> Rows(avg::RecordUnit& screen) {
        std::vector<avg::RecordButton*> rows;
        for (int32_t i = 0; i < screen.scroll_box->GetObjects().GetCount(); ++i)
            if (auto* row = dynamic_cast<avg::RecordButton*>(screen.scroll_box->GetObjects().GetObject(i)))
                rows.push_back(row);
        return rows;
    }
    static avg::RecordButton* Row(avg::RecordUnit& screen, int index) {
        std::vector<avg::RecordButton*> rows = Rows(screen);
        // An index past the last row gives nullptr rather than failing.
        return index < int(rows.size()) ? rows[size_t(index)] : nullptr;
    }

    // Stepped clock advanced between saves of the same unit, so that a later save differs from an
    // earlier one in time.
    qel::test::SteppedClock clock_;

    // A gradient over the unit's stage, so that its scene holds more than one colour.
    class Painter : public qel::VisualObject {
    public:
        // Red is constant, green grows across and blue grows down, so a thumbnail's top-left pixel
        // carries only `red`: about 255 when red is 1 and about 0 when it is 0.
        void Draw() override {
            qel::UnbindAllTextures();
            qel::DisableBlend();
            qel::DisableDepthTest();
            qel::UnuseProgram();
            // Whatever the stage left bound, the gradient is drawn untextured.
            glDisable(GL_TEXTURE_2D);
            const float w = float(qel::GetCanvasWidth());
            const float h = float(qel::GetCanvasHeight());
            glBegin(GL_QUADS);
            glColor4f(red, 0, 0, 1);
            glVertex2f(0, 0);
            glColor4f(red, 1, 0, 1);
            glVertex2f(w, 0);
            glColor4f(red, 1, 1, 1);
            glVertex2f(w, h);
            glColor4f(red, 0, 1, 1);
            glVertex2f(0, h);
            glEnd();
        }
        float red = 1.0f;
    };
    // Puts the painter on top and runs one update and draw, so that the unit has a drawn scene
    // before any save.
    static Painter* Paint(avg::GameUnit& unit) {
        auto* painter = new Painter;
        unit.objects.Add(painter);
        unit.objects.MoveToTop(painter);
        // As in the game, the stage has been updated and drawn in earlier frames.
        unit.objects.Update();
        unit.DrawObject();
        return painter;
    }

    // Draws the picture at the canvas's top-left, alone.
    static void DrawBack(qel::KPT& picture) {
        ClearCanvas();
        qel::ResetRenderState();
        qel::test::UseCanvas(qel::GetCanvasWidth(), qel::GetCanvasHeight());
        picture.Draw(0, 0, 1, 1);
    }

    // The thumbnail's size and the red of its top-left pixel, drawn back onto the canvas.
    std::array<int, 3> ReadThumbnail(const std::string& file) {
        qel::KPT picture;
        // A failed load returns width 0 and red -1, which no real thumbnail can give.
        if (!picture.Load(UserFile(file).c_str(), 0, false)) return {0, 0, -1};
        DrawBack(picture);
        return {picture.GetWidth(), picture.GetHeight(), qel::test::ReadCanvasPixel(2, 2)[0]};
    }
};

// The thumbnail is 256 wide and keeps the canvas's aspect: 600 * 256 / 800 = 192, and 600 * 256 /
// 1024 = 150.
TEST_F(RecordScreenTest, ThumbnailsAreTheScene256PixelsWide) {
    struct Case {
        int width, height, thumb_height;
    };
    for (const Case& c : {Case{800, 600, 192}, Case{1024, 600, 150}}) {
        SCOPED_TRACE(c.width);
        qel::test::UseCanvas(c.width, c.height);
        auto unit = NewUnit();
        Painter* painter = Paint(*unit);
        Sounds().clear();
        ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"1"), true, true));
        // A successful save plays SystemSoundSaved exactly once.
        EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundSaved});
        const auto first = ReadThumbnail("1.kpt");
        EXPECT_EQ(first[0], 256);
        EXPECT_EQ(first[1], c.thumb_height);
        EXPECT_GT(first[2], 200);
        // A second save replaces both files.
        const Bytes old_tree = ReadUserFile("1.save");
        clock_.AdvanceMilliseconds(1500);
        painter->red = 0.0f;
        ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"1"), true, true));
        // With red now 0 the thumbnail's pixel falls below 50, showing that the picture was
        // replaced, and the changed tree shows the same for the save file.
        EXPECT_LT(ReadThumbnail("1.kpt")[2], 50);
        EXPECT_NE(ReadUserFile("1.save"), old_tree);
    }
}

// A thumbnail is read no larger than the game writes them, before its pixels are unpacked: a few
// hundred bytes that claim a huge layer of packed pixels, or a picture of several thumbnails'
// size, stay off the screen (an info line says which), and the screens go on.
TEST_F(RecordScreenTest, ThumbnailsLargerThanTheGameWritesAreRefused) {
    auto unit = NewUnit();
    Paint(*unit);
    ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"1"), true, false));
    // A genuine thumbnail within the size the game writes loads through the cache before the
    // refused cases are tried.
    avg::ThumbnailCache cache(4);
    ASSERT_NE(avg::LoadSaveThumbnail(u"1", cache).Get(), nullptr);

    qel::test::KPTLayerRecipe bomb;
    // A huge declared size with only 700 packed bytes: the size check must refuse it before
    // anything is unpacked.
    bomb.width = 8192, bomb.height = 16384, bomb.color_type = 3;
    bomb.pixels.assign(700, 0x5A);
    qel::test::KPTLayerRecipe wide = bomb;
    // One pixel wider than the game writes, with all 257 * 192 * 3 raw bytes present.
    wide.width = 257, wide.height = 192;
    wide.pixels.assign(size_t(257) * 192 * 3, 0x40);
    qel::test::KPTLayerRecipe part = wide;
    // Each layer is a full 256 by 192 thumbnail, but two of them together hold more pixels than
    // one thumbnail.
    part.width = 256;
    part.pixels.resize(size_t(256) * 192 * 3);
    struct Case {
        const char* what;
        std::vector<qel::test::KPTLayerRecipe> layers;
        const char16_t* method;
    } cases[] = {
        {"8192 x 16384 of packed bytes", {bomb}, u"Bzip2"},
        {"257 pixels wide", {wide}, u""},
        {"two thumbnails", {part, part}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto tree = qel::test::MakeKPTTree(c.layers[0].width, c.layers[0].height, c.layers);
        // The case's method is written into the first layer's node: "Bzip2" for the packed case
        // and empty for the raw ones.
        tree->FindChild(qel::String(u"第0层"))->SetString(u"压缩算法", qel::String(c.method));
        ASSERT_TRUE(tree->SaveToFile(UserFile("2.kpt").c_str()));
        WriteSave("2.save", u"main", true, 0);
        qel::test::LogRecorder log;
        // Each refusal returns no picture and logs an info line holding the searched-for text,
        // with no error lines.
        EXPECT_EQ(avg::LoadSaveThumbnail(u"2", cache).Get(), nullptr);
        const std::vector<std::u16string> lines = log.Texts(qel::test::LogRecorder::Kind::Info);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const std::u16string& line) { return line.find(u"过大") != line.npos; }));
        EXPECT_TRUE(log.Errors().empty());
    }
}

TEST_F(RecordScreenTest, FailedWritesKeepTheOldFilesOrDropTheOldThumbnail) {
    auto unit = NewUnit();
    Paint(*unit);
    ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"2"), true, true));
    const Bytes tree = ReadUserFile("2.save");
    const Bytes thumbnail = ReadUserFile("2.kpt");
    // The thumbnail is larger than the tree by more than 64 bytes, so a write limit can be chosen
    // that lets the tree through but not the picture.
    ASSERT_GT(thumbnail.size(), tree.size() + 64);

    // With a limit of 16 bytes both writes fail; the save returns false, plays the failure sound,
    // and leaves both old files byte for byte.
    qel::platform::SetReplacingWriteFailure(16);
    Sounds().clear();
    EXPECT_FALSE(avg::SaveGame(*unit, qel::String(u"2"), true, true));
    EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundLoadFailed});
    EXPECT_EQ(ReadUserFile("2.save"), tree);
    EXPECT_EQ(ReadUserFile("2.kpt"), thumbnail);

    // The tree fits, the picture does not: the old picture goes with the old game.
    qel::platform::SetReplacingWriteFailure(tree.size() + 32);
    EXPECT_TRUE(avg::SaveGame(*unit, qel::String(u"2"), true, true));
    // The save still counts as a success, and the old thumbnail is deleted rather than kept beside
    // the new tree.
    EXPECT_FALSE(HasUserFile("2.kpt"));
}

TEST_F(RecordScreenTest, RowsShowTheSlotTitleAndDate) {
    WriteSave("7.save", u"ch7", true, 0);
    WriteSave("8.save", u"main", false, 0);
    // Saved in called scripts: one called from "main" and one from "ch7", inside a call from "main".
    for (const auto& [file, callers] : {std::pair<std::string, std::vector<const char16_t*>>{"10.save", {u"main"}},
                                        {"11.save", {u"main", u"ch7"}}}) {
        WriteSave(file, u"sub", true, 0);
        qel::TDFNode root;
        ASSERT_TRUE(root.LoadFromFile(UserFile(file).c_str()));
        // SetInt32 returns the stack node, and its children "0", "1", ... each hold one caller's
        // script.
        qel::TDFNode* stack = root.SetInt32(avg::kScriptStackNode, int32_t(callers.size()));
        for (size_t i = 0; i < callers.size(); ++i) {
            qel::String position;
            position.Format(u"%d", int(i));
            stack->AddChild(position)->SetString(avg::kCallerScriptNode, qel::String(callers[i]));
        }
        ASSERT_TRUE(root.SaveToFile(UserFile(file).c_str()));
    }
    // Ties the script "main" to a route and a chapter title.
    avg::data::SetChapter(u"Route", u"Chapter Eight", u"main");
    // Slots 7 to 100 give 94 rows.
    avg::LoadRecordUnit screen(7, 100);
    ASSERT_EQ(Rows(screen).size(), 94u);
    struct Case {
        int index;
        const char16_t* title;
        const char16_t* date;
        float alpha;
        const char16_t* route;
    };
    // "ch7" has no chapter and shows its script name; "main" shows the chapter and route, and its
    // undated file shows the fixed no-time text; slot 9 has no file and is dimmed to 0.25; slots
    // 10 and 11 take their chapter from the outermost caller "main"; slot 100 is numbered with
    // three digits.
    for (const Case& c : {Case{0, u"07.ch7", u"2024-03-09 14:05", 1.0f, u""},
                          Case{1, u"08.Chapter Eight", u"无时间记录", 1.0f, u"Route"},
                          Case{2, u"09.No Data", u"", 0.25f, u""},
                          Case{3, u"10.Chapter Eight", u"2024-03-09 14:05", 1.0f, u"Route"},
                          Case{4, u"11.Chapter Eight", u"2024-03-09 14:05", 1.0f, u"Route"},
                          Case{93, u"100.No Data", u"", 0.25f, u""}}) {
        SCOPED_TRACE(c.index);
        avg::RecordButton* row = Row(screen, c.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(row->GetLeftText()), c.title);
        EXPECT_EQ(Text(row->GetRightText()), c.date);
        EXPECT_EQ(row->Alpha, c.alpha);
        EXPECT_EQ(Text(row->route_name), c.route);
    }
}

TEST_F(RecordScreenTest, TheHintFormShowsTheFocusedRow) {
    // 25 hours and 61 seconds is shown as 1:1:1 because hours wrap at a day.
    WriteSave("1.save", u"main", true, 25LL * 3600 * 1000 + 61000);
    avg::LoadRecordUnit screen(1, 2);
    struct Case {
        int index;
        const char16_t* number;
        const char16_t* date;
        const char16_t* play_time;
    };
    // Row index 1 is the empty slot 2, with a bare date label and 0:0:0; route and chapter stay
    // empty for both rows, since no chapter is set here.
    for (const Case& c : {Case{1, u"No.2", u"Save Date: ", u"Play Time: 0:0:0"},
                          Case{0, u"No.1", u"Save Date: 2024-03-09 14:05", u"Play Time: 1:1:1"}}) {
        SCOPED_TRACE(c.index);
        Sounds().clear();
        Row(screen, c.index)->SetFocus(true);
        // Focusing a row plays the hover sound first.
        EXPECT_EQ(Sounds().front(), avg::SystemSoundHover);
        EXPECT_EQ(Text(screen.number_label->Text.Get()), c.number);
        EXPECT_EQ(Text(screen.route_label->Text.Get()), u"");
        EXPECT_EQ(Text(screen.chapter_label->Text.Get()), u"");
        EXPECT_EQ(Text(screen.date_label->Text.Get()), c.date);
        EXPECT_EQ(Text(screen.play_time_label->Text.Get()), c.play_time);
    }
    EXPECT_EQ(screen.current_thumbnail.Get(), nullptr);  // no picture beside the save
}

TEST_F(RecordScreenTest, PlayTimesWrapAtADayForAnyLength) {
    struct Case {
        int64_t milliseconds;
        const char16_t* text;
    };
    // 2^31 + 1000 ms is 2147484 s, which is 596 h 31 min 24 s, and 596 mod 24 = 20, giving
    // "20:31:24" with no 32-bit wrap; a million days plus 59 s gives "0:0:59", and a negative time
    // gives zero.
    for (const Case& c : {Case{0, u"0:0:0"}, Case{25LL * 3600 * 1000, u"1:0:0"}, Case{-5, u"0:0:0"},
                          Case{(1LL << 31) + 1000, u"20:31:24"}, Case{(24LL * 3600 * 1000) * 1000000 + 59000, u"0:0:59"}})
        EXPECT_EQ(Text(avg::MakePlayTimeText(c.milliseconds)), c.text) << c.milliseconds;
}

TEST_F(RecordScreenTest, TheOverwriteQuestionIsADataFormat) {
    struct Case {
        const char16_t* line;
        const char16_t* question;
    };
    // "%d" is filled with the slot number, "%s" is left as it is, and a missing line gives an
    // empty question.
    for (const Case& c : {Case{u"IsOverRecord\tSlot %d?", u"Slot 3?"}, Case{u"IsOverRecord\tSlot %s?", u"Slot %s?"},
                          Case{nullptr, u""}}) {
        avg::SystemText.Clear();
        if (c.line != nullptr) avg::SystemText.AddLine(qel::String(c.line));
        EXPECT_EQ(Text(avg::SaveRecordUnit::OverwriteQuestion(3)), c.question);
    }
}

TEST_F(RecordScreenTest, SavingAsksOnlyOverAUsedSlot) {
    auto unit = NewUnit();
    Painter* painter = Paint(*unit);
    avg::SaveRecordUnit screen(unit.get(), 1, 3);
    // An empty slot saves at once and its row comes to life.
    Sounds().clear();
    screen.SelectRecord(Row(screen, 0), 1);
    EXPECT_EQ(screen.next_object, nullptr);
    EXPECT_TRUE(HasUserFile("1.save"));
    EXPECT_TRUE(HasUserFile("1.kpt"));
    EXPECT_EQ(Sounds(), std::vector<int32_t>{avg::SystemSoundSaved});
    EXPECT_EQ(Row(screen, 0)->Alpha, 1.0f);
    EXPECT_EQ(Text(Row(screen, 0)->GetLeftText()), u"01.main");
    ASSERT_NE(screen.current_thumbnail.Get(), nullptr);
    DrawBack(*screen.current_thumbnail.Get());
    EXPECT_GT(qel::test::ReadCanvasPixel(2, 2)[0], 200);

    // A used one asks; no leaves it as it was.
    const Bytes saved = ReadUserFile("1.save");
    // Advancing the clock makes any rewrite of slot 1 differ from the first save.
    clock_.AdvanceMilliseconds(2000);
    screen.SelectRecord(Row(screen, 0), 1);
    auto* question = dynamic_cast<avg::VT3Select*>(screen.next_object);
    ASSERT_NE(question, nullptr);
    // A used slot opens a VT3Select as an overlay call, and answering no leaves the file
    // unchanged.
    EXPECT_EQ(screen.flow_state, qel::FlowObject::fosCallOverlay);
    question->NoClicked(nullptr);
    EXPECT_EQ(ReadUserFile("1.save"), saved);
    // Yes saves again, and the focused row's picture is read anew from the new file.
    painter->red = 0.0f;
    // SaveToSlot(true) is the yes path: the focused row's thumbnail is reloaded from the new file,
    // so its red drops below 50.
    screen.SaveToSlot(true);
    EXPECT_NE(ReadUserFile("1.save"), saved);
    qel::KPT* picture = screen.current_thumbnail.Get();
    ASSERT_NE(picture, nullptr);
    DrawBack(*picture);
    EXPECT_LT(qel::test::ReadCanvasPixel(2, 2)[0], 50);
}

// Two choices in one input poll: the first asks, the second does nothing, and yes writes the
// slot that was asked about. A question closed without an answer frees the rows again.
TEST_F(RecordScreenTest, WhileTheOverwriteQuestionIsOpenFurtherChoicesDoNothing) {
    auto unit = NewUnit();
    Paint(*unit);
    ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"1"), false, false));
    const Bytes old_save = ReadUserFile("1.save");
    clock_.AdvanceMilliseconds(61000);
    qel::FlowControl flow;
    auto* screen = new avg::SaveRecordUnit(unit.get(), 1, 3);
    flow.SetStartObject(screen);
    // Only the first choice asks; the next two are ignored while that question is pending, so
    // neither slot 2 nor slot 3 is written.
    screen->SelectRecord(Row(*screen, 0), 1);
    screen->SelectRecord(Row(*screen, 1), 2);
    screen->SelectRecord(Row(*screen, 2), 3);
    EXPECT_FALSE(HasUserFile("2.save"));
    EXPECT_FALSE(HasUserFile("3.save"));
    flow.UpdateState();
    auto* question = dynamic_cast<avg::VT3Select*>(flow.GetActiveObject());
    ASSERT_NE(question, nullptr);
    // The question stays tied to slot 1, and yes writes only that slot.
    EXPECT_EQ(screen->chosen_slot, 1);
    question->YesClicked(nullptr);
    flow.UpdateState();
    ASSERT_EQ(flow.GetActiveObject(), screen);
    EXPECT_NE(ReadUserFile("1.save"), old_save);
    EXPECT_FALSE(HasUserFile("2.save"));
    EXPECT_FALSE(HasUserFile("3.save"));

    // Esc closes the question unanswered: slot 1 stays, and the next choice saves at once.
    const Bytes saved = ReadUserFile("1.save");
    screen->SelectRecord(Row(*screen, 0), 1);
    flow.UpdateState();
    ASSERT_NE(dynamic_cast<avg::VT3Select*>(flow.GetActiveObject()), nullptr);
    // Esc closes the question with no answer, which frees the rows: the next choice, on empty slot
    // 2, saves at once.
    flow.GetActiveObject()->Proc_KeyDown(qel::KeyEscape);
    flow.UpdateState();
    ASSERT_EQ(flow.GetActiveObject(), screen);
    EXPECT_EQ(ReadUserFile("1.save"), saved);
    screen->SelectRecord(Row(*screen, 1), 2);
    EXPECT_TRUE(HasUserFile("2.save"));
}

// A save that cannot be written leaves the slot's row showing what its file holds: the old game,
// or no data.
TEST_F(RecordScreenTest, AFailedSaveShowsWhatTheSlotHolds) {
    WriteSave("2.save", u"ch7", true, 61000);
    avg::data::SetChapter(u"Route", u"Chapter Seven", u"ch7");
    auto unit = NewUnit();
    Paint(*unit);
    avg::SaveRecordUnit screen(unit.get(), 1, 2);
    struct Case {
        int32_t slot;
        const char16_t* title;
        const char16_t* date;
        float alpha;
        const char16_t* route;
        int64_t play_time;
    };
    // A limit of 0 fails every write: an empty slot stays "No Data", and a used slot shows its old
    // file's chapter, route, date and play time.
    for (const Case& c : {Case{1, u"01.No Data", u"", 0.25f, u"", 0},
                          Case{2, u"02.Chapter Seven", u"2024-03-09 14:05", 1.0f, u"Route", 61000}}) {
        SCOPED_TRACE(c.slot);
        const Bytes before = ReadUserFile(std::to_string(c.slot) + ".save");
        qel::platform::SetReplacingWriteFailure(0);
        // The chosen slot and button are set directly, so SaveToSlot runs without going through
        // SelectRecord's question.
        screen.chosen_slot = c.slot;
        screen.chosen_button = Row(screen, c.slot - 1);
        screen.SaveToSlot(true);
        qel::platform::SetReplacingWriteFailure(qel::platform::kNoWriteFailure);
        EXPECT_EQ(ReadUserFile(std::to_string(c.slot) + ".save"), before);
        avg::RecordButton* row = Row(screen, c.slot - 1);
        EXPECT_EQ(Text(row->GetLeftText()), c.title);
        EXPECT_EQ(Text(row->GetRightText()), c.date);
        EXPECT_EQ(row->Alpha, c.alpha);
        EXPECT_EQ(Text(row->route_name), c.route);
        EXPECT_EQ(row->play_time, c.play_time);
        EXPECT_EQ(Text(screen.date_label->Text.Get()), std::u16string(u"Save Date: ") + c.date);
    }
}

TEST_F(RecordScreenTest, LoadingReplacesTheFlowOrStays) {
    WriteSave("1.save", u"main", true, 5000);
    {
        // The calendar comes back; the date is shown only as it stood at the save (here on the
        // stage in slot 4, on none in slot 1).
        qel::TDFNode root;
        // Slot 1's file gets a date index but no captions; the copy saved as slot 4 also gets a
        // caption showing "Tuesday".
        ASSERT_TRUE(root.LoadFromFile(UserFile("1.save").c_str()));
        root.SetInt32(avg::kDateIndexNode, 1);
        ASSERT_TRUE(root.SaveToFile(UserFile("1.save").c_str()));
        qel::TDFNode* date = root.AddChild(qel::String(avg::kCaptionsNode))->AddChild(qel::String(u"0"));
        date->SetString(u"Text", qel::String(u"Tuesday"));
        date->SetFloat(u"X", 16);
        date->SetFloat(u"Y", 48);
        date->SetFloat(u"Alpha", 1.5f);
        ASSERT_TRUE(root.SaveToFile(UserFile("4.save").c_str()));
    }
    WriteSave("2.save", u"nowhere", true, 0);
    avg::LoadRecordUnit screen(1, 3);
    struct Case {
        int index;
        std::vector<int32_t> sounds;
    };
    // A missing slot 3 and a file whose script "nowhere" cannot be loaded both play the failure
    // sound, leave next_object null and keep the flow state at fosNone.
    for (const Case& c : {Case{2, {avg::SystemSoundLoadFailed}}, Case{1, {avg::SystemSoundLoadFailed}}}) {
        SCOPED_TRACE(c.index);
        Sounds().clear();
        screen.SelectRecord(Row(screen, c.index), c.index + 1);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(screen.next_object, nullptr);
        EXPECT_EQ(screen.flow_state, qel::FlowObject::fosNone);
    }
    screen.SelectRecord(Row(screen, 0), 1);
    auto* unit = dynamic_cast<avg::GameUnit*>(screen.next_object);
    ASSERT_NE(unit, nullptr);
    // A good save hands a new GameUnit to the flow with fosClearReplace, restoring its play time
    // and date index.
    EXPECT_EQ(screen.flow_state, qel::FlowObject::fosClearReplace);
    EXPECT_EQ(unit->play_time, 5000);
    EXPECT_EQ(unit->date_index, 1);
    const auto dates = [](avg::GameUnit* loaded) {
        int count = 0;
        for (int32_t i = 0; i < loaded->objects.GetObjects().GetCount(); ++i)
            if (auto* label = dynamic_cast<qel::gui::Label*>(loaded->objects.GetObjects().GetObject(i)))
                count += Text(label->Text.Get()) == u"Tuesday";
        return count;
    };
    // Slot 1 had no caption, so no date label is recreated, while slot 4's caption recreates
    // exactly one "Tuesday" label.
    EXPECT_EQ(dates(unit), 0);
    // The test owns and deletes each loaded unit itself, then clears next_object so that the
    // screen no longer points to it.
    delete unit;
    screen.next_object = nullptr;
    avg::LoadRecordUnit again(4, 4);
    again.SelectRecord(Row(again, 0), 4);
    unit = dynamic_cast<avg::GameUnit*>(again.next_object);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(dates(unit), 1);
    delete unit;
    again.next_object = nullptr;
}

TEST_F(RecordScreenTest, AReopenedChoiceWritesTheQuickSaveOnceWithTheLoadedPlayTime) {
    auto unit = std::make_unique<avg::GameUnit>();
    unit->LoadGameScript(qel::String(u"choice"));
    // Four updates of 16 ms bring the "choice" script to its selection.
    for (int i = 0; i < 4; ++i) {
        clock_.AdvanceMilliseconds(16);
        unit->Update();
    }
    ASSERT_EQ(unit->state, avg::gsSelect);
    ASSERT_TRUE(avg::SaveGame(*unit, qel::String(u"3"), false, false));
    {
        qel::TDFNode root;
        ASSERT_TRUE(root.LoadFromFile(UserFile("3.save").c_str()));
        // The play time is patched after saving, so that it can only reach the quick save through
        // the load.
        root.SetInt64(avg::kPlayTimeNode, 123456);
        ASSERT_TRUE(root.SaveToFile(UserFile("3.save").c_str()));
    }
    std::filesystem::remove(UserFolder() / "LastGame.save");
    qel::test::LogRecorder log;
    avg::GameUnit loaded;
    ASSERT_TRUE(avg::LoadGame(loaded, qel::String(u"3")));
    EXPECT_EQ(loaded.state, avg::gsSelect);
    int writes = 0;
    for (const std::u16string& line : log.Infos())
        writes += line.rfind(u"保存存档到<", 0) == 0 && line.find(u"LastGame>") != std::u16string::npos;
    EXPECT_EQ(writes, 1);
    qel::TDFNode quick;
    ASSERT_TRUE(quick.LoadFromFile(UserFile("LastGame.save").c_str()));
    int64_t played = 0;
    ASSERT_TRUE(quick.GetInt64(avg::kPlayTimeNode, played));
    EXPECT_EQ(played, 123456);
}

TEST_F(RecordScreenTest, ContinueStaysOnTheTitleWhenTheQuickSaveCannotRun) {
    // Installs the start-screen makers that the Continue action uses; TearDown removes them.
    avg::InstallRecordScreens();
    WriteSave("LastGame.save", u"nowhere", true, 0);
    ASSERT_TRUE(avg::StartScreens.last_game_exists());
    avg::StartMenu menu;
    Sounds().clear();
    // A quick save whose script cannot be loaded leaves the menu on the title, with the failure
    // sound as the last one played.
    menu.OnContinue(nullptr);
    EXPECT_EQ(menu.next_object, nullptr);
    EXPECT_EQ(Sounds().back(), avg::SystemSoundLoadFailed);

    WriteSave("LastGame.save", u"main", true, 0);
    menu.OnContinue(nullptr);
    EXPECT_NE(dynamic_cast<avg::GameUnit*>(menu.next_object), nullptr);
    // A loadable quick save replaces the menu with a GameUnit using fosReplace.
    EXPECT_EQ(menu.flow_state, qel::FlowObject::fosReplace);
}

}  // namespace
}  // namespace screen_test

