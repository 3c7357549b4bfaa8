#include "game/screens/ScreenDrawing.h"

#include <GL/glew.h>

#include "engine/graphics/KPT.h"
#include "engine/graphics/KPTLayerPOT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

void DrawTextureOver(qel::Texture2D* texture, float x, float y, float width, float height) {
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    texture->UseDraw(x, y, width / float(texture->GetWidth()), height / float(texture->GetHeight()));
}

void DrawPictureOverCanvas(qel::KPT* picture) {
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return;
    picture->Draw(0, 0, double(qel::GetCanvasWidth()) / picture->GetWidth(),
                  double(qel::GetCanvasHeight()) / picture->GetHeight());
}

bool PictureCoversCanvas(const qel::KPT* picture) {
    if (picture == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return false;
    for (int32_t i = 0; i < picture->GetLayerCount(); ++i) {
        const qel::KPTLayer* layer = picture->GetLayer(i);
        // A layer of the other kinds makes its textures on first use: it is not counted on.
        const auto* bars = dynamic_cast<const qel::KPTLayerPOT*>(layer);
        if (bars == nullptr || !layer->visible || bars->GetBarCount() == 0) continue;
        if (layer->color_type != qel::ColorTypeLum && layer->color_type != qel::ColorTypeRGB) continue;
        if (layer->blend.enabled || layer->color.a < 1.0f) continue;
        if (layer->left <= 0 && layer->top <= 0 && layer->left + layer->width >= picture->GetWidth() &&
            layer->top + layer->height >= picture->GetHeight())
            return true;
    }
    return false;
}

void DarkenCanvas(float top, float bottom) {
    qel::UnbindAllTextures();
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
