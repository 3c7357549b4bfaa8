// The message log screen over a running story: the cleaning of log lines, the rows and their
// colours, the voice icon and the darkening.
#include "game/screens/HistoryUnit.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/core/PlugIn.h"
#include "engine/gui/ScrollBox.h"
#include "engine/platform/HostPath.h"
#include "Source/OpenALEE/OpenAL.h"
#include "game/screens/KSForm.h"
#include "game/story/MessageSkin.h"
#include "game/story/Voice.h"
#include "screens/StoryScreenFixture.h"
#include "story/StoryAudioFixture.h"

namespace screen_test {
namespace {

using story_test::Text;
constexpr int32_t m = qel::test::kFontHeight;  // the menu font's height

// Runs a story under the fixture. The speaker table maps the key Aya to the name Ayane, which the
// cleaning puts in place of a 【key】.
class HistoryTest : public StoryScreenTest {
protected:
    void SetUp() override {
        StoryScreenTest::SetUp();
        // A line holds the key and the name, separated by a tab.
        avg::SpeakerNames.AddLine(qel::String(u"Aya\tAyane"));
    }
    void TearDown() override {
        // The speaker table is cleared so that later tests start without the Aya entry.
        avg::SpeakerNames.Clear();
        StoryScreenTest::TearDown();
        // OpenAL is closed only by tests that opened it through OpenAudio.
        if (audio_open_) {
            qel::CloseOpenAL();
            qel::UnloadAllPlugIns();
        }
    }

    void OpenAudio() {
        // Points the plug-in folder at the build's plug-in directory before OpenAL is opened, and
        // audio_open_ then tells TearDown to close it.
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        ASSERT_TRUE(qel::InitOpenAL(nullptr, nullptr));
        audio_open_ = true;
    }

    // A left click on the story: the first finishes the typing, the second goes on.
    void Advance() {
        // Each press and release is followed by a state step, so the story sees both clicks, and
        // the Frame at the end draws the result.
        for (int i = 0; i < 2; ++i) {
            Active()->Proc_MouseLeftDown(400, 300, 1);
            Active()->Proc_MouseLeftUp(400, 300, 0);
            flow_->UpdateState();
        }
        Frame();
    }

    // The wheel over the story opens the log.
    avg::HistoryUnit* OpenHistory() {
        // A wheel turn of -120 over the story, followed by a state step, switches the active
        // object. ActiveAs yields null if the log did not open, which is why callers assert on it.
        Active()->Proc_MouseWheel(400, 300, -120);
        flow_->UpdateState();
        auto* view = ActiveAs<avg::HistoryUnit>();
        if (view != nullptr) Frame();  // lays the rows out
        return view;
    }

    template <class Row>
    static std::vector<Row*> Rows(avg::HistoryUnit& view) {
        // The box holds both text labels and voice icons, so the rows are picked out by type, kept
        // in the box's order.
        std::vector<Row*> rows;
        for (int32_t i = 0; i < view.scroll_box->GetObjects().GetCount(); ++i)
            if (auto* row = dynamic_cast<Row*>(view.scroll_box->GetObjects().GetObject(i))) rows.push_back(row);
        return rows;
    }
    static std::vector<qel::gui::RichTextLabel*> Lines(avg::HistoryUnit& view) {
        return Rows<qel::gui::RichTextLabel>(view);
    }

