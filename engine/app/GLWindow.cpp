#include "engine/app/GLWindow.h"

#include <GL/glew.h>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

platform::PixelFormatRequest MakeRequest(int color_bits, int alpha_bits, int depth_bits, int stencil_bits,
                                         int accum_bits, int samples) {
    platform::PixelFormatRequest request;
    // The colour bits of a 32-bit format include 8 bits of padding (or alpha, asked separately).
    request.color_bits = color_bits >= 24 ? 24 : 16;
    request.alpha_bits = alpha_bits;
    request.depth_bits = depth_bits;
    request.stencil_bits = stencil_bits;
    request.accum_bits = accum_bits;
    request.samples = samples;
    return request;
}

bool SameRequest(const platform::PixelFormatRequest& a, const platform::PixelFormatRequest& b) {
    return a.color_bits == b.color_bits && a.alpha_bits == b.alpha_bits && a.depth_bits == b.depth_bits &&
           a.stencil_bits == b.stencil_bits && a.accum_bits == b.accum_bits && a.samples == b.samples;
}

}  // namespace

GLWindow::GLWindow(const char16_t* title) : WinWindow(title) {
    pixel_request_ = MakeRequest(32, 0, 24, 0, 0, 0);
    std::vector<std::u16string> displays = platform::GetDisplayNames();
    for (std::size_t i = 0; i < displays.size(); ++i) {
        String name(displays[i].c_str());
        // Names after the first line up under it.
        if (i == 0)
            LogInfo(u"显示设备: %s", name);
        else
            LogInfo(u"\u3000\u3000\u3000\u3000\u3000%s", name);
    }
}

GLWindow::~GLWindow() {
    // The host deletes the context before the window in one step; the window's own close then
    // still sees an open window and says so.
    if (context_ready_) {
        LogInfo(u"关闭OpenGL完成！");
        context_ready_ = false;
    }
    Close();
    if (gl_library_held_) platform::GLWindow::FreeGLLibrary();
    gl_library_held_ = false;
}

void GLWindow::SetPixelFormat(int color_bits, int alpha_bits, int depth_bits, int stencil_bits, int accum_bits,
                              int samples) {
    pixel_request_ = MakeRequest(color_bits, alpha_bits, depth_bits, stencil_bits, accum_bits, samples);
}

bool GLWindow::SetupGL(int color_bits, int alpha_bits, int depth_bits, int stencil_bits, int accum_bits,
                       int samples) {
    SetPixelFormat(color_bits, alpha_bits, depth_bits, stencil_bits, accum_bits, samples);
    if (IsOpen() && !OpenedWithRequest()) {
        // The window was made with other buffers: make it again with these.
        Close();
        if (!Create()) return false;
    }
    return InitGL();
}

bool GLWindow::Create() {
    if (!WinWindow::Create()) return false;
    opened_request_ = pixel_request_;
    return true;
}

bool GLWindow::OpenedWithRequest() const { return SameRequest(opened_request_, pixel_request_); }

bool GLWindow::InitGL() {
    // The loader's start asks the display for the window system's GL words: a call into the
    // driver on the display, which the display's loss cuts short.
    GLenum loader = GLEW_ERROR_NO_GL_VERSION;
    if (!IsOpen() || !host_.MakeCurrent() || !host_.CallDriver([&] { loader = InitGLLoader(); }) || loader != GLEW_OK) {
        LogError(u"初始化OpenGL失败！");
        return false;
    }
    context_ready_ = true;
    // The window system's OpenGL library and its buffer swap, as the host gives them.
    if (!gl_library_held_) {
        gl_library_held_ = platform::GLWindow::LoadGLLibrary();
        if (!gl_library_held_) LogError(u"取得OpenGL32.DLL失败！");
    }
    if (platform::GLWindow::GetSwapFunction() == nullptr) {
        LogError(u"无法取得wglSwapBuffers函数!");
        return false;
    }
    host_.SetSwapInterval(0);
    LogNotice(u"OpenGL 初始化完成！");
    int samples = pixel_request_.samples;
    if (samples > 1 && GLEW_ARB_multisample) {
        if (host_.Samples() > 1)
            LogInfo(u"初始化%dx多重采样成功,重新创建初始化OpenGL.", samples);
        else
            LogInfo(u"初始化%dx多重采样失败!", samples);
    }
    return true;
}

void GLWindow::Resize(int width, int height) {
    StoreClientSize(width, height);
    SetWindowSize(width, height);
    SetCanvasSize(width, height);
    glViewport(0, 0, width, height);
}

void GLWindow::SetViewport() { glViewport(0, 0, GetClientWidth(), GetClientHeight()); }

}  // namespace qel
