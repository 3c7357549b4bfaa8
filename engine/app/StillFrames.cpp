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

ClipRect Union(const ClipRect& a, const ClipRect& b) {
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const int32_t left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int32_t right = std::max(a.left + a.width, b.left + b.width);
    const int32_t bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

bool IsDrawingStillLayer() { return drawing_still_layer; }

StillFrames::StillFrames() = default;
StillFrames::~StillFrames() = default;

void StillFrames::Release() {
    cache_.reset();
    shown_is_current_ = false;
    cache_is_current_ = false;
    shown_is_composed_ = false;
}

StillFrames::Outcome StillFrames::DrawFrame(FlowControl& flow, bool disturbed, const std::function<void()>& swap,
                                            const ShowPart& show_part) {
    // The screens are asked every frame, so that each compares with the frame before.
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
    if (moving) {
        // The still layers are drawn into the kept picture when they may have changed; the
        // moving parts go over a copy of it.
        bool redrawn = false;
        if (!still || !cache_is_current_) {
            cache_is_current_ = false;
            if (!cache_) cache_ = std::make_unique<FrameCache>();
            if (cache_->Begin(GetWindowWidth(), GetWindowHeight())) {
                drawing_still_layer = true;
                flow.Draw();
                drawing_still_layer = false;
                cache_->End();
                cache_is_current_ = true;
                redrawn = true;
            }
        }
        if (cache_is_current_) {
            ClipRect area;
            const bool known = flow.GetMovingArea(&area);
            if (known) ClipToWindow(area);
            if (show_part && known && !redrawn && shown_is_composed_ && shown_area_known_) {
                // The window shows the kept picture already: only where the moving parts were
                // and are now changes.
                const ClipRect part = Union(shown_area_, area);
                if (part.width > 0 && part.height > 0) {
                    cache_->PresentPart(part.left, GetWindowHeight() - (part.top + part.height), part.width, part.height);
                    flow.DrawMoving();
                    show_part(part);
                }
                shown_area_ = area;
                return Outcome::ComposedInPart;
            }
            cache_->Present();
            flow.DrawMoving();
            if (swap) swap();
            shown_is_composed_ = true;
            shown_area_known_ = known;
            shown_area_ = area;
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