    bool audio_open_ = false;
};

// The ＃, ￥ and newline characters go, as do the percent codes, including those with digits. A
// leading 【key】 takes its name only when the key is known, and a 【 in mid-line is left alone. A 【
// without its 】 leaves the text as it was and logs one error.
TEST_F(HistoryTest, CleaningRemovesTheCodesAndShowsTheSpeakersName) {
    struct Case {
        const char16_t* line;
        const char16_t* cleaned;
        bool error;
    } cases[] = {
        {u"a＃b￥c\nd%k%K%p%P%n%N%t%T%H%h%lc%LC%le%LE%O030%S060%O060%FS%FE%B1S%B1E%B2S%B2E", u"abcd", false},
        // "%K" goes before "%O030" is looked for.
        {u"%O%K030end", u"end", false},
        {u"【Aya】Hello.", u"【Ayane】Hello.", false},
        {u"【A%kya】Hi%p", u"【Ayane】Hi", false},
        {u"【Kei】Unknown keys stay.", u"【Kei】Unknown keys stay.", false},
        {u"Words 【Aya】 later", u"Words 【Aya】 later", false},
        {u"【Aya says 100%d", u"【Aya says 100%d", true},
        {u"", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(story_test::Utf8(c.line));
        // The log is cleared for each case, so each case's errors are checked alone.
        log_.Clear();
        qel::String text(c.line);
        avg::CleanHistoryText(text);
        EXPECT_EQ(Text(text), c.cleaned);
        // The text is an argument of the line, never its format.
        const std::vector<std::u16string> expected =
            c.error ? std::vector<std::u16string>{u"没有找到】符号,对话内容为\"" + std::u16string(c.cleaned) + u"\""}
                    : std::vector<std::u16string>{};
        EXPECT_EQ(log_.Errors(), expected);
    }
}

// The MSG line leaves the log empty, as the 60-line test below also shows with its final MSG.
TEST_F(HistoryTest, AnEmptyLogOpensAnEmptyDarkenedScreen) {
    Start({{u"main", u"func main() { MSG(\"hello\"); }"}});
    Frame();
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Lines(*view).empty());
    EXPECT_TRUE(Rows<avg::HistoryVoiceIcon>(*view).empty());
    // Each drawing adds 0.025 of darkness, and the single Frame in OpenHistory gives exactly one
    // step.
    EXPECT_FLOAT_EQ(view->GetDarkness(), 0.025f);
    EXPECT_EQ(view->title_texture, nullptr);
    EXPECT_FALSE(view->back_form->Movable);
}

TEST_F(HistoryTest, VoicedLinesHaveAnIconAndEveryTextStartsAfterIt) {
    Start({{u"main", u"func main() { ShowMessage(\"Ay\", \"v001\", \"【Aya】Hello there\"); MES(\"The wind rose.\"); }"}});
    Frame();
    Advance();
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    std::vector<qel::gui::RichTextLabel*> lines = Lines(*view);
    std::vector<avg::HistoryVoiceIcon*> icons = Rows<avg::HistoryVoiceIcon>(*view);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(Text(icons[0]->GetVoice()), u"v001");
    EXPECT_EQ(icons[0]->GetLeft(), 0.0f);
    EXPECT_EQ(icons[0]->GetTop(), 0.0f);
    // The icon fills one font-height square at the row's origin, and every text starts after that
    // column at x = m.
    EXPECT_EQ(icons[0]->GetWidth(), float(m));
    EXPECT_EQ(icons[0]->GetHeight(), float(m));
    EXPECT_EQ(Text(lines[0]->Text.Get()), u"【Ayane】Hello there");
    EXPECT_EQ(Text(lines[1]->Text.Get()), u"The wind rose.");
    for (qel::gui::RichTextLabel* line : lines) {
        EXPECT_EQ(line->GetLeft(), float(m));
        // The box's width when the rows were made: the form's, less its 8-pixel margins.
        EXPECT_EQ(line->GetWidth(), view->back_form->GetWidth() - 16 - 32 - m);
        EXPECT_EQ(line->font, avg::MessageFont.get());
    }
    // The second line's top is m plus the first line's height cut to an integer.
    EXPECT_EQ(lines[1]->GetTop(), float(m + int32_t(lines[0]->GetHeight())));
}

// The colours are read from the drawn pixels: the name has green at 255 and red near 102, the
// words are white, and the narration is grey near 128.
TEST_F(HistoryTest, NamesAreGreenWordsWhiteAndNarrationGrey) {
    Start({{u"main", u"func main() { ShowMessage(\"Ay\", \"\", \"【Aya】Hi\"); MES(\"Rain.\"); }"}});
    Frame();
    Advance();
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    std::vector<qel::gui::RichTextLabel*> lines = Lines(*view);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Rows<avg::HistoryVoiceIcon>(*view).empty());  // an empty voice name has no icon
    ClearCanvas();
    qel::ResetRenderState();
    qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
    view->DrawObject();
    // A glyph's own pixels: the left part of the first character, the right part of the last,
    // which the neighbouring glyphs do not cover.
    const auto pixel = [](qel::gui::RichTextLabel* line, int unit, bool right_part) {
        // Samples 2 pixels inside a glyph's left or right edge, at half its height.
        const qel::RectScope& rect = *line->GetLayout().rects.GetItem(unit);
        const float x = line->GetAbsLeft() + rect.Left + (right_part ? rect.Width - 2 : 2);
        const float y = line->GetAbsTop() + rect.Top + rect.Height / 2;
        return qel::test::ReadCanvasPixel(int(x), int(y));
    };
    // 【Ayane】Hi has 9 units, so the last index is 8, the i.
    const int last = lines[0]->Text.Get().GetLength() - 1;
    const auto name = pixel(lines[0], 0, false);
    // The units are 【0 A1 y2 a3 n4 e5 】6.
    const auto bracket = pixel(lines[0], 6, true);  // "】" ends the green part
    const auto words = pixel(lines[0], last, true);
    // Unit 4 of Rain. is the full stop.
    const auto narration = pixel(lines[1], 4, true);
    EXPECT_NEAR(name[0], 102, 2);
    EXPECT_EQ(name[1], 255);
    EXPECT_NEAR(bracket[2], 102, 2);
    EXPECT_EQ(words[0], 255);
    EXPECT_EQ(words[2], 255);
    EXPECT_NEAR(narration[0], 128, 2);
    EXPECT_NEAR(narration[1], 128, 2);
}

TEST_F(HistoryTest, TheIconSpeaksItsVoiceAgain) {
    OpenAudio();
    ArchiveFiles voices;
    voices.Add(u"v001.ogg", story_test::Tone(440, 0.6));
    // The archive holds only v001.ogg, the voice that the icon names.
    WriteArchive("Voice.KAR", voices);
    Start({{u"main", u"func main() { ShowMessage(\"Ay\", \"v001\", \"【Aya】Hello\"); }"}});
    Frame();
    // The voice is stopped first, so any later playing must come from the click.
    avg::StopVoice();
    ASSERT_FALSE(story_test::IsPlaying(avg::GetVoicePlayer()));
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    std::vector<avg::HistoryVoiceIcon*> icons = Rows<avg::HistoryVoiceIcon>(*view);
    ASSERT_EQ(icons.size(), 1u);
    Click(*icons[0]);
    EXPECT_TRUE(story_test::IsPlaying(avg::GetVoicePlayer()));
    // Clicking the icon plays the voice and leaves the log as the active screen.
    EXPECT_EQ(Active(), view);
}

TEST_F(HistoryTest, ANewScriptListsOnlyItsOwnMessages) {
    Start({{u"main", u"func main() { MES(\"old line\"); EXT_CALLX(\"second\"); }"},
           {u"second", u"func main() { MES(\"new line\"); }"}});
    Frame();
    Advance();
    // Two more frames let EXT_CALLX move to the second script, which the assert confirms before
    // the log opens.
    Frames(2);
    ASSERT_EQ(Text(unit_->script_name), u"second");
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    std::vector<qel::gui::RichTextLabel*> lines = Lines(*view);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(lines[0]->Text.Get()), u"new line");
}

