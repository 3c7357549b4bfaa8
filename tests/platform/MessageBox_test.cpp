// The program's own message box: its text drawn with the Chinese font (the window system's own
// box drew none of it), and a SIGTERM while it is up ends the wait and stays queued for the
// program. The box is shown for real under the suite's X server.
#include "engine/platform/MessageBox.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/platform/Glyphs.h"

using qel::platform::MessageText;
using qel::platform::RenderMessageText;

namespace {

const char16_t kWarning[] =
    u"您的显卡或驱动程序不支持OpenGL硬件加速，或者是您没有安装官方(显示芯片制造商或显卡制造商)所提供的新版显卡驱动程序！\n"
    u"请更新您的显卡驱动！";

// Ink in the columns [left, right) of the picture.
int Ink(const MessageText& text, int left, int right) {
    int ink = 0;
    for (int y = 0; y < text.height; ++y)
        for (int x = left; x < right && x < text.width; ++x) ink += text.levels[static_cast<size_t>(y) * text.width + x];
    return ink;
}

class ShutDownAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override { qel::platform::GetGlyphSource().Shutdown(); }
};
const ::testing::Environment* const shut_down = ::testing::AddGlobalTestEnvironment(new ShutDownAtTheEnd);

}  // namespace

TEST(MessageBox, ChineseTextIsDrawnWithInkAndWrapped) {
    MessageText text = RenderMessageText(kWarning, 560);
    ASSERT_GT(text.width, 0);
    EXPECT_LE(text.width, 560);
    // The long first line wraps: three lines at least with the second paragraph.
    EXPECT_GE(text.height, 3 * 24);
    ASSERT_EQ(text.levels.size(), static_cast<size_t>(text.width) * text.height);
    // Every 16-pixel column band of the first line holds ink: the characters are drawn, not boxes
    // left empty for want of a font.
    MessageText first = RenderMessageText(u"您的显卡或驱动程序", 560);
    ASSERT_GE(first.width, 9 * 14);
    for (int band = 0; band + 16 <= first.width; band += 16) EXPECT_GT(Ink(first, band, band + 16), 64 * 10) << band;
    for (uint8_t level : text.levels) ASSERT_LE(level, 64);
}

TEST(MessageBox, ATerminationRequestEndsTheBoxAndStaysQueued) {
    const char* previous = std::getenv("KESTRIN_NO_MESSAGE_BOX");
    std::string saved = previous != nullptr ? previous : "";
    unsetenv("KESTRIN_NO_MESSAGE_BOX");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::thread terminate([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(getpid(), SIGTERM);
    });
    const bool shown = qel::platform::ShowErrorMessageBox(u"Warning", kWarning);
    terminate.join();
    if (previous != nullptr) setenv("KESTRIN_NO_MESSAGE_BOX", saved.c_str(), 1);
    EXPECT_TRUE(shown);
    bool quit = false;
    SDL_Event event;

    // A poll ends at SDL's end-of-poll marker; the program's next one reads on.
    for (int poll = 0; poll < 3 && !quit; ++poll)
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) quit = true;
    EXPECT_TRUE(quit);
}

TEST(MessageBox, SwitchedOffItShowsNothing) {
    setenv("KESTRIN_NO_MESSAGE_BOX", "1", 1);
    EXPECT_FALSE(qel::platform::ShowErrorMessageBox(u"Warning", u"不显示"));
}
