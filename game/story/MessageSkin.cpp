#include "game/story/MessageSkin.h"

#include "engine/graphics/RenderState.h"

namespace avg {

qel::ObjectList<qel::_Object> MessageSkinObjects;
qel::Texture2D* SelectBoxTexture = nullptr;
qel::Texture2D* SelectCursorTexture = nullptr;
qel::Texture2D* SelectCurrentTexture = nullptr;
std::unique_ptr<qel::TileFont> MessageFont;
std::unique_ptr<qel::TileFont> LargeMessageFont;
std::unique_ptr<qel::TileFont> MenuFont;

void DrawSelectBox(const qel::RectScope& rect, const qel::Color4f& color, float) {
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color.r, color.g, color.b, color.a);
    glBegin(GL_QUADS);
    glVertex2f(rect.Left, rect.Top);
    glVertex2f(rect.Left + rect.Width, rect.Top);
    glVertex2f(rect.Left + rect.Width, rect.Top + rect.Height);
    glVertex2f(rect.Left, rect.Top + rect.Height);
    glEnd();
}

}  // namespace avg
