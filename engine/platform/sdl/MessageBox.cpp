#include "engine/platform/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Environment.h"
#include "engine/platform/Glyphs.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/Utf8.h"
#include "engine/platform/sdl/DisplayLoss.h"

namespace qel::platform {

namespace {

// Made while the program starts, on its main thread: the one that owns the windows.
const std::thread::id main_thread = std::this_thread::get_id();

// The box is drawn by the program itself, with the glyphs of the fonts it finds for Chinese: the
// window system's own boxes draw with its core fonts, which hold no Chinese on most systems.
constexpr int kTextHeight = 16;
constexpr int kLineHeight = 24;
constexpr int kMaxTextWidth = 560;
constexpr int kMargin = 18;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;

struct Placed {
    char16_t unit;
    int x;
    int line;
};

void Blend(SDL_Surface* surface, int x, int y, int level, Uint8 r, Uint8 g, Uint8 b, Uint8 back) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h || level <= 0) return;
    auto mix = [&](Uint8 front) { return static_cast<Uint8>((front * level + back * (64 - level)) / 64); };
    Uint32 pixel = SDL_MapRGB(surface->format, mix(r), mix(g), mix(b));
    auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    switch (surface->format->BytesPerPixel) {
        case 4: reinterpret_cast<Uint32*>(row)[x] = pixel; break;
        case 2: reinterpret_cast<Uint16*>(row)[x] = static_cast<Uint16>(pixel); break;
        default: break;
    }
}

// Draws the text's levels at (left, top) in black over the given grey.
void DrawText(SDL_Surface* surface, const MessageText& text, int left, int top, Uint8 back) {
    if (SDL_LockSurface(surface) != 0) return;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < text.width; ++x)
            Blend(surface, left + x, top + y, text.levels[static_cast<size_t>(y) * text.width + x], 0, 0, 0, back);
    SDL_UnlockSurface(surface);
}

struct BoxLayout {
    MessageText text;
    MessageText button;
    SDL_Rect button_rect{};
    int width = 0;
    int height = 0;
};

BoxLayout Layout(std::u16string_view text) {
    BoxLayout layout;
    layout.text = RenderMessageText(text, kMaxTextWidth);
    layout.button = RenderMessageText(u"OK", kButtonWidth);
    layout.width = std::max(layout.text.width, kButtonWidth) + 2 * kMargin;
    layout.height = layout.text.height + 3 * kMargin + kButtonHeight;
    layout.button_rect = SDL_Rect{(layout.width - kButtonWidth) / 2, layout.height - kMargin - kButtonHeight,
                                  kButtonWidth, kButtonHeight};
    return layout;
}

void Paint(SDL_Window* window, const BoxLayout& layout) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    constexpr Uint8 kBack = 236;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, kBack, kBack, kBack));
    DrawText(surface, layout.text, kMargin, kMargin, kBack);
    const SDL_Rect& b = layout.button_rect;
    SDL_FillRect(surface, &b, SDL_MapRGB(surface->format, 96, 96, 96));
    SDL_Rect inner{b.x + 1, b.y + 1, b.w - 2, b.h - 2};
    constexpr Uint8 kButton = 250;
    SDL_FillRect(surface, &inner, SDL_MapRGB(surface->format, kButton, kButton, kButton));
    DrawText(surface, layout.button, b.x + (b.w - layout.button.width) / 2, b.y + (b.h - layout.button.height) / 2,
             kButton);
    SDL_UpdateWindowSurface(window);
}

// The window an event belongs to; 0 for events of no window.
Uint32 WindowOf(const SDL_Event& event) {
    switch (event.type) {
        case SDL_WINDOWEVENT: return event.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return event.key.windowID;
        case SDL_TEXTEDITING: return event.edit.windowID;
        case SDL_TEXTINPUT: return event.text.windowID;
        case SDL_MOUSEMOTION: return event.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event.button.windowID;
        case SDL_MOUSEWHEEL: return event.wheel.windowID;
        default: return 0;
    }
}

// Waits until the box is answered (OK, Enter, Space, Esc, its close box), the program is told to
// end (SDL's quit, or a signal counted by the program's handler, QuitSignals.h, which the
// program's pump then delivers) or the display is lost (nothing can answer the box then; the
// program's next poll reports the loss). The other windows' events wait for the program.
enum class BoxEnd { Answered, Quit, Signalled, DisplayLost };
BoxEnd RunBox(SDL_Window* window, const BoxLayout& layout, std::vector<SDL_Event>& others) {
    const Uint32 id = SDL_GetWindowID(window);
    for (;;) {
        if (IsDisplayLost()) return BoxEnd::DisplayLost;
        if (HasQuitSignal()) return BoxEnd::Signalled;
        SDL_Event event;
        if (NextEvent(&event, 250) == 0) continue;
        if (event.type == SDL_QUIT) return BoxEnd::Quit;
        // SDL's marker of the end of one poll: pushed back, it would end the program's next poll
        // before the events behind it.
        if (event.type == SDL_POLLSENTINEL) continue;
        if (WindowOf(event) != id) {
            others.push_back(event);
            continue;
        }
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return BoxEnd::Answered;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Paint(window, layout);
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_SPACE:
                    case SDLK_ESCAPE: return BoxEnd::Answered;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONUP: {
                SDL_Point point{event.button.x, event.button.y};
                if (event.button.button == SDL_BUTTON_LEFT && SDL_PointInRect(&point, &layout.button_rect)) {
                    return BoxEnd::Answered;
                }
                break;
            }
            default: break;
        }
    }
}

}  // namespace

