/*
 * Cuts the frame texture into nine pieces at an eighth from each edge and draws them as the form's
 * background, over the form and 8 pixels beyond it. GetFramePieces maps each texture region to
 * form coordinates, and DrawFrame binds the texture and emits all nine quads in one batch.
 */
#include "game/screens/KSForm.h"

#include <GL/glew.h>

#include "engine/graphics/Texture2D.h"
#include "engine/gui/SkinDrawing.h"
#include "game/story/PictureLoaders.h"

namespace avg {

std::array<FramePiece, 9> GetFramePieces(int32_t width, int32_t height) {
    const float w = float(width);
    const float h = float(height);
    constexpr float a = 0.125f;
    constexpr float b = 0.875f;
    // For a form 200 wide, the right column spans x 192 to 208, so the 16-pixel border straddles
    // the form edge.
    return {{
        {0, 0, a, a, -8, -8, 8, 8},                  // top-left corner
        {b, 0, 1, a, w - 8, -8, w + 8, 8},           // top-right corner
        {0, b, a, 1, -8, h - 8, 8, h + 8},           // bottom-left corner
        {b, b, 1, 1, w - 8, h - 8, w + 8, h + 8},    // bottom-right corner
        {a, 0, b, a, 8, -8, w - 8, 8},               // top edge
        {a, b, b, 1, 8, h - 8, w - 8, h + 8},        // bottom edge
        {0, a, a, b, -8, 8, 8, h - 8},               // left edge
        {b, a, 1, b, w - 8, 8, w + 8, h - 8},        // right edge
        {a, a, b, b, 8, 8, w - 8, h - 8},            // centre
    }};
}

KSForm::KSForm(int32_t left, int32_t top, int32_t width, int32_t height)
    : Form(float(left), float(top), float(width), float(height), nullptr),
      frame_(LoadTexture2D(u"System\\SystemBox.TEX", 0)) {
    OnDraw.SetResting(decltype(OnDraw)::Bind<&KSForm::DrawFrame>(this));
}

KSForm::~KSForm() {
    frame_.reset();
}

void KSForm::DrawFrame(qel::GUIObject*) {
    // A texture whose GL name is 0 is treated as missing.
    if (frame_ == nullptr || frame_->GetGLName() == 0) return;
    frame_->Use();
    glBegin(GL_QUADS);
    for (const FramePiece& p : GetFramePieces(int32_t(GetWidth()), int32_t(GetHeight())))
        qel::gui::TexturedQuad(p.x0, p.y0, p.x1, p.y1, p.s0, p.t0, p.s1, p.t1);
    glEnd();
}

}  // namespace avg
