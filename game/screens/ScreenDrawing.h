#pragma once
// Drawing helpers of the screens' widgets. Main thread only, with the OpenGL context current.
#include <cstdint>

namespace qel {
class KPT;
class Texture2D;
}  // namespace qel

namespace avg {

// The whole texture stretched over (x, y, width, height), with its own colour and blend mode.
// Nothing for a null or empty texture (a picture that was missing), so no division by a zero
// size reaches the drawing.
void DrawTextureOver(qel::Texture2D* texture, float x, float y, float width, float height);
// A screen's background: the picture from (0, 0) stretched over the canvas; nothing for a null or
// empty picture.
void DrawPictureOverCanvas(qel::KPT* picture);
// Whether DrawPictureOverCanvas(picture) covers every pixel of the canvas (and so of the window)
// opaquely as the picture now stands: the picture's own answer (qel::KPT::IsOpaque), since it is
// drawn over the whole canvas; false for a null picture.
bool PictureCoversCanvas(const qel::KPT* picture);
// Multiplies what the canvas holds by one minus a grey that runs from top at the top edge to
// bottom at the bottom edge; untextured.
void DarkenCanvas(float top, float bottom);

}  // namespace avg
