#pragma once
// qel::StillFrames: the main loop's drawing of one frame, which draws again only what may have
// changed. A frame is drawn in full unless nothing disturbed the screens since the last frame (no
// window message, no input event) and the flow control reports them still (FlowControl::IsStill:
// no change of screens, and every screen drawn sure that it is at rest). A still frame without
// moving parts is not drawn at all: the picture shown stays. A screen with moving parts (the
// waiting message's cursor) has its still layers drawn into a kept picture (FrameCache) whenever
// they may have changed, and each frame that picture is copied to the back buffer and the moving
// parts drawn over it. Where the window can show a part of the back buffer alone and the screen
// tells where its moving parts go, no picture of the whole is kept: the still layers are drawn
// into the back buffer, the moving parts' area of them kept (FramePart), and while the screen
// stays still each frame puts that area back, draws the moving parts over it and shows that
// area alone. A screen that is never still but tells where its drawing changes (FlowObject::
// GetChangedAreas) has its whole frame kept, and while nothing else disturbs it each frame draws
// only its changed areas over that frame: where the window can show parts, in the back buffer,
// which keeps the frame as long as only parts are shown; elsewhere in a kept picture of the whole
// window that is shown whole. A screen with moving parts that tells where its still layers
// change has, where the window can show parts, its last frame kept in the back buffer the same
// way: the still layers under the moving parts are put back, drawn again in the changed areas,
// and the moving parts drawn over them. Main thread only, with the context current.
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/GUIObject.h"

namespace qel {

class FlowControl;
class FrameCache;
class FramePart;

// True while the still layers of the screens are being drawn apart from their moving parts: the
// moving parts are then left out (they are drawn by FlowObject::DrawMoving).
bool IsDrawingStillLayer();

class StillFrames {
public:
    // How a frame went: drawn in full, left standing, composed from the kept picture and shown
    // whole, or composed and shown only where the moving parts go; or the kept picture of the
    // last frame drawn again in the changed areas and shown whole, or shown in those areas alone;
    // or the last frame's still layers drawn again in their changed areas, the moving parts over
    // them, and shown in those areas alone.
    enum class Outcome { Drawn, Kept, Composed, ComposedInPart, AreasDrawn, AreasDrawnInPart, AreasComposedInPart };
    // Shows the part of the back buffer (window pixels from the top left) alone; the rest of the
    // window keeps what it shows.
    using ShowPart = std::function<void(const ClipRect& part)>;

    StillFrames();
    ~StillFrames();
    StillFrames(const StillFrames&) = delete;
    StillFrames& operator=(const StillFrames&) = delete;

    // Draws the frame of the flow control; swap shows a new picture (it is not called when the
    // picture shown stays); show_part, when the window has it, shows a part alone. disturbed: a
    // message or an input event came since the last frame.
    Outcome DrawFrame(FlowControl& flow, bool disturbed, const std::function<void()>& swap,
                      const ShowPart& show_part = nullptr);

    // Every frame drawn in full (true), or still frames kept (false, the default).
    void SetDrawEveryFrame(bool every) { every_ = every; }
    bool GetDrawEveryFrame() const { return every_; }
    // Frees the kept picture (before the context goes); the next still frame is drawn afresh.
    void Release();

private:
    // The frame of a screen that tells its changed areas (areas_), through the kept picture.
    Outcome DrawChangedAreas(FlowControl& flow, bool disturbed, const std::function<void()>& swap,
                             const ShowPart& show_part);

    std::unique_ptr<FrameCache> cache_;
    std::unique_ptr<FramePart> part_;  // the still layers under the moving parts' area
    bool shown_is_current_ = false;  // the picture shown is what the still screens draw
    bool cache_is_current_ = false;  // the kept picture holds the still layers of the last frame
    // The picture shown is the still layers with the moving parts drawn in the area part_ holds.
    bool shown_is_composed_ = false;
    // The last frame shown is kept, kept_width_ x kept_height_: in the back buffer while frames
    // are shown in parts, else in the kept picture.
    bool frame_kept_ = false;
    int32_t kept_width_ = 0, kept_height_ = 0;
    std::vector<ClipRect> areas_;  // the changed areas of this frame
    // The back buffer holds the last frame, kept_width_ x kept_height_, whole: the still layers
    // with the moving parts drawn over composed_area_, whose still layers part_ holds.
    bool composed_kept_ = false;
    ClipRect composed_area_;
    bool every_ = false;
};

}  // namespace qel
