/*
 * Loads the skin's textures, speaker names and fonts into globals, picks a texture pair from a
 * two-unit colour code, and draws the message, name and select boxes. Every texture goes through
 * Keep into MessageSkinObjects, which owns it; the pointer globals only view those objects.
 * InitMessageSkin starts by calling FreeMessageSkin, so calling it again replaces everything.
 * Drawing goes PairTexture, then GetMessageSkinKind for the index, then DrawSkinBox: an untextured
 * fill first, then the texture's edge pieces.
 */
#include "game/story/MessageSkin.h"

#include <GL/glew.h>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/WinFont.h"
#include "engine/gui/SkinDrawing.h"
#include "game/story/Config.h"
#include "game/story/GameData.h"
#include "game/story/PictureLoaders.h"

namespace avg {

// The only owner of the skin textures: FreeMessageSkin's DeleteAll is where they are deleted, so
// no pointer global below may be deleted on its own.
qel::ObjectList<qel::_Object> MessageSkinObjects;
qel::Texture2D* MessageBoxTextures[MessageSkin_Count] = {};
qel::Texture2D* NameBoxTextures[MessageSkin_Count] = {};
qel::Texture2D* SelectBoxTexture = nullptr;
qel::Texture2D* SymbolTexture = nullptr;
qel::Texture2D* CursorTexture = nullptr;
qel::Texture2D* SelectCursorTexture = nullptr;
qel::Texture2D* SelectCurrentTexture = nullptr;
qel::PList SpeakerNames;
std::unique_ptr<qel::TileFont> MessageFont;
std::unique_ptr<qel::TileFont> LargeMessageFont;
std::unique_ptr<qel::TileFont> MenuFont;

namespace {

// Indexed by MessageSkinKind, like the two file tables below, so their order must follow the
// enum's.
constexpr const char* kSkinNames[MessageSkin_Count] = {"Normal", "MI", "KA", "MA", "AI", "TO", "SE"};
constexpr const char16_t* kMessageBoxFiles[MessageSkin_Count] = {
    u"System\\MessageBox_Normal.TEX", u"System\\MessageBox_MI.TEX", u"System\\MessageBox_KA.TEX",
    u"System\\MessageBox_MA.TEX",     u"System\\MessageBox_AI.TEX", u"System\\MessageBox_TO.TEX",
    u"System\\MessageBox_SE.TEX"};
constexpr const char16_t* kNameBoxFiles[MessageSkin_Count] = {
    u"System\\NameBox_Normal.TEX", u"System\\NameBox_MI.TEX", u"System\\NameBox_KA.TEX", u"System\\NameBox_MA.TEX",
    u"System\\NameBox_AI.TEX",     u"System\\NameBox_TO.TEX", u"System\\NameBox_SE.TEX"};

// Packs two units into one switch value, e.g. 'M' (77) and 'I' (73) give 77 x 256 + 73 = 19785.
constexpr uint32_t Code(char16_t a, char16_t b) { return uint32_t(a) * 256 + b; }

// Hands ownership to the list and returns a raw view of the texture for the globals.
qel::Texture2D* Keep(std::unique_ptr<qel::Texture2D> texture) {
    qel::Texture2D* kept = texture.release();
    MessageSkinObjects.Add(kept);
    return kept;
}

// The cjk face becomes the main font and the latin face the low font, both the same height; tiles
// is passed straight to CreateTileFont (200, 100 and 32 below).
std::unique_ptr<qel::TileFont> MakeFont(const qel::String& cjk, const qel::String& latin, int32_t height,
                                        int32_t tiles) {
    qel::Font main_font(cjk, 0, height, false, false);
    qel::Font low_font(latin, 0, height, false, false);
    return qel::CreateTileFont(&main_font, &low_font, tiles);
}

// A texture that has pixels to draw; an unloaded one draws nothing.
bool Drawable(const qel::Texture2D* texture) {
    return texture != nullptr && texture->GetGLName() != 0 && texture->GetWidth() > 0;
}

// One textured piece: corners (x0, y0)-(x1, y1) and texture rectangle (u0, v0)-(u1, v1).
struct Piece {
    float x0, x1, y0, y1;
    float u0, u1, v0, v1;
};

// The fill comes first, with the colour's own alpha, so the box body still shows when the texture
// has no pixels; only the edge pieces are skipped then.
void DrawSkinBox(qel::Texture2D* texture, const qel::RectScope& rect, const qel::Color4f& color, float alpha,
                 const Piece* pieces, int count) {
    // Unbinding first makes the fill quad untextured.
    qel::UnbindAllTextures();
    qel::SetBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(color.r, color.g, color.b, color.a);
    glBegin(GL_QUADS);
    glVertex2f(rect.Left, rect.Top);
    glVertex2f(rect.GetRight(), rect.Top);
    glVertex2f(rect.GetRight(), rect.GetBottom());
    glVertex2f(rect.Left, rect.GetBottom());
    glEnd();
    if (!Drawable(texture)) return;
    // The alpha is stored on the shared texture and stays in force for later uses of it, so each
    // box draw sets it again.
    texture->color.a = alpha;
    texture->Use();
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        qel::gui::TexturedQuad(p.x0, p.y0, p.x1, p.y1, p.u0, p.v0, p.u1, p.v1);
    }
    glEnd();
    qel::UnbindAllTextures();
}

// The name and select boxes: 3-pixel lines along the top and the bottom, bottom row at v_bottom.
void DrawBandBox(qel::Texture2D* texture, const qel::RectScope& rect, const qel::Color4f& color, float alpha,
                 float v_bottom) {
    // Both lines span u 0 to 0.75. For the name box, v_bottom 0.7109375 makes the bottom row
    // 0.7109375 to 0.734375.
    float l = rect.Left, t = rect.Top, r = rect.GetRight(), b = rect.GetBottom();
    const Piece pieces[] = {
        {l, r, t, t + 3, 0, 0.75f, 0.015625f, 0.0390625f},
        {l, r, b - 3, b, 0, 0.75f, v_bottom, v_bottom + 0.0234375f},
    };
    DrawSkinBox(texture, rect, color, alpha, pieces, 2);
}

// A null code reads as (0, 0) and gives the Normal pair. The second unit is read only when the
// first is not 0, so an empty string is never read past its terminator.
qel::Texture2D* PairTexture(qel::Texture2D* const* pair, const char16_t* code) {
    char16_t first = code != nullptr ? code[0] : 0;
    char16_t second = code != nullptr && first != 0 ? code[1] : 0;
    return pair[GetMessageSkinKind(first, second)];
}

}  // namespace

