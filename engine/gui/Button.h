#pragma once
// qel::gui::Button, a push button that draws itself in four states and reports a click, and
// qel::gui::TextButton, a button with a caption. Both are selectable: the owner's keyboard
// selection list takes them. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/gui/ThemeColor.h"

namespace qel {

// Where a caption sits in its widget; values other than these place it as centre does.
enum TextAlignment : int32_t {
    taLeft = 1,
    taCenter = 2,
    taRight = 3,
};

}  // namespace qel

namespace qel::gui {

// The states a button draws in.
enum ButtonDrawState : int32_t {
    bdsNormal = 0,
    bdsDisabled = 1,
    bdsFocused = 2,
    bdsPressed = 3,
};

class Button : public GUIObject {
public:
    Button();
    Button(float left, float top, float width, float height);
    ~Button() override;

    // Draws through OnDraw in the state: disabled over pressed over focused over normal.
    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // A press over the button presses it; gives whether it did.
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    // Any release ends a press and is then taken; over the button it also clicks.
    bool Proc_MouseLeftUp(int x, int y, uint32_t state) override;
    // Pad button 6 counts as Enter, through Proc_KeyDown.
    bool Proc_JoystickDown(int button) override;
    // Enter and Space click the button.
    bool Proc_KeyDown(int key) override;
    // The space character is taken without a click: the same press has come as the Space key.
    bool Proc_Char(char16_t character) override;

    // The mouse-enter closure: focuses the button.
    void OnMouseEnter(GUIObject* sender);
    // The default face: the shaded face in the state's colour inside the rounded frame.
    void DrawFace(Button* sender, int32_t state);

    // The state Draw passes to OnDraw.
    int32_t GetDrawState() const;
    bool IsPressed() const { return pressed_; }

    ThemeColor theme;
    DrawBinding<void(Button* sender, int32_t state)> OnDraw;
    MethodBinding<void(Button* sender)> OnClick;

private:
    void Setup();

    bool pressed_ = false;
};

class TextButton : public Button {
public:
    TextButton();
    TextButton(float left, float top, float width, float height, const char16_t* caption);
    ~TextButton() override;

    // The face (when draw_face) with the caption in theme colour 7, at half alpha when disabled.
    void DrawFace(Button* sender, int32_t state);
    // Where DrawFace puts the caption's top-left corner.
    float GetCaptionX() const;
    float GetCaptionY() const;

    qel::TextAlignment GetTextAlignment() const { return text_alignment_; }
    void SetTextAlignment(qel::TextAlignment alignment) { text_alignment_ = alignment; }
    int32_t GetCaptionWidth() const { return caption_width_; }

    Property<qel::TextAlignment> TextAlignment;
    PropertyString Caption;
    // When false only the caption is drawn.
    bool draw_face = true;

private:
    void Setup();
    void MeasureCaption();

    qel::TextAlignment text_alignment_ = taCenter;
    String caption_;
    int32_t caption_width_ = 0;
};

}  // namespace qel::gui