TEST_F(HistoryTest, TheNewestLineIsInViewAndReopeningDarkensFromTheStart) {
    std::u16string script = u"func main() {";
    // Sixty MES lines overflow the box, and the closing MSG keeps the story waiting without adding
    // a line.
    for (int i = 0; i < 60; ++i) script += u" MES(\"a line of the long story\");";
    script += u" MSG(\"wait\"); }";
    Start({{u"main", script}});
    Frame();
    for (int i = 0; i < 60; ++i) Advance();
    for (int round = 0; round < 2; ++round) {
        avg::HistoryUnit* view = OpenHistory();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Lines(*view).size(), 60u);
        EXPECT_FLOAT_EQ(view->GetDarkness(), 0.025f);
        const float bottom = Lines(*view).back()->GetBottom();
        EXPECT_GT(bottom, view->scroll_box->GetHeight());
        // The log opens scrolled to the vertical bar's maximum, which brings the newest line into
        // view.
        EXPECT_EQ(view->scroll_box->GetOffsetY(), float(view->scroll_box->vertical_bar.GetMax()));
        // The visible part reaches the last line's bottom to within one pixel.
        EXPECT_GE(view->scroll_box->GetOffsetY() + view->scroll_box->GetHeight(), bottom - 1);
        // Forty more frames make 41 drawings in all, past the 31 steps at which the darkness stops
        // at 0.7749998.
        Frames(40);
        EXPECT_FLOAT_EQ(view->GetDarkness(), 0.7749998f);
        // Escape returns to the story, and the second round checks that the darkness starts again
        // at 0.025.
        Key(qel::KeyEscape);
        EXPECT_EQ(Active(), unit_);
    }
}

