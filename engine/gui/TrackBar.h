#pragma once
// qel::gui::TrackBar: a slider whose thumb sets an integer position between Min and Max, dragged
// from a press on the bar. Horizontal when made wider than high. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Property.h"

namespace qel::gui {

class TrackBar : public GUIObject {
public:
    TrackBar(float left, float top, float width, float height);
    ~TrackBar() override;

    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // While dragging, the position follows the mouse along the track.
    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;

    // A change moves a position left outside the range into it.
    virtual void SetMin(int32_t value);
    virtual void SetMax(int32_t value);
    // Clamped into [Min, Max]; any change of the value asked for reaches OnChange.
    virtual void SetPosition(int32_t value);
    virtual void DrawHorizontal(GUIObject* sender);
    virtual void DrawVertical(GUIObject* sender);

    int32_t GetMin() const { return min_; }
    int32_t GetMax() const { return max_; }
    int32_t GetPosition() const { return position_; }
    bool IsVertical() const { return vertical_; }
    bool IsDragging() const { return dragging_; }

    Property<int32_t> Position;
    Property<int32_t> Min;
    Property<int32_t> Max;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(TrackBar* sender, int32_t position)> OnChange;

private:
    int32_t position_ = 0;
    int32_t min_ = 0;
    int32_t max_ = 0;
    bool dragging_ = false;
    bool vertical_;
};

}  // namespace qel::gui
