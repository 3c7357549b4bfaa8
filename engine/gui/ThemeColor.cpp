#include "engine/gui/ThemeColor.h"

namespace qel::gui {
namespace {

constexpr float k255 = 1.0f / 255.0f;

const Color4f kBuiltIn[kThemeColorCount] = {
    {233 * k255, 233 * k255, 233 * k255, 1},    // button face
    {0.75f, 0.75f, 0.75f, 1},                   // face highlight
    {0.15f, 0.15f, 0.15f, 1},                   // label text shadow
    {237 * k255, 243 * k255, 254 * k255, 250 * k255},  // pressed face
    {1, 1, 1, 0.3f},                            // disabled face
    {61 * k255, 128 * k255, 223 * k255, 1},     // focused face, menu highlight bar
    {0.5f, 0.5f, 0.5f, 0.3f},
    {0, 0, 0, 1},                               // text
    {0.5f, 0.5f, 0.5f, 0.3f},                   // disabled check-box text
    {1, 1, 1, 1},                               // text under the mouse
    {0, 0, 1, 1},
    {1, 1, 1, 1},
    {237 * k255, 243 * k255, 254 * k255, 1},
};

}  // namespace

ThemeColor::ThemeColor() { SetDefault(); }

void ThemeColor::SetDefault() {
    for (std::int32_t i = 0; i < kThemeColorCount; ++i) {
        colors[i] = kBuiltIn[i];
        colors[i].Clamp();
    }
}

void ThemeColor::SetAlpha(float alpha) {
    for (Color4f& c : colors) c.a = alpha;
}

}  // namespace qel::gui