MessageSkinKind GetMessageSkinKind(char16_t first, char16_t second) {
    switch (Code(first, second)) {
        case Code(u'M', u'I'): return MessageSkin_MI;
        case Code(u'K', u'A'): return MessageSkin_KA;
        case Code(u'M', u'A'):
        case Code(u'A', u'M'): return MessageSkin_MA;
        case Code(u'A', u'I'): return MessageSkin_AI;
        case Code(u'T', u'O'): return MessageSkin_TO;
        case Code(u'S', u'E'): return MessageSkin_SE;
        default: return MessageSkin_Normal;
    }
}

const char* GetMessageSkinName(MessageSkinKind kind) {
    // Any kind outside the enum's range reads as "Normal".
    return kind >= 0 && kind < MessageSkin_Count ? kSkinNames[kind] : kSkinNames[0];
}

int32_t GetSkinFontHeight(int32_t canvas_width, float factor) {
    // The product of the stored single-precision factor, exactly; a float product would round
    // 800 x 0.03f up to 24.
    return static_cast<int32_t>(static_cast<double>(canvas_width) * static_cast<double>(factor));
}

qel::String TranslateSpeakerName(const qel::String& key) {
    // A negative Find result means the key has no entry.
    int32_t index = SpeakerNames.Find(key);
    if (index < 0) return key;
    return SpeakerNames.GetItem(index)->value;
}

