/*
 * Defines the nine-entry factor table and the BlendMode methods. A mode number is turned into its
 * two factors, or compared against them, through the table. OpenGL is reached only through the
 * render-state cache.
 */
#include "engine/graphics/BlendMode.h"

#include <GL/glew.h>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/RenderState.h"

namespace qel {

const BlendFactors BlendModeTable[9] = {
    {0, 0},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ZERO},
    {GL_ZERO, GL_ONE},
    {GL_SRC_ALPHA, GL_ONE},
    {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
    {GL_ONE, GL_ONE},
    {GL_ONE_MINUS_SRC_COLOR, GL_ZERO},
};

namespace {
bool IsModeNumber(std::int32_t mode) { return mode >= 1 && mode <= 8; }
}  // namespace

BlendMode::BlendMode() : source(GL_SRC_ALPHA), destination(GL_ONE_MINUS_SRC_ALPHA), enabled(true) {}

void BlendMode::Set(std::int32_t mode) {
    if (!IsModeNumber(mode)) {
        LogInfo(u"使用的混合模式超出范围,无意义");
        // A number outside 1..8 falls back to mode 1, the factors the constructor sets, so the
        // table is never indexed outside 1..8.
        mode = 1;
    }
    source = BlendModeTable[mode].source;
    destination = BlendModeTable[mode].destination;
    enabled = true;
}

bool BlendMode::Is(std::int32_t mode) const {
    if (!enabled || !IsModeNumber(mode)) return false;
    return source == BlendModeTable[mode].source && destination == BlendModeTable[mode].destination;
}

void BlendMode::Apply() const { ApplyBlendMode(this); }

}  // namespace qel
