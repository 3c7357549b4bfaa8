/*
 * Tests GameDialogBox through the MessageBoxTest fixture, whose box_, control_ (recorded game
 * states and a script VM) and speech_ (recorded speech calls, voice length and mouth seconds)
 * stand around the box. Text comes in through MES and ShowMessage and is typed out by StepTyping
 * and FinishTyping. Draw renders to a canvas, and the tests read its pixels back to check skins,
 * fades and glyph placement. SaveDialogState writes a TDFNode that LoadDialogState reads into a
 * new box, and StreamText and Join build the raw value bytes used to feed it damaged nodes. Some
 * tests change globals such as SkipMode, ConfigGlobals, the skin textures and CursorFrame.
 */
#include "game/story/GameDialogBox.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/TDFNode.h"
#include "engine/graphics/Texture2D.h"
#include "game/story/MessageSkin.h"
#include "engine/script/VexaVM.h"
#include "story/message/MessageBoxFixture.h"
#include "support/LogRecorder.h"
#include "support/SteppedClock.h"

namespace message_test {
namespace {

using Calls = std::vector<std::u16string>;

// Between BeginScriptHistory and EndScriptCollect, compiling runs only the message commands. The
// ShowMessage in never() and the two MES calls in main make three messages, while SetMessageColor
// does not run and the colour code keeps its initial space.
TEST_F(MessageBoxTest, CollectModeRunsEveryMessageCallOfTheCompileAndNothingElse) {
    box_->BeginScriptHistory(u"story");
    ASSERT_TRUE(box_->collect_mode);
    ASSERT_TRUE(Compile(u"func never() { ShowMessage(\"AB\", \"v\", \"two\"); SetMessageColor(\"MI\"); }"
                        u"func main() { MES(\"one\"); MES(\"three\"); }"));
    // GetMessageCounts fills its two out-parameters. Once EndScriptHistory drops the record, both
    // become -1.
    int32_t read = 0, total = 0;
    box_->GetMessageCounts(read, total);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(control_.states.empty());
    EXPECT_TRUE(speech_.calls.empty());
    EXPECT_EQ(box_->message_log.GetCount(), 0);
    EXPECT_EQ(box_->GetColourCode()[0], u' ') << "only the message commands run while compiling";

    // Collect mode ends here, so running main shows the first MES, pushes gsMessage and pauses the
    // VM on that line.
    box_->EndScriptCollect();
    ASSERT_TRUE(control_.vm->Run(u"main"));
    EXPECT_EQ(control_.states, std::vector<int>{avg::gsMessage});
    EXPECT_EQ(Text(box_->GetPageText()), u"one");
    ASSERT_EQ(box_->message_log.GetCount(), 1);
    EXPECT_FALSE(box_->IsMessageRead());
    box_->MarkMessageRead();
    EXPECT_TRUE(box_->IsMessageRead());
    box_->GetMessageCounts(read, total);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(total, 3);

    // The script resumes after the paused message and the next one waits again.
    ASSERT_TRUE(control_.vm->Resume(nullptr));
    EXPECT_EQ(Text(box_->GetPageText()), u"three");
    EXPECT_EQ(box_->message_log.GetCount(), 2);

    box_->EndScriptHistory();
    EXPECT_EQ(box_->message_log.GetCount(), 0);
    box_->GetMessageCounts(read, total);
    EXPECT_EQ(read, -1);
    EXPECT_EQ(total, -1);
}

// A message that was not collected while compiling cannot be marked read: MarkMessageRead logs
// exactly one line and leaves it unread.
TEST_F(MessageBoxTest, AnUnknownMessageIsNotMarkedAndIsLogged) {
    box_->BeginScriptHistory(u"story");
    box_->EndScriptCollect();
    box_->MES(u"stray");
    // The recorder starts after MES so that only the line from MarkMessageRead is counted.
    qel::test::LogRecorder log;
    box_->MarkMessageRead();
    EXPECT_FALSE(box_->IsMessageRead());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find(u"没有找到下面这句话： stray"), std::u16string::npos);
    // Without a record nothing is marked or read.
    box_->EndScriptHistory();
    box_->MarkMessageRead();
    EXPECT_FALSE(box_->IsMessageRead());
}

// The text is 200 units long, so 60 StepTyping frames at 100 characters a second reach 100.
// FinishTyping(false) returns true when it completed the page and false when the page was already
// whole, while FinishTyping(true) returns true even on a whole page.
TEST_F(MessageBoxTest, TypingAdvancesAtTheTextSpeedAndAdvancesCompleteThePageFirst) {
    box_->MES(std::u16string(200, u'a').c_str());
    EXPECT_EQ(box_->GetTypedMax(), 200);
    for (int frame = 0; frame < 60; ++frame) box_->StepTyping();
    EXPECT_NEAR(box_->GetTypedCount(), 100, 0.01) << "100 characters a second at 60 frames";
    EXPECT_FALSE(box_->IsTextComplete());
    EXPECT_TRUE(box_->FinishTyping(false));  // the first advance completes the page
    EXPECT_TRUE(box_->IsTextComplete());
    EXPECT_FALSE(box_->FinishTyping(false));  // the second goes on
    EXPECT_TRUE(box_->FinishTyping(true));
    box_->StepTyping();
    EXPECT_EQ(box_->GetTypedCount(), 200);
}

// "%K%N" keeps the page open, so the next MES appends on a new line. The typed count of 3 covers
// "ab" and the break, and the maximum of 5 is the length of "ab\ncd". A MES after a page that
// ended starts again at 0.
TEST_F(MessageBoxTest, AContinuedPageTypesOnAfterTheTextShown) {
    box_->MES(u"ab%K%N");
    box_->FinishTyping(false);
    EXPECT_FALSE(box_->IsNewPage());
    box_->MES(u"cd");  // ends the page
    EXPECT_EQ(Text(box_->GetPageText()), u"ab\ncd");
    EXPECT_EQ(box_->GetTypedCount(), 3);
    EXPECT_EQ(box_->GetTypedMax(), 5);
    EXPECT_TRUE(box_->IsNewPage());
    box_->MES(u"x");
    EXPECT_EQ(Text(box_->GetPageText()), u"x");
    EXPECT_EQ(box_->GetTypedCount(), 0);
}

// Each case expects stop voice, stop mouths and voice, then index and mouth only when the speaker
// has at least two units, keyed by the first two. With no voice length the mouth moves 0.2 s per
// unit of "hello" (5 × 0.2 = 1.0), and with a 2.5 s voice it moves for the voice. Otherwise
// mouth_seconds stays -1.
TEST_F(MessageBoxTest, ShowMessageSpeaksForTheVoiceOrTwoTenthsPerUnit) {
    struct Case {
        const char16_t* speaker;
        double voice_length;
        Calls calls;
        double seconds;
    } cases[] = {
        {u"AB", 0, {u"stop voice", u"stop mouths", u"voice v", u"index AB", u"mouth 7"}, 1.0},
        {u"ABC", 2.5, {u"stop voice", u"stop mouths", u"voice v", u"index AB", u"mouth 7"}, 2.5},
        // Only the units present count: a short code names no character.
        {u"A", 0, {u"stop voice", u"stop mouths", u"voice v"}, -1},
        {u"", 0, {u"stop voice", u"stop mouths", u"voice v"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(c.speaker).size());
        speech_.calls.clear();
        speech_.mouth_seconds = -1;
        speech_.voice_length = c.voice_length;
        box_->ShowMessage(c.speaker, u"v", u"hello");
        EXPECT_EQ(speech_.calls, c.calls);
        EXPECT_NEAR(speech_.mouth_seconds, c.seconds, 1e-9);
    }
    // The four ShowMessage calls made four log entries, and the voice log index points at the last
    // of them.
    EXPECT_EQ(box_->message_log.GetCount(), 4);
    EXPECT_EQ(box_->GetVoiceLogIndex(), 3);
    EXPECT_EQ(Text(box_->message_log.GetObject(3)->voice), u"v");

    // Voices go on across messages while ContinueVoice is set.
    avg::ConfigGlobals.audio.continue_voice = true;
    speech_.calls.clear();
    box_->MES(u"x");
    EXPECT_TRUE(speech_.calls.empty());
}

// With SkipMode on, the page is whole at once and only the two stops are called. HideWindow and
// ShowWindow set Alpha directly, with no frames of fade between.
TEST_F(MessageBoxTest, SkippingShowsPagesAtOnceWithoutVoiceOrFade) {
    avg::SkipMode = true;
    box_->ShowMessage(u"AB", u"v", u"hello");
    EXPECT_TRUE(box_->IsTextComplete());
    EXPECT_EQ(speech_.calls, (Calls{u"stop voice", u"stop mouths"}));
    box_->HideWindow();
    EXPECT_EQ(box_->Alpha, 0.0f);
    box_->ShowWindow();
    EXPECT_EQ(box_->Alpha, 1.0f);
}

// SetMessageColor keeps at most the first two units and writes 0 at index 2. An empty argument or
// nullptr leaves both units 0, unlike the space the box starts with.
TEST_F(MessageBoxTest, ColourCodesTakeTheUnitsThatArePresent) {
    struct Case {
        const char16_t* argument;
        char16_t first, second;
    } cases[] = {{u"MI", u'M', u'I'}, {u"ABC", u'A', u'B'}, {u"M", u'M', 0}, {u"", 0, 0}, {nullptr, 0, 0}};
    for (const Case& c : cases) {
        box_->SetMessageColor(c.argument);
        EXPECT_EQ(box_->GetColourCode()[0], c.first);
        EXPECT_EQ(box_->GetColourCode()[1], c.second);
        EXPECT_EQ(box_->GetColourCode()[2], 0);
    }
}

// A colour set for the next speaker changes the box when that speaker's line comes: the line that
// stands meanwhile (through a fade, a wait, the window going down) keeps its own skin, and so does
// its speaker's name box.
TEST_F(MessageBoxTest, AColourChangeTakesEffectWithTheNextLine) {
    // Each solid skin is a 4×4 RGBA texture of one colour, added to MessageSkinObjects. Normal is
    // green and MI is red.
    const auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
        auto* texture = new qel::Texture2D(pixels.data(), 4, 4, GL_RGBA, GL_RGBA8, false);
        avg::MessageSkinObjects.Add(texture);
        return texture;
    };
    avg::MessageBoxTextures[avg::MessageSkin_Normal] = solid(0, 255, 0);
    avg::MessageBoxTextures[avg::MessageSkin_MI] = solid(255, 0, 0);
    avg::NameBoxTextures[avg::MessageSkin_Normal] = solid(0, 255, 0);
    avg::NameBoxTextures[avg::MessageSkin_MI] = solid(255, 0, 0);
    // box_pixel clears the canvas, draws once, and reads a pixel just inside the text area's top
    // left. A green channel of 255 means the Normal skin; a red channel of 255 means MI.
    const auto box_pixel = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        box_->Draw();
        const qel::RectScope& area = box_->GetTextArea();
        return qel::test::ReadCanvasPixel(int(area.Left) + 2, int(area.Top) + 1);
    };
    // name_pixel does not draw, so it reads the frame left by the last box_pixel or Draw.
    const auto name_pixel = [&] {
        const qel::RectScope& area = box_->GetTextArea();
        // The name box's top line, 33 pixels above the box (a 23-pixel font).
        return qel::test::ReadCanvasPixel(int(area.Left) + 20, int(area.Top) - 32);
    };
    box_->Alpha = 1.0f;
    // The 【MI】 tag in the text does not choose the skin; only the colour code does, so this line
    // stands in Normal.
    box_->MES(u"【MI】ab");
    EXPECT_EQ(box_pixel()[1], 255) << "the narrator's skin";
    EXPECT_EQ(name_pixel()[1], 255);
    // The colour set here belongs to the next line: three more frames of the standing line stay
    // green, in the box and the name box alike.
    box_->SetMessageColor(u"MI");
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const auto pixel = box_pixel();
        EXPECT_EQ(pixel[0], 0) << "the standing line took the next speaker's skin";
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(name_pixel()[1], 255);
    }
    box_->HideWindow();
    EXPECT_EQ(box_pixel()[0], 0) << "the line going down took the next speaker's skin";
    box_->ShowWindow();
    // The ten draws let the window fade back in before the pixels are read.
    box_->MES(u"【MI】cd");
    for (int frame = 0; frame < 10; ++frame) box_->Draw();
    EXPECT_EQ(box_pixel()[0], 255) << "the new line is not in its speaker's skin";
    EXPECT_EQ(name_pixel()[0], 255);
    EXPECT_EQ(std::u16string(box_->GetPageColourCode()), u"MI");
}

