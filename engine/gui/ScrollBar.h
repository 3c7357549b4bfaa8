#pragma once
// qel::gui::ScrollBar: a horizontal or vertical bar whose ball shows and sets an integer position
// between a minimum and a maximum. A press on an end zone steps the position, one in the track
// pages it, one on the ball drags it. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Property.h"
#include "engine/gui/ThemeColor.h"

namespace qel::gui {

enum ScrollBarKind : int32_t {
    sbkHorizontal = 0,
    sbkVertical = 1,
};

class ScrollBar : public GUIObject {
public:
    // Any kind but 0 is vertical; the size is kept as given.
    ScrollBar(float left, float top, float width, float height, int32_t kind);
    ~ScrollBar() override;

    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // While dragging, the ball follows the mouse and the position the ball.
    bool Proc_MouseMove(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;

    // 0 horizontal (Height becomes 15), 1 vertical (Width becomes 15); others draw nothing.
    void SetKind(int32_t kind);
    // Each keeps min <= max and the position within them, without OnChange.
    void SetMax(int32_t value);
    void SetMin(int32_t value);
    // Negative sizes count as 0.
    void SetPageSize(int32_t value);
    // Clamped; a change is reported to OnChange.
    void SetPosition(int32_t value);

    void DrawHorizontal(GUIObject* sender);
    void DrawVertical(GUIObject* sender);

    int32_t GetKind() const { return kind_; }
    int32_t GetMax() const { return max_value_; }
    int32_t GetMin() const { return min_value_; }
    int32_t GetPageSize() const { return page_size_; }
    int32_t GetPosition() const { return position_; }
    int32_t GetBallOffset() const { return ball_offset_; }
    int32_t GetBallLength() const { return ball_length_; }
    float GetMaxSelect() const { return max_select_; }
    bool IsDragging() const { return dragging_; }

    Property<int32_t> Kind;
    Property<int32_t> Max;
    Property<int32_t> Min;
    Property<int32_t> PageSize;
    Property<int32_t> Position;
    int32_t PageStep = 10;
    int32_t Step = 1;
    ThemeColor theme;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(ScrollBar* sender, int32_t position)> OnChange;

private:
    void UpdateBall();
    float Length() const;
    // The mouse position along the bar, from its start.
    int Along(int x, int y) const;
    void DrawBar(bool vertical);

    bool dragging_ = false;
    float grip_ = 0;
    int32_t ball_offset_ = 0;
    int32_t ball_length_ = 0;
    float max_select_ = 0;
    int32_t kind_;
    int32_t max_value_ = 100;
    int32_t min_value_ = 0;
    int32_t position_ = 0;
    int32_t page_size_ = 0;
};

}  // namespace qel::gui
