// The settings screen: its layout with and without the voice archive, the values the controls
// open at and write at once, texts of the data used as formats, edited settings, and leaving the
// screen through the flow control.
#include "game/screens/ConfigForm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/FlowControl.h"
#include "engine/app/InputCodes.h"
#include "engine/gui/CheckBox.h"
#include "engine/gui/ComboBox.h"
#include "engine/gui/Label.h"
#include "engine/gui/MenuPage.h"
#include "engine/gui/TrackBar.h"
#include "game/screens/KSForm.h"
#include "screens/ScreenFixture.h"

namespace {

using namespace screen_test;
using avg::config::ConfigForm;
using story_test::Text;
using story_test::Utf16;

// Wraps the given tab-separated lines into a UTF-16 System.list archive file, which the form reads
// for its row labels and captions.
ArchiveFiles SystemList(std::u16string_view lines) { return ArchiveFiles().Add(u"System.list", Utf16(lines)); }

// Speed, Wait and AutoContinue carry printf conversions that the form fills with the row's value
// (text speed 100 gives 速度100, a wait of 0.3 s gives 等待0.30秒); Volume, Voice, SE, BGM and Alpha
// carry none and get a percentage appended, so a voice volume of 1000 reads 语音(100.0%).
const std::u16string kTexts =
    u"Volume\t音量\nVoice\t语音\nSE\t音效\nBGM\t音乐\nAlpha\t透明\nSpeed\t速度%d\nWait\t等待%.2f秒\n"
    u"AutoContinue\t自动%.1f\nContinueVoice\t继续\nRMouseExit\t右键退出\n";

class ConfigFormTest : public ScreenTest {
protected:
    // With voice set, a Voice.KAR holding one file is written and the archives are reopened, and
    // VoiceArchive must then be set; the form adds its continue-voice and auto-continue boxes only
    // when this archive is present.
    void OpenWithVoice(bool voice, std::u16string_view texts = kTexts) {
        OpenGame(SystemList(texts));
        if (voice) {
            WriteArchive("Voice.KAR", ArchiveFiles().Add(u"v.txt", {1}));
            ASSERT_TRUE(avg::OpenArchives());
            ASSERT_NE(avg::VoiceArchive, nullptr);
        }
    }
};

// The back form is 576 x 370, centred on the 800 x 600 canvas at (112, 115); bar and label
// positions are relative to it, as GetOwner shows.
TEST_F(ConfigFormTest, LayoutWithAndWithoutTheVoiceArchive) {
    for (bool voice : {false, true}) {
        SCOPED_TRACE(voice ? "with voices" : "without voices");
        OpenWithVoice(voice);
        ConfigForm form;
        avg::KSForm* back = form.back_form;
        EXPECT_EQ(back->GetWidth(), 576);
        EXPECT_EQ(back->GetHeight(), 370);
        EXPECT_EQ(back->GetLeft(), (800 - 576) / 2);
        EXPECT_EQ(back->GetTop(), (600 - 370) / 2);
        // Volume and opacity bars run 0 to 1000 from x 144; speed (1 to 100) and wait bars start
        // at 200, narrower by 56, so all six end at 566; wait positions are milliseconds, 2500
        // being 2.5 s.
        struct Row {
            ConfigForm::ValueRow row;
            float y, x, width;
            int32_t min, max;
        } rows[] = {
            {ConfigForm::RowVoice, 30, 144, 422, 0, 1000}, {ConfigForm::RowSE, 50, 144, 422, 0, 1000},
            {ConfigForm::RowBGM, 70, 144, 422, 0, 1000},   {ConfigForm::RowAlpha, 120, 144, 422, 0, 1000},
            {ConfigForm::RowSpeed, 170, 200, 366, 1, 100}, {ConfigForm::RowWait, 190, 200, 366, 300, 10000},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(r.row);
            qel::gui::TrackBar* bar = form.bars[r.row];
            EXPECT_EQ(bar->GetLeft(), r.x);
            EXPECT_EQ(bar->GetTop(), r.y);
            EXPECT_EQ(bar->GetWidth(), r.width);
            EXPECT_EQ(bar->GetHeight(), 14);
            EXPECT_EQ(bar->GetMin(), r.min);
            EXPECT_EQ(bar->GetMax(), r.max);
            EXPECT_EQ(form.value_labels[r.row]->GetLeft(), 10);
            EXPECT_EQ(form.value_labels[r.row]->GetTop(), r.y);
            EXPECT_EQ(bar->GetOwner(), back);
        }
        // Three key boxes sit side by side at y 310, each offering three entries; box 0 sets
        // space_key, box 1 enter_key and box 2 mouse_right, as the next test shows.
        const float box_x[3] = {10, 200, 390};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(form.key_boxes[i]->GetLeft(), box_x[i]);
            EXPECT_EQ(form.key_boxes[i]->GetTop(), 310);
            EXPECT_EQ(form.key_boxes[i]->GetWidth(), 174);
            EXPECT_EQ(form.key_boxes[i]->GetCount(), 3);
        }
        // Both checkboxes exist only with the voice archive, so the null checks follow the loop's
        // flag.
        EXPECT_EQ(form.continue_voice_box != nullptr, voice);
        EXPECT_EQ(form.auto_continue_box != nullptr, voice);
        if (voice) {
            EXPECT_EQ(form.continue_voice_box->GetTop(), 220);
            EXPECT_EQ(form.auto_continue_box->GetTop(), 240);
            EXPECT_EQ(form.auto_continue_box->GetLeft(), 10);
            // The wait bar's first change already formatted the caption.
            EXPECT_EQ(Text(form.auto_continue_box->Caption.Get()), u"自动0.3");
        }
    }
}

