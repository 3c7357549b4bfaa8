/*
 * Implements font descriptions whose setters notify `OnChange` only on a real change, plus the
 * global `DefaultFont` that default-constructed fonts copy.
 */
#include "engine/graphics/Font.h"

namespace qel {

// Built during static initialisation, so a default-constructed `Font` created before this runs
// would copy unset values.
Font DefaultFont(String(), 0, 0, false, false);

Font::Font()
    : name_(DefaultFont.name_), width_(DefaultFont.width_), height_(DefaultFont.height_), bold_(DefaultFont.bold_),
      italic_(DefaultFont.italic_) {
    // Binds the properties to this object's own getters and setters.
    BindProperties();
}

Font::Font(const String& name, int32_t width, int32_t height, bool bold, bool italic)
    : name_(name), width_(width), height_(height), bold_(bold), italic_(italic) {
    BindProperties();
}

void Font::BindProperties() {
    Name.Bind<&Font::GetNameText>(this);
    Width.Bind<&Font::GetWidth, &Font::SetWidth>(this);
    Height.Bind<&Font::GetHeight, &Font::SetHeight>(this);
    Bold.Bind<&Font::IsBold, &Font::SetBold>(this);
    Italic.Bind<&Font::IsItalic, &Font::SetItalic>(this);
}

void Font::Changed() {
    if (OnChange.IsSet()) OnChange(this);
}

// `OnChange` fires once for the name even when it is unchanged, then once per differing value:
// assigning a font whose width and bold differ fires it three times.
void Font::Assign(const Font* other) {
    if (other == nullptr || other == this) return;
    name_ = other->name_;
    Changed();
    SetWidth(other->width_);
    SetHeight(other->height_);
    SetBold(other->bold_);
    SetItalic(other->italic_);
}

void Font::SetWidth(int32_t width) {
    if (width == width_) return;
    width_ = width;
    Changed();
}

void Font::SetHeight(int32_t height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

void Font::SetBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    Changed();
}

void Font::SetItalic(bool italic) {
    if (italic == italic_) return;
    italic_ = italic;
    Changed();
}

void SetDefaultFont(const Font* font) { DefaultFont.Assign(font); }

}  // namespace qel
