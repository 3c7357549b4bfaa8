#pragma once
// The OpenGL context of a test program. A test folder that says GL in kestrin_tests gets one
// hidden 800 x 600 window with a context for the whole program, opened before the first test:
// the extension loader initialised, the capability probe run, window and canvas sized, and the
// render state reset. When no window can be opened (no display), the program fails with the
// reason; it never skips.
//
// Tests derive from GLTest, which resets the render state, the canvas (800 x 600, origin top
// left) and the back buffer (transparent black) before each test.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/platform/GLWindow.h"

namespace qel::test {

constexpr int kCanvasWidth = 800;
constexpr int kCanvasHeight = 600;

// The program's window, or null when it could not be opened.
platform::GLWindow* GetTestWindow();

// Sets window and canvas to width x height, the viewport over it, and a projection of canvas
// coordinates (origin top left, y down) through the render-state cache.
void UseCanvas(int width, int height);

// The pixels of a canvas rectangle as RGBA rows, top row first, read from the back buffer (read
// before any swap: the front buffer of a virtual display reads black).
std::vector<std::uint8_t> ReadCanvasRGBA(int x, int y, int width, int height);
std::array<std::uint8_t, 4> ReadCanvasPixel(int x, int y);

// Every OpenGL error pending, in order; empty when none.
std::vector<GLenum> TakeGLErrors();

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
};

}  // namespace qel::test
