#pragma once
// The buttons that give the game's screens their look:
// - KSFrameButton, a picture with corner brackets that pulse while it has the focus;
// - KSMenuButton, one strip of the title menu's picture atlas that grows in when first drawn;
// - KSListButton, a row with a text on the left and one on the right over a highlight bar.
// Each class shares its textures among all its instances (the first one made loads them, the
// last one gone frees them). A picture that is missing is 0 x 0 and is not drawn. Main thread
// only, with the OpenGL context current.
#include <cstdint>
#include <memory>

#include "engine/core/String.h"
#include "engine/gui/Button.h"
#include "game/screens/ClassShare.h"

namespace qel {
class KPTLayer;
class Texture2D;
}  // namespace qel

namespace avg {

// The data shared by every KSFrameButton.
struct FrameButtonShare {
    // Loads "System\Frame.TEX" and takes the pulse limit from the canvas width.
    FrameButtonShare();
    ~FrameButtonShare();
    std::unique_ptr<qel::Texture2D> frame;
    // The brackets move out over limit + 2 drawings and back over limit.
    int32_t pulse_limit = 0;
};

class KSFrameButton : public qel::gui::Button {
public:
    // layer is not owned and may be null.
    KSFrameButton(int32_t left, int32_t top, int32_t width, int32_t height, qel::KPTLayer* layer);
    ~KSFrameButton() override;

    // The picture stretched over the button; with the focus the four brackets, moved by the
    // pulse counter, which advances at the next update (once, however often the button was drawn).
    void Draw() override;
    void Update() override;
    // The picture and the brackets' whole way out, with a pixel more on each side.
    bool GetDrawReach(qel::ClipRect* reach) const override;
    // The brackets of a focused button pulse within its reach.
    bool IsResting(std::vector<qel::ClipRect>* moving) const override;
    // Hover sound, then the button's own focus on hover.
    void MouseEntered(qel::GUIObject* sender);

    int32_t GetPulse() const { return pulse_; }
    static FrameButtonShare* GetShare() { return ClassShare<FrameButtonShare>::Get(); }

    qel::KPTLayer* layer = nullptr;

private:
    ClassShare<FrameButtonShare> share_;
    int32_t pulse_ = 0;
    bool pulse_drawn_ = false;  // drawn with the brackets since the last update
};

// The data shared by every KSMenuButton: the two strip atlases and the sizes taken from them.
struct MenuButtonShare {
    MenuButtonShare();
    ~MenuButtonShare();
    std::unique_ptr<qel::Texture2D> normal;
    std::unique_ptr<qel::Texture2D> focused;
    float menu_top = 0;
    float button_width = 0;
    float button_height = 0;
};

class KSMenuButton : public qel::gui::Button {
public:
    // strip 0-15 picks the sixteenth of the atlases this button shows.
    KSMenuButton(double x, int32_t strip);
    ~KSMenuButton() override;

    // A press over the button sounds first.
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    // The draw-state closure: the focused atlas in the focused state, the normal one in every
    // other; during the grow-in the strip is scaled by its progress from the top edge.
    void DrawStrip(qel::gui::Button* sender, int32_t state);
    void MouseEntered(qel::GUIObject* sender);
    // Once grown in: the strip at its full size, with a pixel more on each side; false while it
    // grows (each drawing steps the growth).
    bool GetDrawReach(qel::ClipRect* reach) const override;
    // Resting once grown in.
    bool IsResting(std::vector<qel::ClipRect>* moving) const override;

    float GetProgress() const { return progress_; }
    static MenuButtonShare* GetShare() { return ClassShare<MenuButtonShare>::Get(); }

private:
    ClassShare<MenuButtonShare> share_;
    float progress_ = 0;
    float offset_ = 0;
    float strip_u_ = 0;
};

struct ListButtonShare {
    ListButtonShare();
    ~ListButtonShare();
    std::unique_ptr<qel::Texture2D> bar;
};

class KSListButton : public qel::gui::TextButton {
public:
    // As high as the menu font's characters.
    KSListButton(int32_t left, int32_t top, int32_t width, const char16_t* left_text, const char16_t* right_text);
    ~KSListButton() override;

    // Stores both texts; the right one ends a character width before the button's right edge
    // (at 0 when it is empty; negative when it is wider than the button).
    void SetTexts(const char16_t* left_text, const char16_t* right_text);
    // The bar when focused, then both texts with a black shadow, in white.
    void Draw() override;
    // The bar and both texts with their shadows, with a pixel more on each side.
    bool GetDrawReach(qel::ClipRect* reach) const override;

    const qel::String& GetLeftText() const { return left_text_; }
    const qel::String& GetRightText() const { return right_text_; }
    int32_t GetRightPosition() const { return right_position_; }
    static ListButtonShare* GetShare() { return ClassShare<ListButtonShare>::Get(); }

private:
    ClassShare<ListButtonShare> share_;
    qel::String left_text_;
    qel::String right_text_;
    int32_t right_position_ = 0;
};

}  // namespace avg
