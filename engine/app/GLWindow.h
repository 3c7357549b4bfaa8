#pragma once
// The program's window with its OpenGL context: the pixel format, the extension loader and the
// buffer swap. The pixel format is fixed when the host window is made, so start-up names it
// (SetPixelFormat) before it creates the window; SetupGL with the same values then sets the
// context up on that window, and with other values makes the window again with them first.
// A refused sample count falls back to a single-sampled context. Main thread only.
#include "engine/app/WinWindow.h"

namespace qel {

class GLWindow : public WinWindow {
public:
    // Logs the attached displays.
    explicit GLWindow(const char16_t* title);
    // The context goes first ("关闭OpenGL完成！"), then the window.
    ~GLWindow() override;

    // The buffers the window's context is made with: colour bits (16, 24 or 32), then alpha,
    // depth, stencil, accumulation bits and samples (above 1: multisampled).
    void SetPixelFormat(int color_bits, int alpha_bits, int depth_bits, int stencil_bits, int accum_bits, int samples);
    // Stores the request and sets the context up (InitGL); false when it fails.
    bool SetupGL(int color_bits, int alpha_bits, int depth_bits, int stencil_bits, int accum_bits, int samples);
    // Makes the context current, loads the extension entry points, holds the window system's
    // OpenGL library ("取得OpenGL32.DLL失败！" when it cannot, and goes on), finds its buffer swap
    // (false with "无法取得wglSwapBuffers函数!" without one) and switches waiting for the
    // display's refresh off (the main loop paces itself); logs whether multisampling was got.
    bool InitGL();
    // WinWindow's creation, remembering the buffers the window was made with.
    bool Create() override;

    // Client size, window and canvas size, viewport.
    void Resize(int width, int height);
    void SetViewport();
    void SwapBuffers() { host_.SwapBuffers(); }
    // A part of the back buffer shown alone, where the window system has it (see
    // platform::GLWindow::ShowPart).
    bool CanShowPart() { return host_.CanShowPart(); }
    void ShowPart(int x, int y, int width, int height) { host_.ShowPart(x, y, width, height); }
    // The samples the context got; 0 single-sampled.
    int GetSamples() const { return host_.Samples(); }

private:
    bool OpenedWithRequest() const;

    platform::PixelFormatRequest opened_request_;
    bool context_ready_ = false;
    bool gl_library_held_ = false;  // a hold of the window system's OpenGL library
};

}  // namespace qel
