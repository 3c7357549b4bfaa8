#pragma once
// The display widgets: qel::gui::Label, one line of text that sizes itself to its text;
// qel::gui::TexLabel, a rectangle of a texture in place of text; qel::gui::RichTextLabel, text
// wrapped at a fixed width by the tile font. A press over any of them reports OnClick. Without a
// font the text measures 0 x 0 and is not drawn. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Geometry.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/graphics/Makeup.h"
#include "engine/gui/ThemeColor.h"

namespace qel {
class Texture2D;
}

namespace qel::gui {

class Label : public GUIObject {
public:
    Label();
    Label(float left, float top);
    Label(float left, float top, const char16_t* text);
    ~Label() override;

    // Calls OnDraw with the label.
    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // A press over the label reports OnClick and is taken.
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;

    // The text's change closure: unless FixedSize, the size of the text in the font.
    void UpdateSize();
    // The default OnDraw: the text (and its shadow and underline), its colours' alpha times Alpha.
    void DrawText(GUIObject* sender);
    // While the default OnDraw draws: the text with its shadow and underline, with a pixel more on
    // each side.
    bool GetDrawReach(ClipRect* reach) const override;

    PropertyString Text;
    bool FixedSize = false;
    bool Underline = false;
    bool TextShadow = false;
    ThemeColor theme;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(Label* sender)> OnClick;

protected:
    const String& GetTextString() const { return text_; }

private:
    void Setup();

    String text_;
};

class TexLabel : public Label {
public:
    // With owns set the label deletes the texture when it goes. Sized by the whole texture;
    // 0 x 0 without one.
    TexLabel(float left, float top, Texture2D* texture, bool owns);
    ~TexLabel() override;

    // The shown rectangle in texture pixels; the label takes its size. Without a texture, or over
    // an empty one, the rectangle stays empty and only the sizes are set.
    void SetTexRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The OnDraw: the rectangle stretched to the label's size; nothing while there is nothing to show.
    void DrawTexture(GUIObject* sender);

    Texture2D* GetTexture() const { return texture_; }
    const RectScope& GetTexRect() const { return tex_rect_; }
    int32_t GetSourceWidth() const { return source_width_; }
    int32_t GetSourceHeight() const { return source_height_; }

private:
    Texture2D* texture_;
    bool owns_texture_;
    int32_t source_width_ = 0;
    int32_t source_height_ = 0;
    RectScope tex_rect_;
};

class RichTextLabel : public Label {
public:
    RichTextLabel(float left, float top, float width, float height);
    ~RichTextLabel() override;

    // The text's change closure: wraps the text at the label's width; the label takes the height.
    void Layout();
    // The OnDraw: the laid-out text in theme colour 7 (Alpha is not applied).
    void DrawText(GUIObject* sender);

    const Makeup& GetLayout() const { return layout_; }
    // For the caller's per-character colours, which the next layout keeps.
    Makeup& GetLayout() { return layout_; }

    // 1 left, 2 centre, 3 right; any other value left.
    int32_t Alignment = 1;

private:
    Makeup layout_;
};

}  // namespace qel::gui