// The log opens at its end, drawn as the box shows it: the newest line whole at the box's bottom,
// and the row cut by the box's top edge drawn only inside the box.
TEST_F(HistoryTest, RowsAreDrawnInsideTheBoxAndTheNewestLineIsWhole) {
    std::u16string script = u"func main() {";
    // Rows of one, two and three lines, so that one row is cut by the box's top edge.
    for (int i = 0; i < 41; ++i)
        script += u" ShowMessage(\"Ay\", \"\", \"【Aya】" + std::u16string(size_t(20 + i % 3 * 90), u'w') + u"\");";
    script += u" MSG(\"wait\"); }";
    Start({{u"main", script}});
    Frame();
    for (int i = 0; i < 41; ++i) Advance();
    avg::HistoryUnit* view = OpenHistory();
    ASSERT_NE(view, nullptr);
    const qel::gui::ScrollBox& box = *view->scroll_box;
    const std::vector<qel::gui::RichTextLabel*> lines = Lines(*view);
    ASSERT_EQ(lines.size(), 41u);
    ClearCanvas();
    qel::ResetRenderState();
    qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
    flow_->Draw();
    // The box's top and bottom edges, in canvas rows.
    const int top = int(box.GetAbsTop()), bottom = int(box.GetAbsTop() + box.GetHeight());
    // Pixels of the names' green, and of the words' white, within rows [from, to).
    const auto count = [](int from, int to, bool green) {
        int found = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < qel::test::kCanvasWidth; x += 2) {
                const auto p = qel::test::ReadCanvasPixel(x, y);
                found += green ? p[1] > 200 && p[0] < 160 && p[2] < 160 : p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return found;
    };
    // The cut row is the first row that begins above the box's top and ends below it.
    const auto cut = std::find_if(lines.begin(), lines.end(), [&](const qel::gui::RichTextLabel* line) {
        return line->GetAbsTop() < float(top) && line->GetAbsTop() + line->GetHeight() > float(top);
    });
    ASSERT_NE(cut, lines.end());
    EXPECT_EQ(count(0, top, true), 0) << "the cut row's name shows above the box";
    // The newest line, two lines of text, ends on the box's bottom edge and shows both.
    const qel::gui::RichTextLabel& newest = *lines.back();
    ASSERT_EQ(newest.GetHeight(), float(2 * m + 2));
    EXPECT_EQ(newest.GetAbsTop() + newest.GetHeight(), float(bottom));
    EXPECT_GT(count(int(newest.GetAbsTop()), int(newest.GetAbsTop()) + m, true), 0);
    EXPECT_GT(count(bottom - m, bottom, false), 0) << "the newest line's second line";
    // No white is drawn below the box's bottom edge.
    EXPECT_EQ(count(bottom, qel::test::kCanvasHeight, false), 0);
}

TEST_F(HistoryTest, TheStoryDarkensToAQuarterAfterThirtyOneSteps) {
    // A log with no parent, drawn directly, so each Draw is one darkening step.
    avg::HistoryUnit view(nullptr);
    const auto draw_over_white = [&] {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        qel::ResetRenderState();
        qel::test::UseCanvas(qel::test::kCanvasWidth, qel::test::kCanvasHeight);
        view.Draw();
    };
    draw_over_white();
    // The first drawing leaves the white untouched.
    EXPECT_EQ(qel::test::ReadCanvasPixel(400, 300)[0], 255);
    for (int i = 1; i < 30; ++i) draw_over_white();
    // Thirty steps of 0.025 summed in float stay just under 0.75.
    EXPECT_LT(view.GetDarkness(), 0.75f);
    draw_over_white();
    // The 31st step reaches 0.7749998, and the five further drawings do not raise it.
    EXPECT_FLOAT_EQ(view.GetDarkness(), 0.7749998f);
    for (int i = 0; i < 5; ++i) draw_over_white();
    EXPECT_FLOAT_EQ(view.GetDarkness(), 0.7749998f);
    // 255*(1-0.775) is about 57, at both the centre and a corner, so the darkening covers the
    // whole canvas.
    EXPECT_NEAR(qel::test::ReadCanvasPixel(400, 300)[0], 255 * (1 - 0.775), 2);
    EXPECT_NEAR(qel::test::ReadCanvasPixel(0, 599)[0], 255 * (1 - 0.775), 2);
}

}  // namespace
}  // namespace screen_test
