// The sample game's prologue saved at its third line through the in-game menu and loaded again
// through it: the light motes of its frame animation turn again, and the page stands with its
// earlier lines, as the stage stood when it was saved. What the story shows is read from the
// window's pixels.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/sample/DrivenGameTest.h"

namespace prologue_test {
namespace {

using namespace std::chrono_literals;
using kestrin_test::kGuard;
using kestrin_test::kMenuLoad;
using kestrin_test::kMenuSave;
using kestrin_test::kSlotRowX;
using kestrin_test::kSlotRowY;
using kestrin_test::Pause;

class PrologueSaveLoadTest : public kestrin_test::DrivenGameTest {
protected:
    PrologueSaveLoadTest() : DrivenGameTest(KESTRIN_GAME_DIR, "kestrin-prologue-failure.ppm", 50ms) {}

    void SetUp() override {
        DrivenGameTest::SetUp();
        if (HasFatalFailure()) return;
        LoadQuietSettings();
        ASSERT_TRUE(avg::SaveConfig());
    }

    // The prologue's page: its columns of white text on the right of the stage, in bands of 10
    // columns (a column of text is some 30 wide), above where the end-of-page cursor bobs.
    std::vector<int> PageBands() { return driver_->CountPixelsInBands(640, 55, 740, 325, 10, 0xFFFFFF, 24); }
    // Waits for a page that stands (the same a moment later) other than the one before.
    bool WaitForPage(const std::vector<int>& before, std::vector<int>* page) {
        return WaitForNewBands([this] { return PageBands(); }, before, page);
    }

    // The light motes' warm glow left of the page (below the chapter's title), counted in cells
    // of 100 x 100 pixels: how much of it shows, and where. Empty when the window cannot be read.
    std::vector<int> Motes() {
        std::vector<unsigned long> pixels;
        int width = 0, height = 0;
        if (!driver_->ReadPixels(pixels, width, height) || width < 800 || height < 600) return {};
        std::vector<int> cells(6 * 5, 0);
        for (int y = 100; y < 600; ++y)
            for (int x = 0; x < 600; ++x) {
                const unsigned long pixel = pixels[size_t(y * width + x)];
                const int red = int(pixel >> 16 & 0xFF), blue = int(pixel & 0xFF);
                if (red > 40 && red > blue + 12) ++cells[size_t((y - 100) / 100 * 6 + x / 100)];
            }
        return cells;
    }
    // The motes turn: over a second their glow moves from cell to cell, and as much of it shows as
    // did when the game was saved (each mote is some thousands of pixels).
    bool MotesTurnAsSaved(int saved_glow) {
        const std::vector<int> first = Motes();
        bool moved = false;
        for (int i = 0; i < 10 && !moved; ++i) {
            Pause(110ms);
            const std::vector<int> now = Motes();
            if (now.empty() || first.empty()) return false;
            moved = Apart(now, first) > 0.05;
        }
        const int glow = Sum(Motes());
        return moved && glow > saved_glow * 3 / 4 && glow < saved_glow * 5 / 4;
    }
};

TEST_F(PrologueSaveLoadTest, TheThirdLineComesBackWithTheMotesAndTheLinesBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(StartTheStory());
    // The prologue's lines build up one page of columns over the turning motes.
    std::vector<int> page;
    for (int line = 0; line < 3; ++line) {
        SCOPED_TRACE(line);
        if (line > 0) driver_->Tap(XK_Return);
        const std::vector<int> before = page;
        ASSERT_TRUE(WaitForPage(before, &page)) << "the prologue's line did not come";
    }
    const int saved_glow = Sum(Motes());
    ASSERT_GT(saved_glow, 5000) << "no motes turn under the prologue";

    // Saved into the second slot and both screens left again: the page stands as it stood.
    const std::filesystem::path slot = driver_->UserFolder() / "2.save";
    OpenMenuEntry(kMenuSave);
    driver_->Click(kSlotRowX, kSlotRowY);
    ASSERT_TRUE(driver_->WaitForFileChange(slot, std::filesystem::file_time_type::min(), kGuard))
        << "the save screen wrote no slot";
    Pause(500ms);
    GoBack(2);
    ASSERT_TRUE(WaitUntil([&] { return Apart(PageBands(), page) < 0.06; })) << "the menu left another page";

    // Read on past the prologue: its last line (in a fourth column, left of the bands), then the
    // slope's morning without the motes or the page.
    driver_->Tap(XK_Return);
    Pause(1000ms);
    driver_->Tap(XK_Return);
    ASSERT_TRUE(WaitUntil([&] { return Sum(PageBands()) < 50; })) << "the story did not go on past the prologue";

    // Loaded through the menu: the three lines stand in their columns as they were saved, the
    // motes turn again, and the line waits as it did.
    OpenMenuEntry(kMenuLoad);
    driver_->Click(kSlotRowX, kSlotRowY);
    Pause(1500ms);
    EXPECT_TRUE(WaitUntil([&] { return Apart(PageBands(), page) < 0.06; }))
        << "the loaded page differs from the saved one: " << Apart(PageBands(), page);
    EXPECT_TRUE(MotesTurnAsSaved(saved_glow)) << "the loaded prologue shows no turning motes: " << Sum(Motes());
    Pause(1000ms);
    EXPECT_LT(Apart(PageBands(), page), 0.06) << "the loaded page did not wait";
    // The last line joins the page: its column comes left of the bands, and the three stay.
    driver_->Tap(XK_Return);
    Pause(1000ms);
    EXPECT_LT(Apart(PageBands(), page), 0.06) << "the last line did not join the loaded page";
    driver_->Kill();
}

}  // namespace
}  // namespace prologue_test
