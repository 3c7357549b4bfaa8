#pragma once
// A top-level window of the host's window system with one OpenGL context on it.
//
// The context is a compatibility profile (fixed function, immediate mode); it is never a core
// profile. After Open succeeds the context is current on the calling thread, and the caller loads
// the extension entry points (the graphics layer does that). Main thread only; one window serves
// the game, the tools and the tests alike. A hidden window renders and reads back like a shown one,
// also when it is larger than the screen; read the back buffer before SwapBuffers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel::platform {

// How the window looks. Defaults: hidden, windowed, with a caption, fixed size, centred.
struct WindowStyle {
    static constexpr int kCentred = -1;

    bool visible = false;
    // Full screen in the display mode of the window's size (see FindDisplayMode), at the given
    // refresh rate (0: the display's choice).
    bool full_screen = false;
    int refresh_rate = 0;
    bool caption = true;       // false: a pop-up without frame
    bool resizable = false;    // a thick frame the user can drag
    bool top_most = false;
    int x = kCentred;  // outer position; kCentred centres the window on its display
    int y = kCentred;
};

// The buffers asked for. Colour bits are the red, green and blue bits together (24 or 16); alpha
// bits come on top. Samples above 1 ask for a multisampled buffer; when the host cannot give one,
// Open falls back to a single-sampled buffer and Samples() tells which was got.
struct PixelFormatRequest {
    int color_bits = 24;
    int alpha_bits = 8;
    int depth_bits = 0;
    int stencil_bits = 0;
    int accum_bits = 0;
    int samples = 0;
};

class GLWindow {
public:
    GLWindow() = default;
    ~GLWindow() { Close(); }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // Opens the window with a client area of width x height and a double-buffered context, and
    // makes the context current. Closes any window this object held first. On failure false, with
    // the host's message in ErrorText() (for example when there is no display).
    bool Open(std::u16string_view title, int width, int height, const WindowStyle& style,
              const PixelFormatRequest& request);
    // Deletes the context and the window; nothing when none is open.
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    bool MakeCurrent();
    // Runs a call that enters the GL driver on the window's display (the extension loader's start,
    // which asks the display for its GL version and words), as the window's own calls into the
    // driver run: the display's loss while it runs cuts it short, and a fault inside it on an
    // open display is still reported as a crash. False when cut short, when the display was lost
    // before, or when no window is open; true when it ran whole. The call must hold nothing that
    // needs undoing when cut short (no lock, no log line).
    template <typename Call>
    bool CallDriver(Call call) {
        return CallDriverWith([](void* data) { (*static_cast<Call*>(data))(); }, &call);
    }
    // Shows the back buffer; without vsync under a virtual display.
    void SwapBuffers();
    // 1 waits for the display's refresh, 0 does not; false when the host refuses.
    bool SetSwapInterval(int interval);
    // Whether ShowPart can be had: the window system copies a part of the back buffer to the
    // window (X11 with the copy-sub-buffer extension). Asked after Open.
    bool CanShowPart();
    // Shows the part x, y, width x height of the back buffer (pixels, rows counted from the
    // bottom as OpenGL counts them); the rest of the window keeps what it shows, and the back
    // buffer keeps its pixels. Nothing when the window cannot (CanShowPart false).
    void ShowPart(int x, int y, int width, int height);

    void Show();
    void Hide();
    void SetTitle(std::u16string_view title);
    void GetClientSize(int& width, int& height) const;
    void SetClientSize(int width, int height);
    void GetPosition(int& x, int& y) const;
    void SetPosition(int x, int y);

    // The window's size with its frame, and the frame's sizes; a window without frame has none.
    void GetOuterSize(int& width, int& height) const;
    // The window's picture in the task bar and title: width x height pixels of RGBA, 4 bytes a
    // pixel, top row first. False when the host refuses it.
    bool SetIcon(const std::uint8_t* rgba, int width, int height);
    // The pointer's picture over the window, with its hot spot; null pixels: the standard arrow.
    bool SetCursor(const std::uint8_t* rgba, int width, int height, int hot_x, int hot_y);

