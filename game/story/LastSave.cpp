/*
 * Animates the notice. Update steps a frame counter each time more than frame_interval has passed,
 * cycling from 1 to frame_count. Draw picks that frame's horizontal band of the texture and scales
 * it into rect, using the alpha the fade wrapper has set.
 */
#include "game/story/LastSave.h"

#include "engine/core/Clock.h"
#include "engine/graphics/RenderState.h"
#include "engine/gui/FadeObject.h"
#include "game/story/PictureLoaders.h"

namespace avg {

LastSave::LastSave() = default;

LastSave::~LastSave() = default;

void LastSave::Update() {
    const double now = qel::GetDoubleTime();
    if (started && now - frame_time <= frame_interval) return;
    if (started) {
        ++frame;
        // With frame_count 2 the frames run 0, 1, 2, 1, 2, and so on.
        if (frame > frame_count) frame = 1;
    }
    started = true;
    frame_time = now;
}

void LastSave::Draw() {
    if (texture == nullptr || frame_count <= 0 || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    const float canvas_width = float(qel::GetCanvasWidth());
    const float canvas_height = float(qel::GetCanvasHeight());
    // Frame 0 (before the first interval) shows the first picture, as frame 1 does.
    const int shown = frame < 1 ? 1 : frame;
    // Each frame takes 1/frame_count of the texture's height; with 2 frames, frame 2 starts at v
    // 0.5.
    const float dv = 1.0f / float(frame_count);
    const float width = rect[2] * canvas_width;
    const float height = rect[3] * canvas_height;
    texture->color.a = Alpha;
    // The vertical scale divides by dv because only one band of the texture is drawn.
    texture->DrawPartScaled(rect[0] * canvas_width, rect[1] * canvas_height, 0.0f, float(shown - 1) * dv, 1.0f, dv,
                            width / float(texture->GetWidth()), height / (float(texture->GetHeight()) * dv));
}

qel::VisualObject* MakeLastSaveNotice() {
    auto* notice = new qel::FadeObject<LastSave>(4.0);
    notice->SetFadeRange(2.0, 0.0);
    notice->texture = LoadLocalTexture2D(u"LastSave.TEX", 0);
    notice->rect[0] = 0.8f;
    notice->rect[1] = 0.05f;
    notice->rect[2] = 0.2f;
    notice->rect[3] = 0.05f;
    notice->frame_count = 2;
    return notice;
}

}  // namespace avg