// A SpeakerNames line maps a key to a shown name across a tab.
TEST_F(MessageBoxTest, HorizontalPagesLieInTheBoxWithTheSpeakersName) {
    avg::SpeakerNames.AddLine(u"MI\t美衣");
    box_->MES(u"【MI】ab%B1S c%K%P");
    const int h = 23, g = avg::MessageFont->GetLineGap();
    EXPECT_EQ(Text(box_->GetSpeakerName()), u"美衣");
    EXPECT_EQ(Text(box_->GetPageText()), u"ab c");
    EXPECT_TRUE(box_->IsNewPage());
    EXPECT_FALSE(box_->IsVertical());
    const qel::RectScope& area = box_->GetTextArea();
    // The area is 16 pixels in and 768 wide. Its height holds four lines of h = 23 and three line
    // gaps, and it ends 18 pixels above the 600-pixel bottom. The origin sits at 40 and 12 below
    // the top.
    EXPECT_EQ(area.Left, 16);
    EXPECT_EQ(area.Width, 768);
    EXPECT_EQ(area.Height, float(4 * h + 3 * g));
    EXPECT_EQ(area.Top, float(600 - (4 * h + 3 * g) - 18));
    EXPECT_EQ(box_->GetOriginX(), 40);
    EXPECT_EQ(box_->GetOriginY(), int(area.Top) + 12);
    const qel::Makeup& layout = box_->GetLayout();
    // The four rects are relative to the origin, one for each unit of "ab c", and the end marker
    // sits just right of the last one, on its row.
    ASSERT_EQ(layout.rects.GetCount(), 4);
    EXPECT_EQ(layout.rects.GetItem(1)->Left, 10);
    EXPECT_EQ(layout.end.Left, layout.rects.GetItem(3)->Left + layout.rects.GetItem(3)->Width);
    EXPECT_EQ(layout.end.Top, layout.rects.GetItem(3)->Top);

    // A key the table lacks is shown as written, and a message with no tag clears the name.
    box_->MES(u"【Nobody】x");
    EXPECT_EQ(Text(box_->GetSpeakerName()), u"Nobody") << "a key the table lacks shows as it is";
    box_->MES(u"y");
    EXPECT_TRUE(box_->GetSpeakerName().IsEmpty());
}

