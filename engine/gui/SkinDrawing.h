#pragma once
// The drawing that all widgets share: a nine-slice frame around a rectangle, the three skinned
// frames built on it, and the shaded face of buttons and combo boxes. Each works in the current
// model-view space and leaves the model-view matrix as it found it; a frame with an empty or
// absent texture draws nothing. Main thread only.
#include "engine/core/Color.h"

namespace qel {
class Texture;
class Texture2D;
}

namespace qel::gui {

// The texture as a frame around (x, y, width, height): corners of half the texture's size, placed
// so that the frame reaches a quarter of the texture's width and height beyond the rectangle, and
// edges stretched from the texture's middle column and row. The centre is left untouched.
void DrawNineSlice(float x, float y, float width, float height, Texture2D* texture);

// Each takes only the alpha of colour into its skin texture ("RoundedBox.TEX",
// "RoundedShadow.TEX", "RectangleShadow.TEX") and draws it with DrawNineSlice.
void DrawRoundedBox(float x, float y, float width, float height, const Color4f& colour);
void DrawRoundedShadow(float x, float y, float width, float height, const Color4f& colour);
void DrawRectangleShadow(float x, float y, float width, float height, const Color4f& colour);

// A face shaded from base toward base + highlight: bright at the top and fading to the middle, a
// sharp step to base at half height, brightening again toward the bottom; alpha is base's.
void DrawButtonFace(float x, float y, float width, float height, const Color4f& base, const Color4f& highlight);

// Binds a skin texture alone (its own colour and blend mode are not applied); false, with nothing
// bound, when the texture is absent or holds no picture, so the caller skips that part.
bool BindSkinTexture(Texture* texture);

// A skin picture at (x, y) of the current space, scaled, in colour (clamped); nothing when the
// texture is absent or holds no picture.
void DrawSkinPicture(Texture2D* texture, float x, float y, float scale, const Color4f& colour);

// One corner-aligned quad of the bound texture, (x0, y0)-(x1, y1) with (u0, v0)-(u1, v1), emitted
// inside a glBegin(GL_QUADS) batch the caller opens and closes.
void TexturedQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);

// A strip of the bound texture cut into slices along one axis: slice edges at along[i] with the
// texture coordinate tex[i] (n edges), from across0 to across1 with the other coordinate running
// from tex0 to tex1. Horizontal strips run along x; vertical ones along y. along_is_u tells whether
// the coordinate along the strip is u (else v).
void DrawSlicedStrip(const float* along, const float* tex, int n, float across0, float across1, float tex0,
                     float tex1, bool vertical, bool along_is_u);

// The skin's stripe over (x0, y0)-(x1, y1) in colour, source alpha over the destination: the
// 4-texel stripe repeats every 4 pixels down from y0. Nothing without a stripe.
void DrawStripeRect(float x0, float y0, float x1, float y1, const Color4f& colour);

}  // namespace qel::gui
