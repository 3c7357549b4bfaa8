/*
 * Opens the program's one OpenGL window from a GoogleTest global environment before any test runs.
 * It also gives tests helpers to size the canvas, read pixels back and drain errors. A failed open
 * leaves the window null, adds one non-fatal failure and keeps the reason, which GLTest::SetUp
 * then reports for every test. Before each test, GLTest::SetUp makes the window current and resets
 * the state.
 */
#include "support/GLContext.h"

#include <string>

#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/platform/Utf8.h"

namespace qel::test {

namespace {

// Set only once both the window and the loader are ready, so a null here covers either failure.
platform::GLWindow* window = nullptr;
std::string missing_reason = "the environment did not run";

class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto* opened = new platform::GLWindow;
        platform::PixelFormatRequest request;
        request.depth_bits = 24;
        request.stencil_bits = 8;
        // Depth and stencil bits are requested because GLTest::SetUp clears both of those buffers.
        if (!opened->Open(u"Kestrin tests", kCanvasWidth, kCanvasHeight, platform::WindowStyle{},
                          request)) {
            Fail("no OpenGL window for the tests (" + platform::EncodeUtf8(opened->ErrorText()) +
                 "); run them under one X server that does not reset, e.g. xvfb-run -a -s \"-screen 0 "
                 "1024x768x24 -noreset\"");
            delete opened;
            return;
        }
        GLenum code = InitGLLoader();
        if (code != GLEW_OK) {
            Fail("glewInit failed with code " + std::to_string(code) + ": " +
                 reinterpret_cast<const char*>(glewGetErrorString(code)));
            delete opened;
            return;
        }
        // Until this point a failed step deletes the half-opened window, so nothing leaks and the
        // pointer stays null.
        window = opened;
        SetWindowSize(kCanvasWidth, kCanvasHeight);
        SetCanvasSize(kCanvasWidth, kCanvasHeight);
        CheckOpenGLCaps();
        ResetRenderState();
    }
    // Not fatal: the tests still run, and each one that needs the context fails with the reason.
    static void Fail(const std::string& reason) {
        missing_reason = reason;
        ADD_FAILURE() << reason;
    }
    void TearDown() override {
        delete window;
        window = nullptr;
    }
};

// Registered when the program starts; GoogleTest owns it.
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

}  // namespace

platform::GLWindow* GetTestWindow() { return window; }

void UseCanvas(int width, int height) {
    SetWindowSize(width, height);
    SetCanvasSize(width, height);
    glViewport(0, 0, width, height);
    LoadIdentityMatrix(GL_PROJECTION);
    // Top 0 and bottom height flip y, so canvas y 0 maps to the top row.
    glOrtho(0, width, height, 0, -1, 1);
    LoadIdentityMatrix(GL_MODELVIEW);
}

std::vector<std::uint8_t> ReadCanvasRGBA(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom. With a 600-high canvas, y 10 and height 20 read from row
    // 570.
    glReadPixels(x, GetCanvasHeight() - (y + height), width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    // The caller's pack alignment comes back unchanged.
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    // OpenGL gives the bottom row first.
    std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Swaps rows from both ends towards the middle; an odd height leaves the middle row in place.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rows.begin() + top * stride, rows.begin() + (top + 1) * stride,
                         rows.begin() + bottom * stride);
    return rows;
}

std::array<std::uint8_t, 4> ReadCanvasPixel(int x, int y) {
    std::vector<std::uint8_t> pixel = ReadCanvasRGBA(x, y, 1, 1);
    // The 1 by 1 read always yields four bytes, so these indices stay in range.
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

std::vector<GLenum> TakeGLErrors() {
    std::vector<GLenum> errors;
    // Bounded: a lost context reports an error on every call.
    for (int i = 0; i < 32; ++i) {
        GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        errors.push_back(error);
    }
    return errors;
}

void GLTest::SetUp() {
    ASSERT_NE(window, nullptr) << missing_reason;
    window->MakeCurrent();
    // Drains the errors left by earlier tests, so each test sees only its own.
    TakeGLErrors();
    ResetRenderState();
    UseCanvas(kCanvasWidth, kCanvasHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace qel::test
