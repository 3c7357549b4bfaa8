#include "engine/app/StillFrames.h"

#include <algorithm>

#include "engine/app/FlowControl.h"
#include "engine/graphics/FrameCache.h"
#include "engine/graphics/RenderState.h"

namespace qel {

namespace {

bool drawing_still_layer = false;

// The area within the window; false when nothing of it is left.
bool ClipToWindow(ClipRect& area) {
    const int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int32_t right = std::min(area.left + area.width, GetWindowWidth());
    const int32_t bottom = std::min(area.top + area.height, GetWindowHeight());
    area = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    return area.width > 0 && area.height > 0;
}

}  // namespace

bool IsDrawingStillLayer() { return drawing_still_layer; }

StillFrames::StillFrames() = default;
StillFrames::~StillFrames() = default;

void StillFrames::Release() {
    cache_.reset();
    part_.reset();
    shown_is_current_ = false;
    cache_is_current_ = false;
    shown_is_composed_ = false;
}

StillFrames::Outcome StillFrames::DrawFrame(FlowControl& flow, bool disturbed, const std::function<void()>& swap,
                                            const ShowPart& show_part) {
    // The screens are asked every frame, so that each compares with the frame before. A still
    // answer comes after the frame's update, which may have made the last change: a picture kept
    // stands for later frames only when it was drawn in a frame that answered still.
    const bool still = flow.IsStill() && !disturbed && !every_;
    const bool moving = !every_ && flow.HasMovingParts();
    if (still && !moving) {
        shown_is_composed_ = false;
        // The picture shown is the one this frame would draw: it stays.
        if (shown_is_current_) return Outcome::Kept;
        flow.Draw();
        if (swap) swap();
        shown_is_current_ = true;
        return Outcome::Drawn;
    }
    shown_is_current_ = false;
    if (moving && show_part) {
        ClipRect area;
        if (flow.GetMovingArea(&area) && ClipToWindow(area)) {
            const int32_t y = GetWindowHeight() - (area.top + area.height);
            if (!part_) part_ = std::make_unique<FramePart>();
            if (still && shown_is_composed_ && part_->Holds(area.left, y, area.width, area.height)) {
                // The window shows the still layers with the moving parts in their area: the
                // area is put back as the still layers left it and drawn over again.
                part_->Restore();
                flow.DrawMoving();
                show_part(area);
                return Outcome::ComposedInPart;
            }
            // The still layers drawn in full, the moving parts' area kept before they go over.
            cache_.reset();
            cache_is_current_ = false;
            drawing_still_layer = true;
            flow.Draw();
            drawing_still_layer = false;
            const bool kept = part_->Keep(area.left, y, area.width, area.height);
            flow.DrawMoving();
            if (swap) swap();
            shown_is_composed_ = kept && still;
            return kept ? Outcome::Composed : Outcome::Drawn;
        }
    }
    if (moving) {
        // The still layers are drawn into the kept picture when they may have changed; the
        // moving parts go over a copy of it.
        bool drawn = false;
        if (!still || !cache_is_current_) {
            cache_is_current_ = false;
            if (!cache_) cache_ = std::make_unique<FrameCache>();
            if (cache_->Begin(GetWindowWidth(), GetWindowHeight())) {
                drawing_still_layer = true;
                flow.Draw();
                drawing_still_layer = false;
                cache_->End();
                drawn = true;
                cache_is_current_ = still;
            }
        }
        if (drawn || cache_is_current_) {
            cache_->Present();
            flow.DrawMoving();
            if (swap) swap();
            shown_is_composed_ = false;
            return Outcome::Composed;
        }
    }
    // Drawn in full (also when no kept picture can be had).
    cache_is_current_ = false;
    shown_is_composed_ = false;
    flow.Draw();
    if (swap) swap();
    return Outcome::Drawn;
}

}  // namespace qel