bool InitMessageSkin() {
    // Freeing first keeps a second call from leaking the previous textures and fonts.
    FreeMessageSkin();
    // Textures and fonts live in the OpenGL context; without one (a tool, a test without a
    // window) the skin stays empty.
    if (qel::OpenGLCaps.texture_units < 1) {
        qel::LogInfo(u"没有OpenGL环境，消息界面资源未载入");
        return false;
    }
    // Loaded in enum order, so index i holds the pair for kind i.
    for (int i = 0; i < MessageSkin_Count; ++i) {
        MessageBoxTextures[i] = Keep(LoadTexture2D(kMessageBoxFiles[i], 0));
        NameBoxTextures[i] = Keep(LoadTexture2D(kNameBoxFiles[i], 0));
    }
    SelectBoxTexture = Keep(LoadTexture2D(u"System\\SelectBox.TEX", 0));
    // The symbols come through LoadLocalTexture2D; every other skin texture comes through
    // LoadTexture2D.
    SymbolTexture = Keep(LoadLocalTexture2D(u"Symbol.TEX", 0));
    CursorTexture = Keep(LoadTexture2D(u"System\\Cursor.TEX", 0));
    SelectCursorTexture = Keep(LoadTexture2D(u"System\\SelectCursor.TEX", 0));
    SelectCurrentTexture = Keep(LoadTexture2D(u"System\\SelectCurrent.TEX", 0));

    // Cleared first, so without a local archive the table is empty rather than left from an
    // earlier load.
    SpeakerNames.Clear();
    if (LocalArchive != nullptr) SpeakerNames.LoadFromKAR(LocalArchive.get(), u"Name.list");

    int32_t width = qel::GetCanvasWidth();
    // For an 800-pixel canvas, small is 23 and large is 31, because 0.04f is stored a little below
    // 0.04 and 800 times it truncates to 31.
    int32_t small = GetSkinFontHeight(width, 0.03f);
    int32_t large = GetSkinFontHeight(width, 0.04f);
    qel::String cjk, latin;
    GetMessageFont(cjk, latin);
    MessageFont.reset();
    MessageFont = MakeFont(cjk, latin, small, 200);
    LargeMessageFont.reset();
    LargeMessageFont = MakeFont(cjk, latin, large, 100);
    // GetMenuFont overwrites both face names; the menu font keeps the small height.
    GetMenuFont(cjk, latin);
    MenuFont.reset();
    MenuFont = MakeFont(cjk, latin, small, 32);
    return true;
}

void FreeMessageSkin() {
    MessageSkinObjects.DeleteAll();
    // Nulled after the deletion, so a later draw gets null and Drawable skips the texture.
    for (int i = 0; i < MessageSkin_Count; ++i) MessageBoxTextures[i] = NameBoxTextures[i] = nullptr;
    SelectBoxTexture = SymbolTexture = CursorTexture = nullptr;
    SelectCursorTexture = SelectCurrentTexture = nullptr;
    // All three fonts hold atlas textures: they go while the context still lives.
    MessageFont.reset();
    LargeMessageFont.reset();
    MenuFont.reset();
}

void DrawMessageBox(const char16_t* code, const qel::RectScope& rect, const qel::Color4f& color, float alpha) {
    float l = rect.Left, t = rect.Top, r = rect.GetRight(), b = rect.GetBottom();
    // The top and bottom lines are inset 12 pixels at each end, and the side pieces are 12 pixels
    // wide and full height; the middle u range 0.09375 to 0.90625 fits between them.
    const Piece pieces[] = {
        {l + 12, r - 12, t, t + 3, 0.09375f, 0.90625f, 0, 0.0234375f},
        {l + 12, r - 12, b - 3, b, 0.09375f, 0.90625f, 0.7578125f, 0.78125f},
        {l, l + 12, t, b, 0, 0.09375f, 0, 0.78125f},
        {r - 12, r, t, b, 0.90625f, 1, 0, 0.78125f},
    };
    DrawSkinBox(PairTexture(MessageBoxTextures, code), rect, color, alpha, pieces, 4);
}

void DrawNameBox(const char16_t* code, const qel::RectScope& rect, const qel::Color4f& color, float alpha) {
    DrawBandBox(PairTexture(NameBoxTextures, code), rect, color, alpha, 0.7109375f);
}

void DrawSelectBox(const qel::RectScope& rect, const qel::Color4f& color, float alpha) {
    // The select band's bottom row sits at v 0.6953125, a little above the name box's.
    DrawBandBox(SelectBoxTexture, rect, color, alpha, 0.6953125f);
}

}  // namespace avg
