/*
 * Builds the GUI skin. InitGUI opens the skin archive, or maps the GUI folder, and passes it to
 * InitGUISkin. InitGUISkin creates each texture, registers it with the GUI object list that owns
 * it, and stores it in GUISkinTable. Wrap, filter and colour settings are applied per texture, and
 * those that need an OpenGL object are skipped for a picture that did not load. CloseGUI clears
 * the table and then the list.
 */
#include "engine/gui/GUISkin.h"

#include <GL/glew.h>

#include <memory>

#include "engine/core/FileHelpers.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/SystemPaths.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/Texture1D.h"
#include "engine/graphics/Texture2D.h"

namespace qel::gui {
namespace {

// Wrap modes by their place in the engine's wrap table, which holds the driver's fallbacks.
GLenum WrapClamp() { return TextureWrapTable[0]; }
GLenum WrapClampToEdge() { return TextureWrapTable[1]; }
GLenum WrapRepeat() { return TextureWrapTable[3]; }
GLenum WrapMirroredRepeat() { return TextureWrapTable[7]; }

void SetColor(Texture& texture, float r, float g, float b, float a) {
    texture.color = Color4f(r, g, b, a);
    texture.color.Clamp();
}

// Registers the texture with the GUI object list, which owns and later deletes it. Returning the
// same pointer lets creation and registration happen in one expression.
template <class T>
T* Own(T* texture) {
    GetGUIObjectList().Add(texture);
    return texture;
}

// A four-texel single-channel line built from the given bytes.
Texture1D* MakeLine(const std::uint8_t (&texels)[4]) {
    Texture1D* line = Own(new Texture1D());
    line->Create(texels, 4, GL_LUMINANCE, GL_LUMINANCE8, false);
    return line;
}

// A skin picture with the default internal format and no mipmaps unless given. Parameters that
// live in the OpenGL object are set only when the picture was there: an empty texture has none.
Texture2D* LoadPicture(KAR* archive, const char16_t* name, GLenum internal_format = 0) {
    return Own(new Texture2D(archive, name, internal_format, false));
}

// A GL name of 0 means no OpenGL object exists, as for a missing skin file.
bool HasImage(const Texture& texture) { return texture.GetGLName() != 0; }

void SetWraps(Texture2D& texture, GLenum s, GLenum t) {
    if (!HasImage(texture)) return;
    texture.SetWrapS(s);
    texture.SetWrapT(t);
}

void SetSmooth(Texture2D& texture) {
    if (!HasImage(texture)) return;
    texture.SetFilter(GL_LINEAR);
    texture.SetAnisotropy(-1);
}

}  // namespace

// Function-local static, created on first use.
ObjectList<Object>& GetGUIObjectList() {
    static ObjectList<Object> list;
    return list;
}

bool InitGUI(const char16_t* name) {
    const char16_t* folder = GetSystemString(GUIFolder);
    std::unique_ptr<KAR> archive;
    // Without a known GUI folder nothing is opened: an empty folder would map the current one.
    if (folder != nullptr && folder[0] != 0) {
        if (name != nullptr && name[0] != 0) {
            // JoinPath returns a new[] buffer, which is freed once OpenKAR has taken the path.
            char16_t* path = JoinPath(folder, name);
            archive = OpenKAR(path);
            delete[] path;
        } else {
            archive = OpenKAR(folder);
        }
    }
    if (!archive) {
        LogInfo(u"初始化GUI失败！");
        return false;
    }
    InitGUISkin(archive.get());
    // The archive is closed right after loading, before success is logged.
    archive.reset();
    LogInfo(u"初始化GUI完成！");
    return true;
}

void InitGUISkin(KAR* archive) {
    GUISkinTableRecord& skin = GUISkinTable;

    static const std::uint8_t kStripe[4] = {245, 255, 248, 255};
    skin.stripe = MakeLine(kStripe);
    // Repeat wrap lets coordinates above 1 tile the line; Form maps one repeat to four pixels.
    if (HasImage(*skin.stripe)) skin.stripe->SetWrap(WrapRepeat());
    skin.stripe->blend.Set(1);
    SetColor(*skin.stripe, 1, 1, 1, 0.75f);

    static const std::uint8_t kFade[4] = {255, 251, 247, 243};
    skin.fade = MakeLine(kFade);
    // Mirrored repeat with linear filtering, set only when the line has an OpenGL object.
    if (HasImage(*skin.fade)) {
        skin.fade->SetWrap(WrapMirroredRepeat());
        skin.fade->SetFilter(GL_LINEAR);
    }

    skin.rounded = LoadPicture(archive, u"Rounded.TEX");
    // Clamp to edge along S lets RoundedBand's u range of 1..2 stretch the picture's right edge
    // column across a form.
    SetWraps(*skin.rounded, WrapClampToEdge(), WrapClamp());
    SetColor(*skin.rounded, 1, 1, 1, 0.75f);

    skin.rounded_box = LoadPicture(archive, u"RoundedBox.TEX");
    SetWraps(*skin.rounded_box, WrapClampToEdge(), WrapClamp());
    skin.rounded_box->blend.Set(1);
    SetColor(*skin.rounded_box, 0.5f, 0.5f, 0.5f, 1);

    skin.rounded_shadow = LoadPicture(archive, u"RoundedShadow.TEX");
    SetWraps(*skin.rounded_shadow, WrapClamp(), WrapClamp());

    skin.rectangle_shadow = LoadPicture(archive, u"RectangleShadow.TEX");
    SetWraps(*skin.rectangle_shadow, WrapClamp(), WrapClamp());

    skin.check_box = LoadPicture(archive, u"CheckBox.TEX");
    SetSmooth(*skin.check_box);
    skin.check_true = LoadPicture(archive, u"CheckTrue.TEX");
    SetSmooth(*skin.check_true);

    skin.radio_button = LoadPicture(archive, u"RadioButton.TEX");
    skin.radio_select = LoadPicture(archive, u"RadioSelect.TEX");
    skin.edit_box = LoadPicture(archive, u"EditBox.TEX");
    skin.edit_box->blend.Set(1);
    skin.slot = LoadPicture(archive, u"Slot.TEX");
    skin.rilievi_panel = LoadPicture(archive, u"RilieviPanel.TEX");
    skin.intaglio_panel = LoadPicture(archive, u"IntaglioPanel.TEX");

    // The only picture loaded with an internal format given: single-channel luminance.
    skin.scroll_slot = LoadPicture(archive, u"ScrollSlot.TEX", GL_LUMINANCE8);
    SetWraps(*skin.scroll_slot, WrapClampToEdge(), WrapClampToEdge());

    skin.scroll_ball = LoadPicture(archive, u"ScrollBall.TEX");
    skin.track_bar_slot = LoadPicture(archive, u"TrackBarSlot.TEX");
    skin.track_bar = LoadPicture(archive, u"TrackBar.TEX");
    skin.right_arrow = LoadPicture(archive, u"RightArrow.TEX");
    SetColor(*skin.right_arrow, 0.5f, 0.5f, 0.5f, 1);
    skin.up_down = LoadPicture(archive, u"UpDown.TEX");
}

void CloseGUI() {
    // The table is cleared before the list deletes the textures, so no entry ever points at a
    // freed texture.
    GUISkinTable = GUISkinTableRecord{};
    GetGUIObjectList().Clear();
}

}  // namespace qel::gui
