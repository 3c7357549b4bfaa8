#pragma once
// The message skin: the global textures that give the message window and the choices their look
// (a message box and a name box per speaker colour code, the choice band, the end-of-page cursor,
// the vertical-text symbols and the buttons' focus marks), the table of speaker display names,
// and the game's three tile fonts. Made once after the engine has started and freed before its
// context goes. A texture that could not be loaded stays an empty texture; nothing draws through
// a missing one. Main thread only, with the OpenGL context current for loading and drawing.
#include <cstdint>
#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectList.h"
#include "engine/core/PList.h"
#include "engine/core/String.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TileFont.h"

namespace avg {

// The texture pair a colour code chooses.
enum MessageSkinKind : int32_t {
    MessageSkin_Normal = 0,
    MessageSkin_MI,
    MessageSkin_KA,
    MessageSkin_MA,
    MessageSkin_AI,
    MessageSkin_TO,
    MessageSkin_SE,
    MessageSkin_Count
};

// Every skin texture; the list owns them.
extern qel::ObjectList<qel::_Object> MessageSkinObjects;
// By MessageSkinKind; null before InitMessageSkin and after FreeMessageSkin.
extern qel::Texture2D* MessageBoxTextures[MessageSkin_Count];
extern qel::Texture2D* NameBoxTextures[MessageSkin_Count];
extern qel::Texture2D* SelectBoxTexture;
extern qel::Texture2D* SymbolTexture;         // vertical ellipsis and corner brackets
extern qel::Texture2D* CursorTexture;         // the end-of-page cursor's ten frames
extern qel::Texture2D* SelectCursorTexture;   // focus marks of the choice and form buttons
extern qel::Texture2D* SelectCurrentTexture;

// Speaker key to display name, from "Name.list" of the local archive.
extern qel::PList SpeakerNames;

// Message text and name box; choices and fading labels; the screens' texts.
extern std::unique_ptr<qel::TileFont> MessageFont;
extern std::unique_ptr<qel::TileFont> LargeMessageFont;
extern std::unique_ptr<qel::TileFont> MenuFont;

// The skin of a colour code by first unit x 256 + second; "AM" shares the MA pair and any code
// not listed (also "TU" and two spaces) takes the Normal pair.
MessageSkinKind GetMessageSkinKind(char16_t first, char16_t second);
// "Normal", "MI", "KA", "MA", "AI", "TO" or "SE".
const char* GetMessageSkinName(MessageSkinKind kind);

// A font height from the canvas width and a single-precision factor, truncated: 800 x 0.03f
// gives 23, as the stored factor is a little below 0.03.
int32_t GetSkinFontHeight(int32_t canvas_width, float factor);

// The key's display name, or the key itself when the table has none.
qel::String TranslateSpeakerName(const qel::String& key);

// Loads the nineteen textures, "Name.list" and the three fonts (each made again). False, with a
// log line and nothing loaded, before the OpenGL capabilities are known (no context).
bool InitMessageSkin();
// Deletes the textures and the three fonts, and nulls their globals.
void FreeMessageSkin();

// The boxes: the rectangle filled in the colour (its alpha is the fill's opacity), then the box
// texture's edge pieces with the given alpha. code is two units (the second may be 0).
void DrawMessageBox(const char16_t* code, const qel::RectScope& rect, const qel::Color4f& color, float alpha);
void DrawNameBox(const char16_t* code, const qel::RectScope& rect, const qel::Color4f& color, float alpha);
void DrawSelectBox(const qel::RectScope& rect, const qel::Color4f& color, float alpha);

}  // namespace avg