MessageText RenderMessageText(std::u16string_view text, int max_width) {
    MessageText picture;
    std::unique_ptr<GlyphFace> face = GetGlyphSource().OpenFace(GlyphFaceRequest{u"", 0, kTextHeight, false, false});
    if (face == nullptr) return picture;
    // Lines break at line feeds and where the next character would pass the width.
    std::vector<Placed> placed;
    int x = 0;
    int line = 0;
    for (char16_t unit : text) {
        if (unit == u'\r') continue;
        if (unit == u'\n') {
            x = 0;
            ++line;
            continue;
        }
        GlyphMetrics metrics;
        face->GetGlyph(unit, metrics, nullptr, 0);
        int advance = metrics.cell_inc_x > 0 ? metrics.cell_inc_x : kTextHeight / 2;
        if (x > 0 && x + advance > max_width) {
            x = 0;
            ++line;
        }
        placed.push_back(Placed{unit, x, line});
        x += advance;
        picture.width = std::max(picture.width, x);
    }
    picture.height = (line + 1) * kLineHeight;
    picture.levels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
    std::vector<uint8_t> bits;
    for (const Placed& p : placed) {
        GlyphMetrics metrics;
        int32_t size = face->GetGlyph(p.unit, metrics, nullptr, 0);
        if (size <= 0) continue;
        bits.assign(static_cast<size_t>(size), 0);
        if (face->GetGlyph(p.unit, metrics, bits.data(), size) <= 0) continue;
        const int row_bytes = GlyphRowBytes(metrics.black_box_x);
        const int baseline = p.line * kLineHeight + (kLineHeight + kTextHeight) / 2 - 2;
        for (int gy = 0; gy < metrics.black_box_y; ++gy) {
            for (int gx = 0; gx < metrics.black_box_x; ++gx) {
                const int px = p.x + metrics.origin_x + gx;
                const int py = baseline - metrics.origin_y + gy;
                if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
                uint8_t& level = picture.levels[static_cast<size_t>(py) * picture.width + px];
                level = std::max(level, bits[static_cast<size_t>(gy) * row_bytes + gx]);
            }
        }
    }
    return picture;
}

bool ShowErrorMessageBox(std::u16string_view caption, std::u16string_view text) {
    if (IsEnvironmentFlagSet("KESTRIN_NO_MESSAGE_BOX")) return false;
    std::string title = EncodeUtf8(caption);
    if (std::this_thread::get_id() != main_thread) {
        std::string message = EncodeUtf8(text);
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
    }
    // Started once and left up, as the windows do; on a lost display no box can come up.
    if (!StartVideo() || IsDisplayLost()) return false;
    BoxLayout layout = Layout(text);
    // The box draws into the window system's own picture of it: no renderer of SDL's, whose GL
    // context would take the place of the game's. The game's context is current again after.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* gl_window = SDL_GL_GetCurrentWindow();
    SDL_GLContext gl_context = SDL_GL_GetCurrentContext();
    // Made hidden and shown apart: showing waits for the window system to show it, a wait that
    // the display's loss must be able to end.
    SDL_Window* window = nullptr;
    const auto make = [&] {
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout.width,
                                  layout.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    };
    if (!CallVideo(make) || window == nullptr) {
        if (gl_window != nullptr && gl_context != nullptr && !IsDisplayLost()) SDL_GL_MakeCurrent(gl_window, gl_context);
        return false;
    }
    // The input plug-in leaves this window's keys alone: Enter on the box is not the game's.
    SDL_SetWindowData(window, kMessageBoxWindowData, window);
    const auto show = [&] {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        Paint(window, layout);
    };
    const bool shown = CallVideo(show);
    // The box's close button asks to close the box, not the program: SDL would add its quit when
    // the box is the only window (a box raised before the game's window exists).
    const char* quit_on_close = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
    const std::string saved_quit_on_close = quit_on_close != nullptr ? quit_on_close : "";
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    std::vector<SDL_Event> others;
    const BoxEnd end = shown ? RunBox(window, layout, others) : BoxEnd::DisplayLost;
    // On a lost display the windows are forgotten, not closed: closing would wait for the gone
    // server's answer.
    const bool lost = end == BoxEnd::DisplayLost || IsDisplayLost();
    if (!lost) DestroyWindowQuietly(window);
    if (quit_on_close != nullptr) {
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, saved_quit_on_close.c_str());
    } else {
        SDL_ResetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
    }
    if (gl_window != nullptr && gl_context != nullptr && !lost) {
        SDL_GL_MakeCurrent(gl_window, gl_context);
        // The keyboard goes back to the game's window, also where no window manager hands it on.
        SDL_RaiseWindow(gl_window);
        SDL_SetWindowInputFocus(gl_window);
    }
    // Put back as they were taken: past the event watches (the input plug-in's among them),
    // which saw each one when it first came.
    if (end == BoxEnd::Quit) {
        // The program was told to end while the box was up: it ends now, after the box.
        SDL_Event event{};
        event.type = SDL_QUIT;
        others.push_back(event);
    }
    // Not on a lost display: the program only quits then, and a wait the loss cut short left SDL's
    // wake-up armed, which an added event sends through a second connection of SDL's to the gone
    // server, whose loss there ends the process.
    if (!others.empty() && !lost) SDL_PeepEvents(others.data(), static_cast<int>(others.size()), SDL_ADDEVENT, 0, 0);
    return true;
}

}  // namespace qel::platform
