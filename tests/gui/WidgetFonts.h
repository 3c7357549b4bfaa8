#pragma once
// A tile font for widget tests, made in code: every character advances 8 pixels and has a solid
// glyph filling its 14-pixel tile (the space has none). While a DefaultFontScope lives it is the
// engine's default font, which widgets take at construction. Needs the suite's OpenGL context.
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
    CodeFont() : TileFont(std::make_unique<TileData>(kFontHeight, kFontHeight, 64, GL_ALPHA), 64) {
        SetCharWidth(kFontHeight);
        SetCharHeight(kFontHeight);
        SetLineGap(2);
    }

    void GetCharBitmap(char16_t c, std::unique_ptr<uint8_t[]>& pixels, uint32_t& format, int32_t& advance,
                       int32_t&, int32_t&) override {
        advance = kAdvance;
        if (c == u' ' || c == u'\n') return;
        pixels = std::make_unique<uint8_t[]>(kFontHeight * kFontHeight);
        std::fill(pixels.get(), pixels.get() + kFontHeight * kFontHeight, uint8_t{255});
        format = GL_ALPHA;
    }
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
