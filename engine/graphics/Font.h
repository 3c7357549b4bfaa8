#pragma once
// qel::Font, a font description (face name, width, height, bold, italic) with change
// notification, and DefaultFont, the engine's global default description.
//
// A description names no host resource: FontUnit turns it into a rendering font. Main thread
// only. Fonts are not copyable (their properties are bound to themselves); Assign copies the
// values.
#include <cstdint>

#include "engine/core/MethodBinding.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"

namespace qel {

class Font {
public:
    // A copy of DefaultFont's values; OnChange unbound. Not for use before DefaultFont exists
    // (during static initialisation).
    Font();
    Font(const String& name, int32_t width, int32_t height, bool bold, bool italic);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font() = default;

    // Copies other's values into this font when other exists and is another font: the name
    // first (then OnChange, when bound, whatever the name was), then width, height, bold and
    // italic through their setters, each of which calls OnChange when its value changes.
    void Assign(const Font* other);

    const String& GetName() const { return name_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }

    // Each setter stores the value and calls OnChange, when bound, only when it differs.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetBold(bool bold);
    void SetItalic(bool italic);

    // Called with the font after a change.
    MethodBinding<void(Font*)> OnChange;

    // The text of the name, null when the name is empty (read-only).
    Property<const char16_t* const> Name;
    // Average character width in pixels; 0 lets the glyph source choose it for the height.
    Property<int32_t> Width;
    // Character height in pixels.
    Property<int32_t> Height;
    Property<bool> Bold;
    Property<bool> Italic;

private:
    void BindProperties();
    const char16_t* GetNameText() const { return name_.GetText(); }
    void Changed();

    String name_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool bold_ = false;
    bool italic_ = false;
};

// The engine's default description: empty name, width 0, height 0, neither bold nor italic until
// the application sets it from its start-up description. Lives for the whole run.
extern Font DefaultFont;

// Assign of font into DefaultFont.
void SetDefaultFont(const Font* font);

}  // namespace qel
