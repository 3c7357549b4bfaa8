#pragma once
// The game's small modal forms over the running screen:
// - VT3Select, a yes/no question over a darkening screen that reports the answer through
//   OnResult (not called when the form is cancelled with Esc or the right button);
// - PopForm, a message with one button, which the story scripts open.
// Both are laid out in the menu font, centred on the screen, and end with flow state 4. Their
// owner calls them with flow state 3. Main thread only.
#include <cstdint>

#include "engine/core/MethodBinding.h"
#include "engine/core/String.h"
#include "engine/graphics/Makeup.h"
#include "game/screens/KSFlowObject.h"

namespace qel::gui {
class Button;
}

namespace avg {

class VT3Button;

// The question's and the captions' colour.
inline constexpr float kFormTextColor[4] = {0.769f, 0.851f, 0.941f, 1.0f};

class VT3Select : public KSFormFlow {
public:
    // Lays out the question, sizes and centres the form, puts the yes button in its left half and
    // the no button, which takes the focus, in its right half; plays the opening sound.
    VT3Select(const char16_t* question, const char16_t* yes, const char16_t* no);
    ~VT3Select() override;

    // Darkens the screen under the form, a little more each frame up to about 0.725.
    void Draw() override;
    // Once the darkening has reached its limit.
    bool IsOwnDrawingAtRest() const override;
    // The question over the form.
    void DrawTop() override;

    void YesClicked(qel::gui::Button* sender);
    void NoClicked(qel::gui::Button* sender);

    float GetDarkening() const { return darkening_; }
    const qel::Makeup& GetLayout() const { return layout_; }

    // Called after the form has set its own flow state, with the answer.
    qel::MethodBinding<void(bool yes)> OnResult;
    VT3Button* yes_button = nullptr;
    VT3Button* no_button = nullptr;

private:
    qel::String question_;
    qel::Makeup layout_;
    float darkening_ = 0;
};

class PopForm : public KSFormFlow {
public:
    PopForm(const char16_t* text, const char16_t* caption);
    ~PopForm() override;

    void Update() override {}
    void Draw() override {}
    void DrawTop() override;
    // The text stands.
    bool IsOwnDrawingAtRest() const override { return true; }

    void ButtonClicked(qel::gui::Button* sender);

    const qel::Makeup& GetLayout() const { return layout_; }

    VT3Button* button = nullptr;

private:
    qel::String text_;
    qel::Makeup layout_;
};

}  // namespace avg
