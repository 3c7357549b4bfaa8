/*
 * Keeps two frames of rest state. Each IsStill call moves the current answer and moving areas into
 * the previous fields before it recomputes them, so GetChangedAreas can give both the old and the
 * new areas to redraw.
 */
#include "game/screens/ScreenRest.h"

#include "engine/app/FlowObject.h"

namespace avg {

bool ScreenRest::IsStill(const qel::FlowObject& screen, bool own) {
    was_resting_ = resting_;
    // The swap keeps the previous areas, and the clear empties the buffer for this frame's areas.
    last_moving_.swap(moving_);
    moving_.clear();
    const int state = screen.GetFlowState();
    const bool running = state == qel::FlowObject::fosNone || state == qel::FlowObject::fosRun ||
                         state == qel::FlowObject::fosCall || state == qel::FlowObject::fosCallOverlay;
    resting_ = own && running && screen.next_object == nullptr && screen.objects.IsResting(&moving_);
    // When the screen is not resting, no areas are kept, so the next frame's previous areas are
    // empty.
    if (!resting_) moving_.clear();
    return resting_ && moving_.empty();
}

bool ScreenRest::GetChangedAreas(std::vector<qel::ClipRect>* areas) const {
    if (!resting_ || !was_resting_) return false;
    areas->insert(areas->end(), last_moving_.begin(), last_moving_.end());
    areas->insert(areas->end(), moving_.begin(), moving_.end());
    return true;
}

}  // namespace avg