// "%O030" lays the page out in columns. The ellipsis becomes its vertical form, U+FE33.
TEST_F(MessageBoxTest, VerticalMessagesShareAPageOfColumns) {
    box_->MES(u"a\u2026%K%N");
    box_->MES(u"b%K%O030");
    EXPECT_EQ(Text(box_->GetPageText()), u"a\uFE33\nb");
    EXPECT_TRUE(box_->IsVertical());
    const qel::RectScope& area = box_->GetTextArea();
    // Columns start 4 × 23 from the right edge, with the area 24 pixels left of the origin x and
    // 12 above the origin y of 3 × 23.
    EXPECT_EQ(area.Left, 800 - 4 * 23 - 24);
    EXPECT_EQ(area.Top, 3 * 23 - 12);
    EXPECT_EQ(area.Height, 600 - 5 * 23);
    EXPECT_EQ(box_->GetOriginX(), 800 - 4 * 23);
    EXPECT_EQ(box_->GetOriginY(), 3 * 23);
    const qel::Makeup& layout = box_->GetLayout();
    ASSERT_EQ(layout.rects.GetCount(), 4);
    // The second glyph sits 23 below the first in its column, and the unit after the break starts
    // a new column to the left, at the top.
    EXPECT_EQ(layout.rects.GetItem(1)->Top, 23);
    EXPECT_EQ(layout.rects.GetItem(3)->Left, -34);  // the column after the break
    EXPECT_EQ(layout.rects.GetItem(3)->Top, 0);
    // A message without "%O" returns the next page to horizontal layout.
    box_->MES(u"c");
    EXPECT_EQ(Text(box_->GetPageText()), u"c");
    EXPECT_FALSE(box_->IsVertical());
}

