/*
 * Scale-to-fit drawing helpers for the screens. Each divides the target size by the source size to
 * get its scale factors, and returns first when the source is null or has a zero size.
 * DarkenCanvas multiplies the canvas by a vertical grey gradient.
 */
#include "game/screens/ScreenDrawing.h"

#include <GL/glew.h>

#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

void DrawTextureOver(qel::Texture2D* texture, float x, float y, float width, float height) {
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    texture->UseDraw(x, y, width / float(texture->GetWidth()), height / float(texture->GetHeight()));
}

void DrawPictureOverCanvas(qel::KPT* picture) {
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    // A 640-pixel-wide picture on a 1280-pixel canvas gets an x scale of 2.
    picture->Draw(0, 0, double(qel::GetCanvasWidth()) / picture->GetWidth(),
                  double(qel::GetCanvasHeight()) / picture->GetHeight());
}

bool PictureCoversCanvas(const qel::KPT* picture) { return picture != nullptr && picture->IsOpaque(); }

void DarkenCanvas(float top, float bottom) {
    qel::UnbindAllTextures();
    // The destination becomes destination x (1 - source colour); with top 0.5 the top edge is
    // halved, and the vertex colours blend down to bottom.
    qel::SetBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    const float w = float(qel::GetCanvasWidth());
    const float h = float(qel::GetCanvasHeight());
    glBegin(GL_QUADS);
    glColor4f(top, top, top, 1.0f);
    glVertex2f(0, 0);
    glVertex2f(w, 0);
    glColor4f(bottom, bottom, bottom, 1.0f);
    glVertex2f(w, h);
    glVertex2f(0, h);
    glEnd();
}

}  // namespace avg
