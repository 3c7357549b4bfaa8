#include "engine/app/StillFrames.h"

#include "engine/app/FlowControl.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

bool drawing_still_layer = false;

}  // namespace

bool IsDrawingStillLayer() { return drawing_still_layer; }

StillFrames::StillFrames() = default;
StillFrames::~StillFrames() = default;

void StillFrames::Release() {
    cache_.reset();
    shown_is_current_ = false;
    cache_is_current_ = false;
}

StillFrames::Outcome StillFrames::DrawFrame(FlowControl& flow, bool disturbed, const std::function<void()>& swap) {
    // The screens are asked every frame, so that each compares with the frame before.
    const bool still = flow.IsStill() && !disturbed && !every_;
    const bool moving = !every_ && flow.HasMovingParts();
    if (still && !moving) {
        // The picture shown is the one this frame would draw: it stays.
        if (shown_is_current_) return Outcome::Kept;
        flow.Draw();
        if (swap) swap();
        shown_is_current_ = true;
        return Outcome::Drawn;
    }
    shown_is_current_ = false;
    if (moving) {
        // The still layers are drawn into the kept picture when they may have changed; the
        // moving parts go over a copy of it.
        if (!still || !cache_is_current_) {
            cache_is_current_ = false;
            if (!cache_) cache_ = std::make_unique<FrameCache>();
            if (cache_->Begin(GetWindowWidth(), GetWindowHeight())) {
                drawing_still_layer = true;
                flow.Draw();
                drawing_still_layer = false;
                cache_->End();
                cache_is_current_ = true;
            }
        }
        if (cache_is_current_) {
            cache_->Present();
            flow.DrawMoving();
            if (swap) swap();
            return Outcome::Composed;
        }
    }
    // Drawn in full (also when no kept picture can be had).
    cache_is_current_ = false;
    flow.Draw();
    if (swap) swap();
    return Outcome::Drawn;
}

}  // namespace qel
