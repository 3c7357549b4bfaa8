#pragma once
// qel::gui::Panel: a plain container rectangle with one of four backgrounds (filled, slot frame,
// raised, sunken) and an optional popup menu opened by a right press that no child takes. Main
// thread only.
#include <cstdint>

#include "engine/app/DrawBinding.h"
#include "engine/app/ObjectControl.h"
#include "engine/core/Color.h"
#include "engine/graphics/BlendMode.h"

namespace qel {
class Texture2D;
}

namespace qel::gui {

class MenuItem;

class Panel : public ObjectControl {
public:
    Panel(float left, float top, float width, float height, int32_t style);
    // Deletes the popup menu, then the children.
    ~Panel() override;

    bool Proc_MouseRightDown(int x, int y, uint32_t state) override;
    void Draw() override;
    // Rests while its background's drawing rests (DrawBinding) and its children rest.
    bool IsResting(std::vector<ClipRect>* moving) const override {
        return OnDraw.IsResting() && ObjectControl::IsResting(moving);
    }

    // 1 filled, 2 slot frame, 3 raised, 4 sunken; any other value draws no background.
    void SetStyle(int32_t style);
    void DrawFilled(GUIObject* sender);
    void DrawSlot(GUIObject* sender);
    void DrawRaised(GUIObject* sender);
    void DrawSunken(GUIObject* sender);

    Color4f color{1, 1, 1, 1};
    BlendMode blend;
    // The panel owns it.
    MenuItem* PopupMenu = nullptr;
    DrawBinding<void(GUIObject* sender)> OnDraw;
};

// A framed nine-slice inside (0, 0)-(width, height), shifted by (-ox, -oy): corners of half the
// texture's size, edges stretched from its middle texel row and column, the centre filled in the
// panel's colour. Nothing of the frame without a picture in the texture.
void DrawFilledNineSlice(Texture2D* texture, Panel* panel, float ox, float oy, float width, float height);

}  // namespace qel::gui