// The box of the white glyph pixels in a canvas rectangle (right and bottom exclusive); left is
// INT_MAX when there are none.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// FindInk reads the area's RGBA and counts a pixel as ink when its red byte exceeds 128. It grows
// the bounds in canvas coordinates, keeping right and bottom one past the last ink pixel.
Ink FindInk(const qel::RectScope& area) {
    const int x0 = int(area.Left), y0 = int(area.Top), w = int(area.Width), h = int(area.Height);
    const std::vector<uint8_t> rgba = qel::test::ReadCanvasRGBA(x0, y0, w, h);
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rgba[size_t(y * w + x) * 4] > 128) {
                ink.left = std::min(ink.left, x0 + x);
                ink.top = std::min(ink.top, y0 + y);
                ink.right = std::max(ink.right, x0 + x + 1);
                ink.bottom = std::max(ink.bottom, y0 + y + 1);
            }
    return ink;
}

TEST_F(MessageBoxTest, VerticalPunctuationTakesItsVerticalPlaces) {
    // A comma in the lower left of its cell, an opening quote standing up at the left and a dash
    // lying along the line, as a horizontal font draws them; the quote's vertical form, a corner
    // standing at the right of its cell.
    glyphs_.AddGlyph(u'\uFF0C', 5, 5, 2, 2, 23, 255);
    glyphs_.AddGlyph(u'\u201C', 3, 12, 2, 18, 23, 255);
    glyphs_.AddGlyph(u'\u2014', 18, 3, 2, 10, 23, 255);
    glyphs_.AddGlyph(u'\uFE43', 4, 16, 16, 18, 23, 255);
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // The same four units (comma, opening quote, comma, dash) are laid out once horizontally,
        // ended by %P, and once in columns, by %O030.
        box_->MES(vertical ? u"\uFF0C\u201C\uFF0C\u2014%K%O030" : u"\uFF0C\u201C\uFF0C\u2014%K%P");
        box_->FinishTyping(true);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        box_->Draw();
        const qel::Makeup& layout = box_->GetLayout();
        ASSERT_EQ(layout.rects.GetCount(), 4);
        // Layout rects are relative to the origin, so cell adds the origin to put them in canvas
        // coordinates for FindInk.
        auto cell = [&](int i) {
            qel::RectScope rect = *layout.rects.GetItem(i);
            rect.Left += float(box_->GetOriginX());
            rect.Top += float(box_->GetOriginY());
            return rect;
        };
        const qel::RectScope comma_cell = cell(2), quote_cell = cell(1);
        const Ink comma = FindInk(comma_cell), quote = FindInk(quote_cell), dash = FindInk(cell(3));
        ASSERT_NE(comma.left, INT_MAX);
        ASSERT_NE(quote.left, INT_MAX);
        ASSERT_NE(dash.left, INT_MAX);
        const float mid_x = comma_cell.Left + comma_cell.Width / 2, mid_y = comma_cell.Top + comma_cell.Height / 2;
        const float quote_mid = quote_cell.Left + quote_cell.Width / 2;
        // In columns the comma moves to its cell's upper right, the quote is drawn as U+FE43 (4
        // wide, right of the middle), and the dash turns to stand taller than it is wide.
        // Horizontally each keeps the place and shape its glyph was added with.
        if (vertical) {
            EXPECT_GE(comma.left, mid_x) << "in the right half";
            EXPECT_LE(comma.bottom, mid_y) << "in the upper half";
            // The cursor below the last cell bobs up by 4 pixels at most: it never reaches the comma.
            EXPECT_LT(comma.bottom, box_->GetOriginY() + layout.end.Top - 4);
            EXPECT_GE(quote.left, quote_mid) << "the vertical form";
            EXPECT_EQ(quote.Width(), 4);
            EXPECT_LT(dash.Width(), dash.Height()) << "turned";
        } else {
            EXPECT_LT(comma.right, mid_x);
            EXPECT_GT(comma.top, mid_y);
            EXPECT_LT(quote.right, quote_mid);
            EXPECT_EQ(quote.Width(), 3);
            EXPECT_GT(dash.Width(), dash.Height());
        }
    }
}

