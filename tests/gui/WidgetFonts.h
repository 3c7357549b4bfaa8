#pragma once
// A tile font for widget tests, made in code: every character advances 8 pixels and has a solid
// glyph filling its tile, 14 pixels square unless given (the space has none). While a
// DefaultFontScope lives it is the engine's default font, which widgets take at construction.
// Needs the suite's OpenGL context.
#include <GL/glew.h>

#include <algorithm>
#include <memory>

#include "engine/core/SystemPaths.h"
#include "engine/graphics/TileData.h"
#include "engine/graphics/TileFont.h"

namespace qel::test {

constexpr int kFontHeight = 14;
constexpr int kAdvance = 8;

class CodeFont : public TileFont {
public:
    explicit CodeFont(int height = kFontHeight)
        : TileFont(std::make_unique<TileData>(height, height, 64, GL_ALPHA), 64), height_(height) {
        SetCharWidth(height);
        SetCharHeight(height);
        SetLineGap(2);
    }

    void GetCharBitmap(char16_t c, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format, int32_t& advance,
                       int32_t&, int32_t&) override {
        advance = kAdvance;
        if (c == u' ' || c == u'\n') return;
        pixels = std::make_unique<uint8_t[]>(std::size_t(height_ * height_));
        std::fill(pixels.get(), pixels.get() + height_ * height_, uint8_t{255});
        format = GL_ALPHA;
    }

private:
    int height_;
};

class DefaultFontScope {
public:
    explicit DefaultFontScope(TileFont* font) : previous_(GetGlobalObject(DefaultFontObject)) {
        SetGlobalObject(DefaultFontObject, font);
    }
    ~DefaultFontScope() { SetGlobalObject(DefaultFontObject, previous_); }

private:
    void* previous_;
};

}  // namespace qel::test
