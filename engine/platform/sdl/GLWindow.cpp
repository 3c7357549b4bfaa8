#include "engine/platform/GLWindow.h"

#include <GL/glx.h>
#include <SDL.h>
#include <SDL_syswm.h>
// Xlib names one of its requests as a macro; ours is a function of the same name.
#undef DisableScreenSaver

#include <cstdlib>
#include <string_view>

#include "engine/platform/Utf8.h"
#include "engine/platform/sdl/DisplayLoss.h"

namespace qel::platform {

namespace {

SDL_Window* AsWindow(void* window) { return static_cast<SDL_Window*>(window); }

void SetPixelAttributes(const PixelFormatRequest& request, int samples) {
    SDL_GL_ResetAttributes();
    // No profile is asked for: the host then gives its compatibility context, which the fixed
    // function drawing needs. A core request would remove immediate mode.
    int channel = request.color_bits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, request.color_bits >= 24 ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    // Without an explicit request the virtual display's default visual has no alpha at all, and a
    // transparent clear reads back opaque.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.alpha_bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencil_bits);
    int accum = request.accum_bits / 4;
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

Uint32 WindowFlags(const WindowStyle& style) {
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= style.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (style.full_screen) flags |= SDL_WINDOW_FULLSCREEN;
    if (!style.caption) flags |= SDL_WINDOW_BORDERLESS;
    if (style.resizable && !style.full_screen) flags |= SDL_WINDOW_RESIZABLE;
    if (style.top_most) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

}  // namespace

bool GLWindow::Open(std::u16string_view title, int width, int height, const WindowStyle& style,
                    const PixelFormatRequest& request) {
    Close();
    error_text_.clear();
    if (!StartVideo()) {
        if (IsDisplayLost()) {
            error_text_ = u"the display was lost";
        } else {
            Fail("SDL_InitSubSystem");
        }
        return false;
    }
    std::string host_title = EncodeUtf8(title);
    if (Create(host_title, width, height, style, request, request.samples)) return true;
    // A multisampled buffer is a wish: without it the window still works.
    if (request.samples > 1 && Create(host_title, width, height, style, request, 0)) return true;
    Close();
    return false;
}

bool GLWindow::Create(const std::string& title, int width, int height, const WindowStyle& style,
                      const PixelFormatRequest& request, int samples) {
    SetPixelAttributes(request, samples);
    int x = style.x == WindowStyle::kCentred ? SDL_WINDOWPOS_CENTERED : style.x;
    int y = style.y == WindowStyle::kCentred ? SDL_WINDOWPOS_CENTERED : style.y;
    if (style.full_screen) x = y = 0;
    // Showing the window waits for the window system to show it, a wait that the display's loss
    // must be able to end; the first GL window also starts the GL driver on the display, and the
    // context is made (and made current) by the driver on the display: neither may the loss crash.
    const Uint32 flags = WindowFlags(style);
    SDL_DisplayMode mode{SDL_PIXELFORMAT_UNKNOWN, width, height, style.refresh_rate, nullptr};
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int made_samples = 0;
    const auto make = [&] {
        window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (window == nullptr) return;
        if (style.full_screen) SDL_SetWindowDisplayMode(window, &mode);
        context = SDL_GL_CreateContext(window);
        if (context != nullptr) SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &made_samples);
    };
    if (!CallVideo(make)) {
        // What was made on the lost display is forgotten with it.
        error_text_ = u"the display was lost";
        return false;
    }
    if (window == nullptr) {
        Fail("SDL_CreateWindow");
        return false;
    }
    if (context == nullptr) {
        Fail("SDL_GL_CreateContext");
        DestroyWindowQuietly(window);
        return false;
    }
    window_ = window;
    context_ = context;
    samples_ = samples > 1 ? made_samples : 0;
    return true;
}

void GLWindow::Close() {
    if (IsDisplayLost()) {
        // Nothing of it is left to close: the server that held it is gone.
        cursor_ = context_ = window_ = nullptr;
    }
    FreeCursor();
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(AsWindow(window_), nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        DestroyWindowQuietly(AsWindow(window_));
        window_ = nullptr;
    }
    samples_ = 0;
    copy_part_ = copy_display_ = nullptr;
    copy_window_ = 0;
    copy_looked_up_ = false;
}

bool GLWindow::IsUsable() const { return window_ != nullptr && !IsDisplayLost(); }

void GLWindow::Fail(const char* what) {
    std::string message = std::string(what) + ": " + SDL_GetError();
    error_text_ = DecodeUtf8(message);
}

// Making the context current, its swap interval, the swap and the window system's extension
// words go to the GL driver on the display: calls the display's loss cuts short (CallVideo).
bool GLWindow::MakeCurrent() {
    if (window_ == nullptr) return false;
    int result = -1;
    if (!CallVideo([&] { result = SDL_GL_MakeCurrent(AsWindow(window_), static_cast<SDL_GLContext>(context_)); })) {
        error_text_ = u"the display was lost";
        return false;
    }
    if (result != 0) {
        Fail("SDL_GL_MakeCurrent");
        return false;
    }
    return true;
}

void GLWindow::SwapBuffers() {
    if (IsUsable()) CallVideo([this] { SDL_GL_SwapWindow(AsWindow(window_)); });
}

bool GLWindow::SetSwapInterval(int interval) {
    if (!IsUsable()) return false;
    int result = -1;
    return CallVideo([&] { result = SDL_GL_SetSwapInterval(interval); }) && result == 0;
}

bool GLWindow::CallDriverWith(void (*call)(void* data), void* data) { return IsUsable() && CallVideoWith(call, data); }

// Showing and hiding wait for the window system to map or unmap the window, waits that the
// display's loss must be able to end.
void GLWindow::Show() {
    if (!IsUsable()) return;
    SDL_Window* window = AsWindow(window_);
    CallVideo([window] {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    });
}

void GLWindow::Hide() {
    if (IsUsable()) CallVideo([this] { SDL_HideWindow(AsWindow(window_)); });
}

void GLWindow::SetTitle(std::u16string_view title) {
    if (window_ != nullptr) SDL_SetWindowTitle(AsWindow(window_), EncodeUtf8(title).c_str());
}

void GLWindow::GetClientSize(int& width, int& height) const {
    width = height = 0;
    if (window_ != nullptr) SDL_GL_GetDrawableSize(AsWindow(window_), &width, &height);
}

void GLWindow::SetClientSize(int width, int height) {
    if (IsUsable()) SDL_SetWindowSize(AsWindow(window_), width, height);
}

void GLWindow::GetPosition(int& x, int& y) const {
    x = y = 0;
    if (window_ != nullptr) SDL_GetWindowPosition(AsWindow(window_), &x, &y);
}

void GLWindow::SetPosition(int x, int y) {
    if (IsUsable()) SDL_SetWindowPosition(AsWindow(window_), x, y);
}

void GLWindow::GetOuterSize(int& width, int& height) const {
    width = height = 0;
    if (window_ == nullptr) return;
    SDL_GetWindowSize(AsWindow(window_), &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(AsWindow(window_), &top, &left, &bottom, &right) == 0) {
        width += left + right;
        height += top + bottom;
    }
}

namespace {

// A surface over the caller's RGBA pixels, which stay the caller's.
SDL_Surface* WrapPixels(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return nullptr;
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

bool GLWindow::SetIcon(const std::uint8_t* rgba, int width, int height) {
    if (window_ == nullptr) return false;
    SDL_Surface* surface = WrapPixels(rgba, width, height);
    if (surface == nullptr) return false;
    SDL_SetWindowIcon(AsWindow(window_), surface);
    SDL_FreeSurface(surface);
    return true;
}

bool GLWindow::SetCursor(const std::uint8_t* rgba, int width, int height, int hot_x, int hot_y) {
    if (window_ == nullptr) return false;
    FreeCursor();
    if (rgba == nullptr) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        return true;
    }
    SDL_Surface* surface = WrapPixels(rgba, width, height);
    if (surface == nullptr) return false;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hot_x, hot_y);
    SDL_FreeSurface(surface);
    if (cursor == nullptr) return false;
    SDL_SetCursor(cursor);
    cursor_ = cursor;
    return true;
}

void GLWindow::FreeCursor() {
    if (cursor_ == nullptr) return;
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor_));
    cursor_ = nullptr;
}