// After HideWindow each Draw takes a tenth off Alpha, so ten draws reach 0 and further draws hold
// it there. The 20-frame bound stops the loops if Alpha never arrives.
TEST_F(MessageBoxTest, TheWindowFadesInTenDrawnFramesEachWay) {
    box_->MES(u"abc");
    box_->HideWindow();
    int frames = 0;
    while (box_->Alpha > 0 && frames < 20) {
        box_->Draw();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(box_->Alpha, 0.0f);
    box_->Draw();
    EXPECT_EQ(box_->Alpha, 0.0f);
    box_->ShowWindow();
    for (frames = 0; box_->Alpha < 1 && frames < 20; ++frames) box_->Draw();
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(box_->Alpha, 1.0f);

    // An empty page draws nothing and leaves the window where it is.
    box_->MES(u"");
    box_->HideWindow();
    box_->Draw();
    EXPECT_EQ(box_->Alpha, 1.0f);
}

// SteppedClock sets the time the box reads. The frame changes only once more than 150 ms have
// passed since the last change: 151 ms moves it from 9 to 0, 150 more leave it there, and one more
// makes it 1.
TEST_F(MessageBoxTest, TheCursorChangesFrameAfter150Milliseconds) {
    qel::test::SteppedClock clock;
    avg::GameDialogBox box(&control_, nullptr, nullptr);
    box.SetSpeech(&speech_);
    box.MES(u"a");
    box.FinishTyping(true);
    avg::CursorFrame = 9;
    box.Draw();
    EXPECT_EQ(avg::CursorFrame, 9);
    clock.AdvanceMilliseconds(151);
    box.Draw();
    EXPECT_EQ(avg::CursorFrame, 0);
    clock.AdvanceMilliseconds(150);
    box.Draw();
    EXPECT_EQ(avg::CursorFrame, 0);
    clock.AdvanceMilliseconds(1);
    box.Draw();
    EXPECT_EQ(avg::CursorFrame, 1);
    // CursorFrame is a global, so it is put back for the tests after this one.
    avg::CursorFrame = 0;
}

// StreamText writes a count as 4 little-endian bytes, then each UTF-16 unit low byte first. The
// count is given apart from the text, so a test can claim more units than follow, as with 5 for
// "ab".
std::vector<uint8_t> StreamText(std::u16string_view text, int32_t count) {
    std::vector<uint8_t> bytes = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The saved box has a colour code, a plain message, and a tagged message with a voice that waits
// at %K%P.
TEST_F(MessageBoxTest, APageAndTheLogSurviveASaveAndLoad) {
    box_->SetMessageColor(u"KA");
    box_->MES(u"first");
    box_->ShowMessage(u"AB", u"v", u"【MI】hello%K%P");
    qel::TDFNode node;
    box_->SaveDialogState(&node, true);

    control_.states.clear();
    avg::GameDialogBox loaded(&control_, nullptr, nullptr);
    loaded.SetSpeech(&speech_);
    // Loading with the wait flag restores the raw message, shows the page without tag or codes,
    // restores KA, pushes gsMessage, and rebuilds both log entries with the index on the last.
    loaded.LoadDialogState(&node, true);
    EXPECT_EQ(Text(loaded.raw_message), u"【MI】hello%K%P");
    EXPECT_EQ(Text(loaded.GetPageText()), u"hello");
    EXPECT_EQ(loaded.GetColourCode()[0], u'K');
    EXPECT_EQ(loaded.GetColourCode()[1], u'A');
    EXPECT_EQ(control_.states, std::vector<int>{avg::gsMessage});
    ASSERT_EQ(loaded.message_log.GetCount(), 2);
    EXPECT_EQ(loaded.GetMessageLogIndex(), 1);
    EXPECT_EQ(Text(loaded.message_log.GetObject(1)->voice), u"v");
    EXPECT_EQ(Text(loaded.message_log.GetObject(0)->message), u"first");

    // Loaded where no line waits (the save went on past it): the page is shown whole as it stood,
    // and the story's state is not touched.
    control_.states.clear();
    avg::GameDialogBox standing(&control_, nullptr, nullptr);
    standing.SetSpeech(&speech_);
    EXPECT_TRUE(standing.LoadDialogState(&node, false));
    EXPECT_EQ(Text(standing.GetPageText()), u"hello");
    EXPECT_TRUE(standing.shown);
    EXPECT_TRUE(standing.IsTextComplete());
    EXPECT_TRUE(control_.states.empty());

    // A hidden window stores no page.
    box_->HideWindow();
    qel::TDFNode hidden;
    box_->SaveDialogState(&hidden, false);
    const qel::TDFNode* page = hidden.FindChild(u"对话");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetValueSize(), 1);
    EXPECT_EQ(page->GetValueBytes()[0], 0);
    avg::GameDialogBox restored(&control_, nullptr, nullptr);
    restored.LoadDialogState(&hidden, true);
    EXPECT_FALSE(restored.shown);
    EXPECT_TRUE(restored.GetPageText().IsEmpty());
}

// A page built up of several messages comes back whole: its earlier lines stand as they were
// laid out and the last one types in again where it waits (or stands typed out where it does
// not), in columns or in the box as the last message lays the page out. A save without the
// earlier text (an old one) or with it damaged brings the last line back alone, as before.
TEST_F(MessageBoxTest, APageOfSeveralMessagesComesBackWithItsEarlierLines) {
    // earlier counts units before the last message: "美衣\na︳\n" is 6 and "美衣\n\n" is 4. Because
    // "hello" ends its page, the box case's next MES starts over with "b\n", while the columns
    // case runs on.
    const struct Case {
        const char* what;
        std::vector<std::u16string> messages;
        std::u16string page;
        bool vertical;
        int earlier;  // units the page held before its last message
        std::u16string next;  // the page once one more line has come
    } cases[] = {
        {"columns", {u"美衣%K%N", u"a\u2026%K%N", u"你好%K%N"}, u"美衣\na\uFE33\n你好\n", true, 6,
         u"美衣\na\uFE33\n你好\nb\n"},
        {"box", {u"美衣%K%N%N", u"hello"}, u"美衣\n\nhello", false, 4, u"b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        avg::GameDialogBox saving(&control_, nullptr, nullptr);
        saving.SetSpeech(&speech_);
        for (const std::u16string& message : c.messages) {
            saving.MES(message.c_str());
            // Every message but the last is typed out, so the saving box's typed count stands at
            // the earlier units.
            if (&message != &c.messages.back()) saving.FinishTyping(true);
        }
        ASSERT_EQ(Text(saving.GetPageText()), c.page);
        ASSERT_EQ(saving.GetTypedCount(), float(c.earlier));
        qel::TDFNode node;
        saving.SaveDialogState(&node, true);
        const qel::Makeup& laid_out = saving.GetLayout();

        for (bool wait : {true, false}) {
            SCOPED_TRACE(wait ? "waits" : "stands");
            control_.states.clear();
            avg::GameDialogBox loaded(&control_, nullptr, nullptr);
            loaded.SetSpeech(&speech_);
            EXPECT_TRUE(loaded.LoadDialogState(&node, wait));
            EXPECT_EQ(Text(loaded.GetPageText()), c.page);
            EXPECT_EQ(loaded.IsVertical(), c.vertical);
            ASSERT_EQ(loaded.GetLayout().rects.GetCount(), laid_out.rects.GetCount());
            for (int32_t i = 0; i < laid_out.rects.GetCount(); ++i) {
                EXPECT_EQ(loaded.GetLayout().rects.GetItem(i)->Left, laid_out.rects.GetItem(i)->Left) << i;
                EXPECT_EQ(loaded.GetLayout().rects.GetItem(i)->Top, laid_out.rects.GetItem(i)->Top) << i;
            }
            // A waiting load types the last line again from the earlier count and pushes
            // gsMessage. A standing load shows the page fully typed and pushes nothing.
            EXPECT_EQ(loaded.GetTypedCount(), wait ? float(c.earlier) : loaded.GetTypedMax());
            EXPECT_EQ(control_.states, wait ? std::vector<int>{avg::gsMessage} : std::vector<int>{});
            // The next message goes on with the page, or starts one, as it would have.
            loaded.MES(u"b%K%N");
            EXPECT_EQ(Text(loaded.GetPageText()), c.next);
        }

        // Without the earlier text, or with it cut short: the last line alone, as an old save.
        const qel::TDFNode* page = node.FindChild(u"对话");
        ASSERT_NE(page, nullptr);
        // This stream claims 9 units but carries 2. Stored as 对话前文 it must be refused with an
        // error, while a node with no 对话前文 at all loads silently.
        const std::vector<uint8_t> cut = StreamText(u"ab", 9);
        for (bool damaged : {false, true}) {
            qel::TDFNode old;
            old.SetData(u"对话", page->GetValueBytes(), page->GetValueSize());
            if (damaged) old.SetData(u"对话前文", cut.data(), int32_t(cut.size()));
            avg::GameDialogBox loaded(&control_, nullptr, nullptr);
            loaded.SetSpeech(&speech_);
            qel::test::LogRecorder log;
            EXPECT_TRUE(loaded.LoadDialogState(&old, true));
            EXPECT_EQ(Text(loaded.GetPageText()), c.page.substr(size_t(c.earlier)));
            EXPECT_EQ(loaded.GetTypedCount(), 0);
            EXPECT_EQ(!log.Errors().empty(), damaged);
        }
    }
}

// A 对话 value holds a flag byte, a page stream, then an optional colour stream. With no readable
// page nothing is shown, the colour code keeps its spaces, and an error is logged. A colour stream
// missing, short or cut keeps only the units present, without an error.
TEST_F(MessageBoxTest, DamagedSaveNodesShowWhatFitsAndNoMore) {
    struct Case {
        const char* what;
        std::vector<uint8_t> page;
        std::u16string shown_page;  // "-" for none
        char16_t first, second;
        bool error;
    } cases[] = {
        {"empty value", {}, u"-", u' ', u' ', true},
        {"flag only", {1}, u"-", u' ', u' ', true},
        {"count past the bytes", Join({{1}, StreamText(u"ab", 5)}), u"-", u' ', u' ', true},
        {"negative count", Join({{1}, StreamText(u"", -1)}), u"-", u' ', u' ', true},
        {"no colour code", Join({{7}, StreamText(u"ab", 2)}), u"ab", 0, 0, false},
        {"short colour code", Join({{1}, StreamText(u"ab", 2), StreamText(u"M", 1)}), u"ab", u'M', 0, false},
        {"cut colour code", Join({{1}, StreamText(u"ab", 2), StreamText(u"M", 2)}), u"ab", u'M', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qel::TDFNode node;
        node.SetData(u"对话", c.page.data(), int32_t(c.page.size()));
        avg::GameDialogBox box(&control_, nullptr, nullptr);
        box.SetSpeech(&speech_);
        qel::test::LogRecorder log;
        box.LoadDialogState(&node, true);
        EXPECT_EQ(!log.Errors().empty(), c.error);
        EXPECT_EQ(box.shown, c.shown_page != u"-");
        EXPECT_EQ(Text(box.GetPageText()), c.shown_page == u"-" ? u"" : c.shown_page);
        EXPECT_EQ(box.GetColourCode()[0], c.first);
        EXPECT_EQ(box.GetColourCode()[1], c.second);
    }

    // The log stops at the first entry that does not fit.
    struct LogCase {
        std::vector<uint8_t> bytes;
        int entries;
        bool error;
    } logs[] = {
        {Join({StreamText(u"", 2), StreamText(u"", 0), StreamText(u"hi", 2)}), 1, true},
        {Join({StreamText(u"", 0x7FFFFFFF)}), 0, true},
        {Join({StreamText(u"", 1), StreamText(u"v", 1), StreamText(u"hi", 9)}), 0, true},
        {Join({StreamText(u"", -3)}), 0, false},
        {{1, 0}, 0, false},
    };
    for (const LogCase& c : logs) {
        qel::TDFNode node;
        node.SetData(u"已读对话", c.bytes.data(), int32_t(c.bytes.size()));
        avg::GameDialogBox box(&control_, nullptr, nullptr);
        box.AddLogEntry(u"", u"old");
        qel::test::LogRecorder log;
        box.LoadDialogState(&node, true);
        EXPECT_EQ(box.message_log.GetCount(), c.entries);
        EXPECT_EQ(box.GetMessageLogIndex(), c.entries - 1);
        EXPECT_EQ(!log.Errors().empty(), c.error);
    }
}

}  // namespace
}  // namespace message_test
