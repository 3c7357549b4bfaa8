#include "game/screens/ScreenDrawing.h"

#include "engine/graphics/Texture2D.h"

namespace avg {

void DrawTextureOver(qel::Texture2D* texture, float x, float y, float width, float height) {
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    texture->UseDraw(x, y, width / float(texture->GetWidth()), height / float(texture->GetHeight()));
}

}  // namespace avg