// The form reads the settings when it is built: a voice volume of 1000 opens at 100.0%, an opacity
// of 0.5 at position 500, and enter_key 2 selects entry 2 of box 1.
TEST_F(ConfigFormTest, ControlsOpenAtTheSettingsAndWriteThemAtOnce) {
    OpenWithVoice(true);
    avg::ConfigGlobals.audio.voice = 1000;
    avg::ConfigGlobals.graphics.alpha = 0.5f;
    avg::ConfigGlobals.enter_key = 2;
    ConfigForm form;
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowVoice]->Text.Get()), u"语音(100.0%)");
    EXPECT_EQ(form.bars[ConfigForm::RowAlpha]->GetPosition(), 500);
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowAlpha]->Text.Get()), u"透明(50.0%)");
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowSpeed]->Text.Get()), u"速度100");
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowWait]->Text.Get()), u"等待0.30秒");
    EXPECT_EQ(form.key_boxes[1]->GetIndex(), 2);

    // Assigning Position writes the setting at once, with no confirming step: 250 stays 250, 730
    // becomes an opacity of 0.73, and 2500 becomes a wait of 2.5 s, which also recaptions the
    // auto-continue box as 自动2.5.
    form.bars[ConfigForm::RowVoice]->Position = 250;
    form.bars[ConfigForm::RowSE]->Position = 10;
    form.bars[ConfigForm::RowBGM]->Position = 999;
    form.bars[ConfigForm::RowAlpha]->Position = 730;
    form.bars[ConfigForm::RowSpeed]->Position = 42;
    form.bars[ConfigForm::RowWait]->Position = 2500;
    form.continue_voice_box->SetChecked(true);
    form.auto_continue_box->SetChecked(true);
    // Choosing entry 2 in box 0 and entry 0 in box 2 sets space_key to 2 and mouse_right to 0,
    // while enter_key keeps the 2 set above.
    form.key_boxes[0]->OnItemClick(*form.key_boxes[0]->GetList().GetSubItems().GetItem(2));
    form.key_boxes[2]->OnItemClick(*form.key_boxes[2]->GetList().GetSubItems().GetItem(0));

    const avg::config::Settings& s = avg::ConfigGlobals;
    EXPECT_EQ(s.audio.voice, 250u);
    EXPECT_EQ(s.audio.se, 10u);
    EXPECT_EQ(s.audio.bgm, 999u);
    EXPECT_FLOAT_EQ(s.graphics.alpha, 0.73f);
    EXPECT_EQ(s.graphics.text_speed, 42u);
    EXPECT_DOUBLE_EQ(s.graphics.end_wait_time, 2.5);
    EXPECT_TRUE(s.audio.continue_voice);
    EXPECT_TRUE(s.audio.auto_continue);
    EXPECT_EQ(s.space_key, 2);
    EXPECT_EQ(s.enter_key, 2);
    EXPECT_EQ(s.mouse_right, 0);
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowVoice]->Text.Get()), u"语音(25.0%)");
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowBGM]->Text.Get()), u"音乐(99.9%)");
    EXPECT_EQ(Text(form.value_labels[ConfigForm::RowSpeed]->Text.Get()), u"速度42");
    EXPECT_EQ(Text(form.auto_continue_box->Caption.Get()), u"自动2.5");
}

