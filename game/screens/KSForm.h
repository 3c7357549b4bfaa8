#pragma once
// The framed form of the game's screens: a form without caption whose background is a nine-piece
// frame cut from "System\SystemBox.TEX", reaching 8 pixels outside the form on every side.
// Children, input and dragging are the form's. Main thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/gui/Form.h"

namespace qel {
class Texture2D;
}

namespace avg {

// One piece of the frame: the texture rectangle (s0, t0)-(s1, t1) drawn over the screen
// rectangle (x0, y0)-(x1, y1), in the form's coordinates.
struct FramePiece {
    float s0, t0, s1, t1;
    float x0, y0, x1, y1;
};

// The nine pieces for a form of width x height (whole pixels), in drawing order: the four
// corners, the top, bottom, left and right edges, the centre. A small form gives edge and centre
// pieces of zero or negative extent; they are still drawn.
std::array<FramePiece, 9> GetFramePieces(int32_t width, int32_t height);

class KSForm : public qel::gui::Form {
public:
    KSForm(int32_t left, int32_t top, int32_t width, int32_t height);
    // Deletes the frame texture, then the form.
    ~KSForm() override;

    // The form's background closure: the nine pieces as one batch of textured quads with the
    // texture's own colour and blend mode; nothing while the texture is missing.
    void DrawFrame(qel::GUIObject* sender);

    qel::Texture2D* GetFrameTexture() const { return frame_.get(); }

private:
    std::unique_ptr<qel::Texture2D> frame_;
};

}  // namespace avg