std::uint32_t GLWindow::Id() const {
    return window_ != nullptr ? SDL_GetWindowID(AsWindow(window_)) : 0;
}

void* GLWindow::GetProcAddress(const char* name) {
    return name != nullptr ? SDL_GL_GetProcAddress(name) : nullptr;
}

bool GLWindow::LoadGLLibrary() { return StartVideo() && SDL_GL_LoadLibrary(nullptr) == 0; }

void GLWindow::FreeGLLibrary() {
    // Unloaded, the library would tear down what it keeps for a display that no longer answers.
    if (!IsDisplayLost()) SDL_GL_UnloadLibrary();
}

void* GLWindow::GetSwapFunction() {
    void* swap = SDL_GL_GetProcAddress("glXSwapBuffers");
    return swap != nullptr ? swap : SDL_GL_GetProcAddress("eglSwapBuffers");
}

bool SetWindowClassName(const std::string& name) {
    // The X11 driver reads its class name from the environment when the video starts (this
    // version of the library takes it from no hint). The environment is written by the first call
    // only, so that a later one, made while other threads may read the environment, leaves it be.
    static const bool recorded = setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0) == 0;
    return recorded;
}

std::vector<std::u16string> GetDisplayNames() {
    std::vector<std::u16string> names;
    if (!StartVideo()) return names;
    int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetDisplayName(i);
        names.push_back(DecodeUtf8(name != nullptr ? name : ""));
    }
    return names;
}