// Each position is written through one form and read back by a fresh one, so only the stored
// setting carries it; opacity 251 goes through a float that need not hold 0.251 exactly, yet must
// come back as 251.
TEST_F(ConfigFormTest, PositionsSurviveReopening) {
    OpenWithVoice(false);
    struct Case {
        ConfigForm::ValueRow row;
        int32_t position;
    } cases[] = {
        {ConfigForm::RowAlpha, 251},  {ConfigForm::RowAlpha, 253},  {ConfigForm::RowAlpha, 502},
        {ConfigForm::RowAlpha, 506},  {ConfigForm::RowAlpha, 511},  {ConfigForm::RowAlpha, 1000},
        {ConfigForm::RowWait, 4007},  {ConfigForm::RowWait, 4015},  {ConfigForm::RowWait, 300},
        {ConfigForm::RowWait, 10000}, {ConfigForm::RowSpeed, 1},    {ConfigForm::RowBGM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        { ConfigForm form; form.bars[c.row]->Position = c.position; }
        ConfigForm again;
        EXPECT_EQ(again.bars[c.row]->GetPosition(), c.position);
    }
    // Every wait and opacity position comes back.
    for (int32_t p = 300; p <= 10000; ++p) {
        avg::ConfigGlobals.graphics.end_wait_time = double(p) * 0.001;
        ASSERT_EQ(ConfigForm::WaitPosition(avg::ConfigGlobals.graphics.end_wait_time), p);
    }
    for (int32_t p = 0; p <= 1000; ++p) {
        avg::ConfigGlobals.graphics.alpha = float(double(p) * 0.001);
        ASSERT_EQ(ConfigForm::OpacityPosition(double(avg::ConfigGlobals.graphics.alpha)), p);
    }
}

// Settings edited outside the form open at the nearest end of their bar: NaN gives each bar's
// minimum (opacity 0, wait 300, speed 1), overlarge values the maximum, a negative opacity or wait
// the minimum, and a volume of 1001 or a speed of 101 the maximum.
TEST_F(ConfigFormTest, EditedSettingsAreClampedIntoTheirBars) {
    OpenWithVoice(false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        float alpha;
        double wait;
        uint32_t volume, speed;
        int32_t alpha_position, wait_position, volume_position, speed_position;
    } cases[] = {
        {"not a number", float(nan), nan, 0, 0, 0, 300, 0, 1},
        {"too large", 1e30f, 1e30, 0xFFFFFFFFu, 0xFFFFFFFFu, 1000, 10000, 1000, 100},
        {"negative", -1.0f, -1.0, 1001, 101, 0, 300, 1000, 100},
        {"infinite", std::numeric_limits<float>::infinity(), -std::numeric_limits<double>::infinity(), 0, 0, 1000, 300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avg::ConfigGlobals.graphics.alpha = c.alpha;
        avg::ConfigGlobals.graphics.end_wait_time = c.wait;
        avg::ConfigGlobals.audio.voice = avg::ConfigGlobals.audio.se = avg::ConfigGlobals.audio.bgm = c.volume;
        avg::ConfigGlobals.graphics.text_speed = c.speed;
        ConfigForm form;
        EXPECT_EQ(form.bars[ConfigForm::RowAlpha]->GetPosition(), c.alpha_position);
        EXPECT_EQ(form.bars[ConfigForm::RowWait]->GetPosition(), c.wait_position);
        EXPECT_EQ(form.bars[ConfigForm::RowVoice]->GetPosition(), c.volume_position);
        EXPECT_EQ(form.bars[ConfigForm::RowBGM]->GetPosition(), c.volume_position);
        EXPECT_EQ(form.bars[ConfigForm::RowSpeed]->GetPosition(), c.speed_position);
        // The first change call wrote the position back.
        EXPECT_EQ(avg::ConfigGlobals.audio.se, uint32_t(c.volume_position));
        // The written-back wait is the clamped position in seconds, so a NaN or negative wait
        // becomes 0.3.
        EXPECT_DOUBLE_EQ(avg::ConfigGlobals.graphics.end_wait_time, c.wait_position * 0.001);
    }
}

// Texts from the data are used as formats only where a conversion of the expected kind is wanted;
// any other conversion is shown as written.
TEST_F(ConfigFormTest, DataFormatsShowStrayConversionsAndMissingTextsAreEmpty) {
    avg::ConfigGlobals.audio.voice = 1000;
    {
        SCOPED_TRACE("stray conversions");
        OpenWithVoice(true, u"Speed\t%s/%d\nWait\t%d秒\nAutoContinue\t%s!\nVoice\tV%d\n");
        ConfigForm form;
        const std::u16string speed = Text(form.value_labels[ConfigForm::RowSpeed]->Text.Get());
        const std::u16string wait = Text(form.value_labels[ConfigForm::RowWait]->Text.Get());
        const std::u16string caption = Text(form.auto_continue_box->Caption.Get());
        // Only the leading %s/ is checked; the label is printed narrowed char by char when the
        // check fails.
        EXPECT_EQ(speed.substr(0, 3), u"%s/") << std::string(speed.begin(), speed.end());
        EXPECT_EQ(wait, u"%d秒");
        EXPECT_EQ(caption, u"%s!");
        // A text used only as a value is never a format.
        EXPECT_EQ(Text(form.value_labels[ConfigForm::RowVoice]->Text.Get()), u"V%d(100.0%)");
    }
    {
        SCOPED_TRACE("missing texts");
        // With none of the expected keys present, labels and the caption are empty, the voice row
        // keeps only its percentage, and each key box still offers three entries.
        OpenWithVoice(true, u"Other\tx\n");
        ConfigForm form;
        EXPECT_EQ(Text(form.value_labels[ConfigForm::RowSpeed]->Text.Get()), u"");
        EXPECT_EQ(Text(form.value_labels[ConfigForm::RowWait]->Text.Get()), u"");
        EXPECT_EQ(Text(form.auto_continue_box->Caption.Get()), u"");
        EXPECT_EQ(Text(form.value_labels[ConfigForm::RowVoice]->Text.Get()), u"(100.0%)");
        EXPECT_EQ(form.key_boxes[0]->GetCount(), 3);
    }
}

// An entry whose text the list lacks shows its key and is chosen like the others, by the mouse
// on the opened list; it never turns into a separator.
TEST_F(ConfigFormTest, AKeyEntryWithoutItsTextStaysChoosable) {
    // Only the middle entry gains a text (隐藏); entries 0 and 2 have none and must show their keys.
    OpenWithVoice(false, kTexts + u"HideMessageBox\t隐藏\n");
    // A known default font makes item heights and list widths predictable while the scope lives.
    qel::test::CodeFont font;
    qel::test::DefaultFontScope scope{&font};
    ConfigForm form;
    form.objects.Update();
    qel::gui::ComboBox* box = form.key_boxes[0];
    const char16_t* captions[3] = {u"NextMessage", u"隐藏", u"PopupMenu"};
    for (int32_t entry : {2, 0, 1}) {
        SCOPED_TRACE(entry);
        qel::gui::MenuItem* item = *box->GetList().GetSubItems().GetItem(entry);
        EXPECT_EQ(Text(item->Caption.Get()), captions[entry]);
        // A press 20 by 8 pixels into the box opens its list; the page must then exist.
        const int x = int(box->GetAbsLeft()) + 20, y = int(box->GetAbsTop()) + 8;
        form.Proc_MouseMove(x, y, 0);
        ASSERT_TRUE(form.Proc_MouseLeftDown(x, y, 0x30));
        ASSERT_NE(box->GetList().GetPage(), nullptr);
        form.objects.Update();
        // An entry as tall as the font plus 4 is a normal item; a separator would be 5 high.
        EXPECT_EQ(item->GetHeight(), qel::test::kFontHeight + 4) << "a separator is 5 high";
        const int item_x = int(item->GetAbsLeft()) + 20, item_y = int(item->GetAbsTop()) + 5;
        form.Proc_MouseMove(item_x, item_y, 0);
        EXPECT_TRUE(form.Proc_MouseLeftDown(item_x, item_y, 0x30));
        form.objects.Update();
        EXPECT_EQ(box->GetIndex(), entry);
        EXPECT_EQ(avg::ConfigGlobals.space_key, entry);
    }
}

// Each key list drops from its box: under the box's lower edge, its left edge on the box's, as wide
// as the box; an entry too wide for the box widens the list instead of being cut, and the canvas's
// edge holds it back.
TEST_F(ConfigFormTest, AKeyListOpensUnderItsBoxAsWideAsIt) {
    // A PopupMenu text of forty M's makes entry 2 wider than a 174-wide box.
    OpenWithVoice(false, kTexts + u"PopupMenu\t" + std::u16string(40, u'M') + u"\n");
    qel::test::CodeFont font;
    qel::test::DefaultFontScope scope{&font};
    ConfigForm form;
    form.objects.Update();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        qel::gui::ComboBox* box = form.key_boxes[k];
        const qel::String wide = (*box->GetList().GetSubItems().GetItem(2))->Caption.Get();
        // An entry needs its text's width plus 32, which is the list width expected when the wide
        // text is shown.
        const float wide_width = float(font.GetStringWidth(wide.GetText(), -1)) + 32;
        ASSERT_GT(wide_width, box->GetWidth());
        for (bool with_wide : {false, true}) {
            SCOPED_TRACE(with_wide ? "an entry wider than the box" : "entries narrower than the box");
            (*box->GetList().GetSubItems().GetItem(2))->Caption = with_wide ? wide.GetText() : u"Pop";
            // The press lands 4 pixels inside the box's right edge, so the list opens from the
            // box's right part too.
            const int x = int(box->GetAbsLeft() + box->GetWidth()) - 4, y = int(box->GetAbsTop()) + 8;
            form.Proc_MouseMove(x, y, 0);
            ASSERT_TRUE(form.Proc_MouseLeftDown(x, y, 0x30));
            form.objects.Update();
            const qel::gui::MenuPage* page = box->GetList().GetPage();
            ASSERT_NE(page, nullptr);
            const float width = with_wide ? wide_width : box->GetWidth();
            // A list that would pass the canvas's right edge is moved left onto it.
            EXPECT_EQ(page->GetAbsLeft(), std::min(box->GetAbsLeft(), 800 - width));
            // The list's top sits on the box's lower edge, whether or not it was widened.
            EXPECT_EQ(page->GetAbsTop(), box->GetAbsTop() + box->GetHeight());
            EXPECT_EQ(page->GetWidth(), width);
            // Every entry takes the list's width, not just the widest one.
            for (int32_t i = 0; i < box->GetCount(); ++i)
                EXPECT_EQ((*box->GetList().GetSubItems().GetItem(i))->GetWidth(), width);
            // A press beside the list closes it.
            form.Proc_MouseMove(2, 2, 0);
            // The press at (2, 2) lies beside the list; the list's page must be gone after the
            // update.
            form.Proc_MouseLeftDown(2, 2, 0x30);
            form.objects.Update();
            EXPECT_EQ(box->GetList().GetPage(), nullptr);
        }
    }
}

// A bare flow object calls the form as an overlay, so UpdateState makes the form active and a
// later Esc must hand control back to the base; the changes made before leaving must still be in
// the settings.
TEST_F(ConfigFormTest, LeavingKeepsEveryChangeAndTheSavedFileHoldsThem) {
    OpenWithVoice(true);
    for (bool list_open : {false, true}) {
        SCOPED_TRACE(list_open ? "combo list open" : "plain");
        qel::FlowControl flow;
        auto* base = new qel::FlowObject;
        flow.SetStartObject(base);
        auto* form = new ConfigForm;
        base->next_object = form;
        base->flow_state = qel::FlowObject::fosCallOverlay;
        flow.UpdateState();
        ASSERT_EQ(flow.GetActiveObject(), form);
        flow.Update();
        form->bars[ConfigForm::RowBGM]->Position = 123;
        form->bars[ConfigForm::RowWait]->Position = 4007;
        form->auto_continue_box->SetChecked(true);
        if (list_open) {
            // Esc and the right button close an open list, and the screen stays.
            qel::gui::ComboBox* box = form->key_boxes[1];
            for (bool by_key : {true, false}) {
                SCOPED_TRACE(by_key ? "Esc" : "right button");
                const int x = int(box->GetAbsLeft() + 5), y = int(box->GetAbsTop() + 5);
                form->Proc_MouseMove(x, y, 0);
                form->Proc_MouseLeftDown(x, y, qel::msLeftDown);
                ASSERT_NE(box->GetList().GetPage(), nullptr);
                flow.Update();
                // With the list open, Esc and the right button close only the list: the form stays
                // active and its page is gone after the next update.
                EXPECT_TRUE(by_key ? form->Proc_KeyDown(qel::KeyEscape) : form->Proc_MouseRightDown(x, y, 0));
                flow.UpdateState();
                EXPECT_EQ(flow.GetActiveObject(), form);
                flow.Update();
                EXPECT_EQ(box->GetList().GetPage(), nullptr);
            }
        }
        // Esc with no list open leaves the form, and the base becomes active again.
        EXPECT_TRUE(form->Proc_KeyDown(qel::KeyEscape));
        flow.UpdateState();
        EXPECT_EQ(flow.GetActiveObject(), base);
        flow.Update();
        EXPECT_EQ(avg::ConfigGlobals.audio.bgm, 123u);
        EXPECT_TRUE(avg::ConfigGlobals.audio.auto_continue);
    }
    // Saving, resetting to default Settings and loading again proves the file alone holds the
    // changes; the reopened form turns the 4.007 s wait back into position 4007.
    ASSERT_TRUE(avg::SaveConfig());
    avg::ConfigGlobals = avg::config::Settings();
    avg::LoadConfig();
    EXPECT_EQ(avg::ConfigGlobals.audio.bgm, 123u);
    EXPECT_DOUBLE_EQ(avg::ConfigGlobals.graphics.end_wait_time, 4.007);
    EXPECT_TRUE(avg::ConfigGlobals.audio.auto_continue);
    ConfigForm reopened;
    EXPECT_EQ(reopened.bars[ConfigForm::RowWait]->GetPosition(), 4007);
}

}  // namespace
