/*
 * Implements three widgets that share Label's text, theme and OnDraw plumbing. Label binds its
 * Text property to the stored string and resizes on each change. DrawText renders the shadow, the
 * text and the underline, and GetDrawReach reports the pixels that drawing can touch. TexLabel and
 * RichTextLabel reuse the base but rebind OnDraw to their own drawing, and RichTextLabel also
 * rebinds the text's change closure to wrap the text instead of resizing the label.
 */
#include "engine/gui/Label.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/WidgetText.h"

namespace qel::gui {
namespace {

// Scales only the alpha of a copy, so the theme's stored colour is left as it is; alpha 0.8 with
// Alpha 0.5 gives 0.4.
Color4f TimesAlpha(Color4f colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

}  // namespace

Label::Label() {
    Setup();
}

Label::Label(float left, float top) : GUIObject(left, top, 0, 0) {
    Setup();
}

Label::Label(float left, float top, const char16_t* text) : GUIObject(left, top, 0, 0) {
    Setup();
    // Setup runs first so that this assignment goes through the binding into text_, with
    // UpdateSize already set as its change closure.
    Text = text;
}

Label::~Label() = default;

void Label::Setup() {
    Text.Bind(&text_);
    Text.changed = MethodBinding<void()>::Bind<&Label::UpdateSize>(this);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&Label::DrawText>(this));
}

void Label::UpdateSize() {
    if (FixedSize) return;
    Width = TextWidth(font, text_);
    Height = float(FontHeight(font));
}

void Label::Draw() {
    if (OnDraw) OnDraw(this);
}

bool Label::Proc_MouseLeftDown(int, int, uint32_t) {
    if (!IsMouseOver()) return false;
    if (OnClick) OnClick(this);
    return true;
}

void Label::DrawText(GUIObject* sender) {
    if (sender != this || text_.IsEmpty() || font == nullptr) return;
    // The shadow goes first, one pixel right and down in theme colour 2, so that the text in
    // colour 7 lands over it.
    if (TextShadow) DrawWidgetText(font, TimesAlpha(theme[2], Alpha), 1, 1, text_);
    const Color4f text_colour = TimesAlpha(theme[7], Alpha);
    DrawWidgetText(font, text_colour, 0, 0, text_);
    if (Underline) {
        UnbindAllTextures();
        DisableLineSmooth();
        DisableLineStipple();
        // The glyphs' own blend, set here: the line does not count on the state its text left.
        SetBlendMode(1);
        // The line sits on the font's last pixel row, for example y 13 for a font 14 high, and
        // spans the label's width rather than the text's.
        const float y = float(FontHeight(font) - 1);
        glColor4f(text_colour.r, text_colour.g, text_colour.b, text_colour.a);
        glBegin(GL_LINES);
        glVertex2f(0, y);
        glVertex2f(GetWidth(), y);
        glEnd();
    }
}

bool Label::GetDrawReach(ClipRect* reach) const {
    const auto own = decltype(OnDraw)::Bind<&Label::DrawText>(const_cast<Label*>(this));
    // This reach only knows the label's own DrawText; any other OnDraw, a subclass's included,
    // gets false.
    if (OnDraw.GetFunction() != own.GetFunction() || OnDraw.GetObject() != own.GetObject()) return false;
    float left = 0, top = 0, right = 0, bottom = 0;
    RectScope bounds;
    if (font != nullptr && !text_.IsEmpty() && font->GetStringBounds(0, 0, text_.GetText(), -1, &bounds)) {
        left = bounds.Left, top = bounds.Top, right = bounds.GetRight(), bottom = bounds.GetBottom();
        if (TextShadow) right += 1, bottom += 1;
    }
    if (Underline && font != nullptr) {
        const float y = float(FontHeight(font) - 1);
        left = std::min(left, 0.0f), right = std::max(right, GetWidth());
        // The underline widens the box to the label's width and one pixel above and below its row;
        // with a font 14 high the row is 13, so the box covers 12 to 14.
        top = std::min(top, y - 1), bottom = std::max(bottom, y + 1);
    }
    *reach = PixelsCovering(left, top, right, bottom, 1);
    return true;
}

TexLabel::TexLabel(float left, float top, Texture2D* texture, bool owns)
    : Label(left, top), texture_(texture), owns_texture_(owns) {
    if (texture_ != nullptr) {
        Width = float(texture_->GetWidth());
        Height = float(texture_->GetHeight());
        SetTexRect(0, 0, texture_->GetWidth(), texture_->GetHeight());
    } else {
        Width = 0;
        Height = 0;
    }
    // This replaces Label's text drawing, so Text no longer shows on screen and GetDrawReach
    // answers false.
    OnDraw.SetResting(decltype(OnDraw)::Bind<&TexLabel::DrawTexture>(this));
}

TexLabel::~TexLabel() {
    if (owns_texture_) delete texture_;
    texture_ = nullptr;
}

void TexLabel::SetTexRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // An absent or empty texture (a missing picture loads as 0 x 0) keeps the rectangle empty.
    if (texture_ != nullptr && texture_->GetWidth() > 0 && texture_->GetHeight() > 0) {
        const float tw = float(texture_->GetWidth());
        const float th = float(texture_->GetHeight());
        // Converts pixels to the 0..1 range the draw call takes; on a 256 x 128 texture, 64, 32,
        // 32, 32 becomes 0.25, 0.25, 0.125, 0.25.
        tex_rect_.Set(float(x) / tw, float(y) / th, float(width) / tw, float(height) / th);
    } else {
        tex_rect_.Set(0, 0, 0, 0);
    }
    source_width_ = width;
    source_height_ = height;
    Width = float(width);
    Height = float(height);
}

void TexLabel::DrawTexture(GUIObject* sender) {
    if (sender != this || texture_ == nullptr) return;
    if (texture_->GetWidth() <= 0 || texture_->GetHeight() <= 0 || source_width_ == 0 || source_height_ == 0)
        return;
    // The scale is the label's size over the source size, so a 32-wide rectangle in a 64-wide
    // label draws at scale 2.
    texture_->DrawPartScaled(0, 0, tex_rect_.Left, tex_rect_.Top, tex_rect_.Width, tex_rect_.Height,
                             GetWidth() / float(source_width_), GetHeight() / float(source_height_));
}

RichTextLabel::RichTextLabel(float left, float top, float width, float height) : Label(left, top) {
    Width = width;
    Height = height;
    FixedSize = true;
    Text.changed = MethodBinding<void()>::Bind<&RichTextLabel::Layout>(this);
    OnDraw.SetResting(decltype(OnDraw)::Bind<&RichTextLabel::DrawText>(this));
}

RichTextLabel::~RichTextLabel() = default;

void RichTextLabel::Layout() {
    layout_.rects.Clear();
    layout_.height = 0;
    if (font != nullptr) {
        const int32_t alignment = Alignment == 2 || Alignment == 3 ? Alignment : 1;
        // The wrap width is the label's width truncated to whole pixels.
        font->LayoutWrapped(layout_, GetTextString().GetText(), static_cast<int32_t>(GetWidth()), alignment);
    }
    // Without a font the layout stays empty and the height drops to 0.
    Height = float(layout_.height);
}

void RichTextLabel::DrawText(GUIObject* sender) {
    if (sender != this || GetTextString().IsEmpty() || font == nullptr) return;
    // This sets the shared font's colour, and the colour stays on the font after the call.
    font->color = theme[7];
    font->DrawLayout(0, 0, layout_, GetTextString().GetText(), -1);
}

}  // namespace qel::gui
