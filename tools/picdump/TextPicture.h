#pragma once
// The text mode of the picture tool: a text laid out and drawn by the engine's tile font, made
// from one font description for both of its units, in a hidden window's context.
#include <string>

#include "tools/picdump/PngFile.h"

namespace picdump {

struct TextRequest {
    std::u16string text;  // a line feed breaks a line
    std::u16string face;
    int size = 0;         // the character height in pixels
    bool bold = false;
    bool italic = false;
    int width = 0;        // above 0: wrapped at this width, left aligned
};

// Draws the text in white over opaque black on a canvas of the layout's size (at least one pixel,
// and large enough for every laid-out character) and gives it as white with the drawn coverage
// as alpha. False with the reason in error.
bool DrawTextPicture(const TextRequest& request, RgbaImage& image, std::string& error);

}  // namespace picdump
