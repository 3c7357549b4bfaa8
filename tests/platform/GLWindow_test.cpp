/*
 * Exercises GLWindow against a live X display: failing to open without DISPLAY, opening hidden
 * windows, reading back their buffers, reopening, and looking up GL entry points. The GL calls
 * after each successful Open rely on Open leaving the new window's context current. The first test
 * has to run before any window opens; once one has, unsetting DISPLAY no longer makes Open fail.
 */
#include "engine/platform/GLWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Environment.h"
#include "engine/platform/Utf8.h"

namespace qel::platform {
namespace {

#ifndef GL_CONTEXT_PROFILE_MASK
// Fallback values for GL headers that lack the profile query, used only to check the context's
// profile below.
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_COMPATIBILITY_PROFILE_BIT 0x00000002
#endif

// Converts the UTF-16 error text to UTF-8 so a failed assertion can print why Open failed.
std::string Reason(const GLWindow& window) { return EncodeUtf8(window.ErrorText()); }

// The back buffer's pixel at (x, y) counted from the bottom left.
std::vector<std::uint8_t> ReadBackPixel(int x, int y) {
    std::vector<std::uint8_t> pixel(4);
    // Keeps the layout of the 1x1 read independent of whatever pack state earlier code left
    // behind.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The windows are hidden and never swapped before reading, so the drawing is still in the back
    // buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// First in the program: the window system stays up once a window has been opened.
TEST(GLWindow, WithoutADisplayOpenFailsWithTheReason) {
    std::optional<std::string> display = GetEnvironment("DISPLAY");
    unsetenv("DISPLAY");
    GLWindow window;
    bool opened = window.Open(u"none", 32, 32, WindowStyle{}, PixelFormatRequest{});
    // Restored right after Open so later tests can still reach the display.
    if (display) setenv("DISPLAY", display->c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(window.ErrorText().empty());
    // Display names must be listed when a DISPLAY was set; with none set, the check passes
    // regardless.
    EXPECT_TRUE(GetDisplayNames().size() >= 1 || !display);
}

TEST(GLWindow, HiddenWindowHasACompatibilityContextWithAlpha) {
    GLWindow window;
    ASSERT_TRUE(window.Open(u"窗口", 64, 48, WindowStyle{}, PixelFormatRequest{})) << Reason(window);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_NE(window.Id(), 0u);
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);

    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    EXPECT_GE(alpha_bits, 8);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, GL_CONTEXT_COMPATIBILITY_PROFILE_BIT)
        << reinterpret_cast<const char*>(glGetString(GL_VERSION));

    // Immediate mode is there, and a transparent clear stays transparent.
    glClearColor(0.0f, 1.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // An empty immediate-mode pair only has to leave glGetError at GL_NO_ERROR.
    glBegin(GL_POINTS);
    glEnd();
    // A green clear with zero alpha reads back as 0,255,0,0, so alpha is stored rather than forced
    // to 255.
    EXPECT_EQ(ReadBackPixel(10, 10), (std::vector<std::uint8_t>{0, 255, 0, 0}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    window.Close();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.Id(), 0u);
    window.Close();  // closing twice does nothing
}

TEST(GLWindow, HiddenWindowLargerThanTheScreenReadsBack) {
    GLWindow window;
    ASSERT_TRUE(window.Open(u"large", 3000, 2000, WindowStyle{}, PixelFormatRequest{})) << Reason(window);
    glViewport(0, 0, 3000, 2000);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Repaints only the top-right 10x10 square (x 2990..2999, y 1990..1999), so (2999,1999) reads
    // blue while (0,0) stays red.
    glScissor(2990, 1990, 10, 10);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(ReadBackPixel(0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(ReadBackPixel(2999, 1999), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST(GLWindow, ReopeningAndMultisampleFallBackGracefully) {
    GLWindow window;
    PixelFormatRequest request;
    request.samples = 4;
    request.depth_bits = 24;
    ASSERT_TRUE(window.Open(u"first", 32, 32, WindowStyle{}, request)) << Reason(window);
    // Samples is 0 when Open fell back from multisampling, otherwise at least 2.
    EXPECT_TRUE(window.Samples() == 0 || window.Samples() >= 2) << window.Samples();
    // A second Open replaces the first window.
    ASSERT_TRUE(window.Open(u"second", 40, 30, WindowStyle{}, PixelFormatRequest{})) << Reason(window);
    // The replacement window's request asks for no samples.
    EXPECT_EQ(window.Samples(), 0);
    EXPECT_TRUE(window.MakeCurrent());
    window.SetClientSize(50, 20);
    window.SwapBuffers();
    EXPECT_NE(GLWindow::GetProcAddress("glActiveTexture"), nullptr);
    // A null name yields null rather than a lookup.
    EXPECT_EQ(GLWindow::GetProcAddress(nullptr), nullptr);
}

}  // namespace
}  // namespace qel::platform