std::vector<DisplayMode> GetDisplayModes() {
    std::vector<DisplayMode> modes;
    if (!StartVideo()) return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        modes.push_back(DisplayMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)), mode.refresh_rate});
    }
    return modes;
}

bool FindDisplayMode(int width, int height, int bits, int frequency, DisplayMode* found) {
    // A 32-bit request is a true-colour one: the display reports its colour bits, without padding.
    int wanted_bits = bits == 32 ? 24 : bits;
    for (const DisplayMode& mode : GetDisplayModes()) {
        if (mode.width != width || mode.height != height) continue;
        int mode_bits = mode.bits == 32 ? 24 : mode.bits;
        if (mode_bits != wanted_bits) continue;
        if (frequency != 0 && mode.refresh_rate != 0 && mode.refresh_rate != frequency) continue;
        if (found != nullptr) *found = mode;
        return true;
    }
    return false;
}

void GetDesktopSize(int& width, int& height) {
    width = height = 0;
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
}

void ShowPointer(bool show) {
    if (StartVideo()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void DisableScreenSaver() {
    if (StartVideo()) SDL_DisableScreenSaver();
}

void AllowScreenSaver() {
    if (StartVideo()) SDL_EnableScreenSaver();
}

}  // namespace qel::platform

namespace qel::platform {

bool GLWindow::CanShowPart() {
    if (window_ == nullptr) return false;
    if (copy_looked_up_) return copy_part_ != nullptr;
    copy_looked_up_ = true;
    // The extension must be named by the display, not only resolvable: the library hands out
    // entry points of extensions it does not offer.
    const char* words = GetWindowSystemExtensions();
    if (words == nullptr) return false;
    const std::string_view list(words), name("GLX_MESA_copy_sub_buffer");
    bool listed = false;
    for (std::size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) listed = true;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!listed || !SDL_GetWindowWMInfo(AsWindow(window_), &info) || info.subsystem != SDL_SYSWM_X11) return false;
    copy_part_ = SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    copy_display_ = info.info.x11.display;
    copy_window_ = info.info.x11.window;
    return copy_part_ != nullptr;
}

void GLWindow::ShowPart(int x, int y, int width, int height) {
    if (window_ == nullptr || copy_part_ == nullptr || width <= 0 || height <= 0) return;
    if (IsDisplayLost()) return;
    using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
    const auto copy = reinterpret_cast<CopySubBuffer>(copy_part_);
    Display* display = static_cast<Display*>(copy_display_);
    CallVideo([&] { copy(display, GLXDrawable(copy_window_), x, y, width, height); });
}

const char* GLWindow::GetWindowSystemExtensions() const {
    if (!IsUsable()) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(AsWindow(window_), &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    // Taken from the context's library, so that the platform layer does not link it itself.
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    if (query == nullptr) return nullptr;
    Display* display = info.info.x11.display;
    const char* words = nullptr;
    return CallVideo([&] { words = query(display, DefaultScreen(display)); }) ? words : nullptr;
}

}  // namespace qel::platform
