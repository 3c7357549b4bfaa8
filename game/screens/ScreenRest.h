#pragma once
// The still-frame answers of a screen built from GUI objects: still while its own drawing and
// every object it draws rest; when only objects that move within known areas move (a focused
// button's bobbing cursors, a frame button's pulse), not still, but drawn again only in those
// areas. A screen keeps one and answers FlowObject::IsStill and GetChangedAreas through it.
// Main thread only.
#include <vector>

#include "engine/app/GUIObject.h"

namespace qel {
class FlowObject;
}

namespace avg {

class ScreenRest {
public:
    // Asked once a frame, from the screen's IsStill. own: the screen's own drawing (Draw and
    // DrawTop) gives the same pixels in this frame and the frames that follow. The screen rests
    // while that holds, no change of screens is pending (its flow state is that of a running
    // screen or of a caller whose screen runs over it) and its objects rest
    // (qel::GUIObject::IsResting); it is still when it rests and nothing moves.
    bool IsStill(const qel::FlowObject& screen, bool own);
    // When the screen rested at the last two questions: the areas where the moving objects were
    // and are (none when nothing moves). False otherwise.
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) const;

private:
    bool resting_ = false;
    bool was_resting_ = false;
    std::vector<qel::ClipRect> moving_;       // at the last question
    std::vector<qel::ClipRect> last_moving_;  // at the one before
};

}  // namespace avg
