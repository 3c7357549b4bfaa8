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

// Joins two areas when they overlap, or when one box over both is hardly larger than the two
// apart (a drawing of the whole costs something of its own however small its area).
constexpr int64_t kJoinSlack = 64 * 64;

int64_t Size(const ClipRect& area) { return int64_t(area.width) * area.height; }

// Clips the areas to the window, drops the empty ones and joins them until no two overlap.
void JoinAreas(std::vector<ClipRect>& areas) {
    std::erase_if(areas, [](ClipRect& area) { return !ClipToWindow(area); });
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < areas.size() && !joined; ++i)
            for (size_t j = i + 1; j < areas.size() && !joined; ++j) {
                const ClipRect box = BoundingBox(areas[i], areas[j]);
                if (!Overlaps(areas[i], areas[j]) && Size(box) > Size(areas[i]) + Size(areas[j]) + kJoinSlack) continue;
                areas[i] = box;
                areas.erase(areas.begin() + std::ptrdiff_t(j));
                joined = true;
            }
    }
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
    frame_kept_ = false;
    composed_kept_ = false;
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
        composed_kept_ = false;
        // The picture shown is the one this frame would draw: it stays.
        if (shown_is_current_) return Outcome::Kept;
        frame_kept_ = false;
        flow.Draw();
        if (swap) swap();
        shown_is_current_ = true;
        return Outcome::Drawn;
    }
    shown_is_current_ = false;
    if (!moving || !show_part) composed_kept_ = false;
    if (!still && !moving && !every_) {
        areas_.clear();
        if (flow.GetChangedAreas(&areas_)) return DrawChangedAreas(flow, disturbed, swap, show_part);
    }
    frame_kept_ = false;
    if (moving && show_part) {
        ClipRect area;
        if (flow.GetMovingArea(&area) && ClipToWindow(area)) {
            const int32_t width = GetWindowWidth(), height = GetWindowHeight();
            const int32_t y = height - (area.top + area.height);
            if (!part_) part_ = std::make_unique<FramePart>();
            if (still && shown_is_composed_ && part_->Holds(area.left, y, area.width, area.height)) {
                // The window shows the still layers with the moving parts in their area: the
                // area is put back as the still layers left it and drawn over again.
                part_->Restore();
                flow.DrawMoving();
                show_part(area);
                return Outcome::ComposedInPart;
            }
            const bool whole_kept = composed_kept_ && !disturbed && width == kept_width_ && height == kept_height_;
            composed_kept_ = false;
            areas_.clear();
            if (whole_kept && flow.GetChangedAreas(&areas_)) {
                // The back buffer holds the last frame: the still layers are put back under its
                // moving parts and drawn again where they changed, the moving parts over them.
                part_->Restore();
                JoinAreas(areas_);
                if (!areas_.empty()) {
                    drawing_still_layer = true;
                    flow.DrawAreas(areas_);
                    drawing_still_layer = false;
                }
                const bool kept = part_->Keep(area.left, y, area.width, area.height);
                flow.DrawMoving();
                ClipRect box = BoundingBox(composed_area_, area);
                for (const ClipRect& changed : areas_) box = BoundingBox(box, changed);
                show_part(box);
                composed_kept_ = kept;
                composed_area_ = area;
                shown_is_composed_ = kept && still;
                return Outcome::AreasComposedInPart;
            }
            // The still layers drawn in full, the moving parts' area kept before they go over;
            // shown as a part, the whole window, so that the back buffer keeps the frame.
            cache_.reset();
            cache_is_current_ = false;
            drawing_still_layer = true;
            flow.Draw();
            drawing_still_layer = false;
            const bool kept = part_->Keep(area.left, y, area.width, area.height);
            flow.DrawMoving();
            show_part(ClipRect{0, 0, width, height});
            composed_kept_ = kept;
            composed_area_ = area;
            kept_width_ = width;
            kept_height_ = height;
            shown_is_composed_ = kept && still;
            return kept ? Outcome::Composed : Outcome::Drawn;
        }
    }
    composed_kept_ = false;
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

StillFrames::Outcome StillFrames::DrawChangedAreas(FlowControl& flow, bool disturbed,
                                                   const std::function<void()>& swap, const ShowPart& show_part) {
    cache_is_current_ = false;
    shown_is_composed_ = false;
    const int32_t width = GetWindowWidth(), height = GetWindowHeight();
    const bool kept = frame_kept_ && !disturbed && width == kept_width_ && height == kept_height_;
    frame_kept_ = false;
    kept_width_ = width;
    kept_height_ = height;
    if (show_part) {
        // Shown in parts alone, the back buffer keeps the frame: the changed areas are drawn
        // into it and shown.
        if (!kept) {
            flow.Draw();
            show_part(ClipRect{0, 0, width, height});
            frame_kept_ = true;
            return Outcome::Drawn;
        }
        JoinAreas(areas_);
        frame_kept_ = true;
        if (areas_.empty()) return Outcome::Kept;
        flow.DrawAreas(areas_);
        // One box over all the areas is shown: each showing waits for the drawing before it.
        ClipRect box = areas_.front();
        for (const ClipRect& area : areas_) box = BoundingBox(box, area);
        show_part(box);
        return Outcome::AreasDrawnInPart;
    }
    // Otherwise the frame is drawn in the kept picture and shown whole.
    if (!cache_) cache_ = std::make_unique<FrameCache>();
    const bool in_cache = kept && cache_->IsMadeAt(width, height);
    if (!cache_->Begin(width, height)) {
        flow.Draw();
        if (swap) swap();
        return Outcome::Drawn;
    }
    if (in_cache) {
        JoinAreas(areas_);
        if (!areas_.empty()) flow.DrawAreas(areas_);
    } else {
        flow.Draw();
    }
    cache_->End();
    cache_->Present();
    if (swap) swap();
    frame_kept_ = true;
    return in_cache ? Outcome::AreasDrawn : Outcome::Drawn;
}

}  // namespace qel
