// picdump --text: a text laid out and drawn by the engine's tile font, made from one font
// description for both of its units, in white over opaque black on a colour buffer of the layout's
// size; written as white with the drawn coverage as alpha.
#include <GL/glew.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/FontUnit.h"
#include "engine/graphics/GLLoaderView.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/ReadBack.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/WinFont.h"
#include "engine/platform/GLWindow.h"
#include "engine/platform/Utf8.h"
#include "tools/picdump/Canvas.h"
#include "tools/picdump/Modes.h"

namespace picdump {

namespace {

struct TextRequest {
    std::u16string text;  // a line feed breaks a line
    std::u16string face;
    int size = 0;         // the character height in pixels
    bool bold = false;
    bool italic = false;
    int width = 0;        // above 0: wrapped at this width, left aligned
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "picdump: %s\n", message.c_str());
    return 1;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top
};

// The canvas size: the layout's, grown to hold every character's rectangle.
void CanvasSize(const qel::Makeup& layout, int& width, int& height) {
    float right = static_cast<float>(layout.width);
    float bottom = static_cast<float>(layout.height);
    for (int i = 0; i < layout.rects.GetCount(); ++i) {
        const qel::RectScope& rect = *layout.rects.GetItem(i);
        right = std::max(right, rect.Left + rect.Width);
        bottom = std::max(bottom, rect.Top + rect.Height);
    }
    width = std::max(1, static_cast<int>(std::ceil(right)));
    height = std::max(1, static_cast<int>(std::ceil(bottom)));
}

bool Draw(const TextRequest& request, Picture& image, std::string& error) {
    qel::Font font(qel::String(request.face.c_str(), static_cast<int>(request.face.size())), 0, request.size,
                   request.bold, request.italic);
    int tiles = std::max<int>(1, static_cast<int>(request.text.size()));
    std::unique_ptr<qel::TileFont> tile_font = qel::CreateTileFont(&font, &font, tiles);
    qel::Makeup layout;
    if (request.width > 0)
        tile_font->LayoutWrapped(layout, request.text.c_str(), request.width, 1);
    else
        tile_font->Layout(layout, request.text.c_str(), -1);
    int width = 0, height = 0;
    CanvasSize(layout, width, height);

    Canvas canvas;
    if (!canvas.Make(width, height, error)) return false;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    tile_font->color = qel::Color4f(1, 1, 1, 1);
    tile_font->DrawLayout(0, 0, layout, request.text.c_str(), -1);
    glFinish();
    // Over black, white text's colour is its coverage.
    std::unique_ptr<uint8_t[]> pixels = qel::ReadPixels(0, 0, width, height, qel::ColorTypeRGBA, true);
    if (!pixels) return error = "the canvas cannot be read back", false;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) image.rgba[i * 4 + 3] = pixels[i * 4];
    return true;
}

// Draws the text in a hidden window's context; the canvas is the layout's size (at least one
// pixel, and large enough for every laid-out character).
bool DrawText(const TextRequest& request, Picture& image, std::string& error) {
    qel::platform::GLWindow window;
    if (!OpenHiddenContext(window, error)) return false;
    bool ok = Draw(request, image, error);
    qel::ClearFontUnits();
    return ok;
}

bool ParseNumber(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed <= 0 || parsed > 100000) return false;
    value = static_cast<int>(parsed);
    return true;
}

// args[0] is "--text".
bool ParseText(const std::vector<std::string>& args, TextRequest& request, std::string& out) {
    bool have_text = false, have_face = false, have_size = false;
    int outputs = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool takes_value = arg == "--text" || arg == "--face" || arg == "--size" || arg == "--width";
        if (takes_value && i + 1 >= args.size()) return false;
        if (arg == "--text") {
            request.text = qel::platform::DecodeUtf8(args[++i]);
            have_text = true;
        } else if (arg == "--face") {
            request.face = qel::platform::DecodeUtf8(args[++i]);
            have_face = true;
        } else if (arg == "--size") {
            if (!ParseNumber(args[++i].c_str(), request.size)) return false;
            have_size = true;
        } else if (arg == "--width") {
            if (!ParseNumber(args[++i].c_str(), request.width)) return false;
        } else if (arg == "--bold") {
            request.bold = true;
        } else if (arg == "--italic") {
            request.italic = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            out = arg;
            ++outputs;
        }
    }
    return have_text && have_face && have_size && outputs == 1;
}

}  // namespace

int RunText(const std::vector<std::string>& args) {
    TextRequest request;
    std::string out;
    if (!ParseText(args, request, out)) return 2;
    Picture image;
    std::string error;
    if (!DrawText(request, image, error)) return Fail(error);
    if (!WriteRGBAPNG(out, image.width, image.height, image.rgba.data())) return Fail("cannot write " + out);
    return 0;
}

}  // namespace picdump
