#pragma once
// Taking a story message apart, and laying out vertical text. A message may start with a speaker
// ("【" key "】"), carries a body, and may hold one end code that decides whether the message ends
// its page and whether the page is written in lines or in columns; the markers "%B1S", "%B1E",
// "%B2S" and "%B2E" are dropped. Vertical text stands in h x h squares, in columns from right
// to left 1.5h apart. Plain functions over texts; the message box uses them.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/graphics/Makeup.h"

namespace avg {

// A message split into its speaker, its body and what its end code says.
struct MessageParts {
    bool has_speaker = false;
    std::u16string speaker_key;  // between the brackets (or all after "【" without "】")
    std::u16string body;         // the end code removed, its column breaks appended
    bool ends_page = true;
    bool vertical = false;
};

// Splits the message; a "【" without "】" writes the error line and gives no body.
MessageParts SplitMessage(std::u16string_view message);

// Removes every marker from the page text.
void RemoveMessageMarkers(std::u16string& text);

// True for a host call that the compiler runs at once while collecting messages: a name that
// begins with "MES" or with "ShowMessage".
bool IsMessageCommand(const char16_t* name);

// Appends count squares of edge h at (x, y) downwards and sets the layout's end below the last;
// nothing for count 0.
void PlaceColumnRun(qel::Makeup& layout, int32_t count, int32_t x, int32_t y, int32_t h);

// Lays out text (length units) in columns of column_height pixels with squares of edge h: "\n"
// starts the next column, "\r" ends the run at the column's bottom, and each of them gets an
// empty rectangle. The vertical forms of "…", "「", "」" and the quotes (GetVerticalUnit)
// replace them in the text itself.
// Nothing for a null or empty text, a column height of 0 or less or h of 0 or less; a column
// always takes at least one unit, however short it is.
void LayoutVerticalText(qel::Makeup& layout, char16_t* text, int32_t length, int32_t column_height, int32_t h);

// The vertical forms that draw from the symbol texture instead of the font.
constexpr char16_t kVerticalEllipsis = 0xFE33;
constexpr char16_t kVerticalOpenBracket = 0xFE41;
constexpr char16_t kVerticalCloseBracket = 0xFE42;
bool IsSymbolCell(char16_t unit);
// The unit a column shows for a unit of the text: "…", "「" and "」" become the symbol cells,
// the single quotes the corner brackets' cells, the double quotes "﹃" and "﹄"; every other unit
// stays.
char16_t GetVerticalUnit(char16_t unit);

// How the font's glyph of a unit stands in a vertical column. The pause marks (comma, full stops,
// enumeration comma) sit in the lower left of a horizontal cell and move into its upper right;
// the brackets, dashes and the wave dash run along the line and turn a quarter clockwise;
// everything else stays upright.
enum class VerticalForm { Upright, UpperRight, Turned };
VerticalForm GetVerticalForm(char16_t unit);

}  // namespace avg
