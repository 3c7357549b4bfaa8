#include "game/screens/ScreenDrawing.h"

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
    picture->Draw(0, 0, double(qel::GetCanvasWidth()) / picture->GetWidth(),
                  double(qel::GetCanvasHeight()) / picture->GetHeight());
}

}  // namespace avg