    // The samples of the buffer that was got: 0 when single-sampled.
    int Samples() const { return samples_; }
    // The host's number of the window, which its input events carry; 0 when closed.
    std::uint32_t Id() const;
    const std::u16string& ErrorText() const { return error_text_; }

    // The address of an OpenGL entry point of the current context's library, or null.
    static void* GetProcAddress(const char* name);
    // Takes one more hold of the window system's OpenGL library (the one the windows' contexts
    // come from); false when it cannot be loaded. Each hold is given back with FreeGLLibrary.
    static bool LoadGLLibrary();
    static void FreeGLLibrary();
    // The window system's buffer swap entry point (glXSwapBuffers, or eglSwapBuffers), or null.
    static void* GetSwapFunction();
    // The window system's OpenGL extension words of the window's display and screen, separated by
    // blanks; null when closed or when the host does not tell. Valid while the window is open.
    const char* GetWindowSystemExtensions() const;

private:
    // Open on a display that is still there: the window system answers its calls.
    bool IsUsable() const;
    // CallDriver's work, over the call's type.
    bool CallDriverWith(void (*call)(void* data), void* data);
    void FreeCursor();
    bool Create(const std::string& title, int width, int height, const WindowStyle& style,
                const PixelFormatRequest& request, int samples);
    void Fail(const char* what);

    void* window_ = nullptr;   // the host's window
    void* context_ = nullptr;  // the host's GL context
    void* cursor_ = nullptr;   // the host's cursor made by SetCursor
    // ShowPart's entry point and where it shows (the X display and window), once looked up.
    void* copy_part_ = nullptr;
    void* copy_display_ = nullptr;
    unsigned long copy_window_ = 0;
    bool copy_looked_up_ = false;
    int samples_ = 0;
    std::u16string error_text_;
};

// The class name the window system knows the program's windows by (X11's WM_CLASS), for windows
// made from the first window on: the host takes it when its video starts, so a later call changes
// nothing and still succeeds. A name the user set in the environment (SDL_VIDEO_X11_WMCLASS) wins.
// The first call writes the process environment: it must come before other threads start. False
// when it cannot be recorded.
bool SetWindowClassName(const std::string& name);

// The names of the attached displays, display 0 first; empty when there is no display. The first
// call here (or of any call above that needs the display) starts the host's video, which may fork a
// helper (the launcher of a session bus): it must come before any other thread of the program
// starts, since a child forked beside another thread can stop for ever on a lock that thread held.
std::vector<std::u16string> GetDisplayNames();

// Called once when the display is lost (its server ended or went away), on the main thread after
// the call that found the loss (cut short or not), outside the window system's library: it may
// record the loss (a log line), never ask the window system or show anything. Set it before the
// video starts; null for none.
void SetDisplayLossNote(void (*note)());

// A full-screen display mode: size in pixels, colour bits (the red, green and blue bits together,
// 24 on a true-colour display) and refresh rate in Hz (0: unknown).
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;
    int refresh_rate = 0;
};
// The modes the first display lists; empty without a display.
std::vector<DisplayMode> GetDisplayModes();
// The first display's mode of exactly width x height whose colour bits match (32 matches the
// true-colour modes, whose colour has 24 bits) and whose refresh rate is frequency, or unknown on
// either side. False when the display lists none.
bool FindDisplayMode(int width, int height, int bits, int frequency, DisplayMode* mode);
// The size of the first display's desktop; 0 x 0 without a display.
void GetDesktopSize(int& width, int& height);

// The pointer shown over the program's windows or hidden.
void ShowPointer(bool show);
// Keeps the screen saver from starting while the program runs (the host's own setting is back
// when the program ends), or lets it start again.
void DisableScreenSaver();
void AllowScreenSaver();

}  // namespace qel::platform
