#pragma once
// The GUI skin: the textures every widget draws its frames, boxes and arrows with, loaded once at
// engine start-up from the skin archive (or the GUI folder mapped as one) and freed at shut-down.
//
// A skin file that is missing leaves its entry an empty texture (no OpenGL object, 0 x 0), and the
// skin drawing operations draw nothing with an empty or absent texture, so widgets work without a
// skin and without the GUI at all. CloseGUI frees the textures and also clears the table, so no
// entry is left pointing at a freed texture. Main thread only, with the OpenGL context current.
#include "engine/core/Object.h"
#include "engine/core/ObjectList.h"

namespace qel {
class KAR;
class Texture;
class Texture1D;
class Texture2D;
}  // namespace qel

namespace qel::gui {

// The skin's twenty textures, in load order; each null until InitGUI and after CloseGUI.
struct GUISkinTableRecord {
    Texture1D* stripe;             // body of forms and menu pages
    Texture1D* fade;               // loaded with the skin; no widget draws it
    Texture2D* rounded;            // "Rounded.TEX": corners and edges of forms
    Texture2D* rounded_box;        // "RoundedBox.TEX": DrawRoundedBox
    Texture2D* rounded_shadow;     // "RoundedShadow.TEX": DrawRoundedShadow
    Texture2D* rectangle_shadow;   // "RectangleShadow.TEX": DrawRectangleShadow
    Texture2D* check_box;          // "CheckBox.TEX"
    Texture2D* check_true;         // "CheckTrue.TEX"
    Texture2D* radio_button;       // "RadioButton.TEX"
    Texture2D* radio_select;       // "RadioSelect.TEX"
    Texture2D* edit_box;           // "EditBox.TEX"
    Texture2D* slot;               // "Slot.TEX": slot frame of panels
    Texture2D* rilievi_panel;      // "RilieviPanel.TEX": raised panel frame
    Texture2D* intaglio_panel;     // "IntaglioPanel.TEX": sunken panel frame
    Texture2D* scroll_slot;        // "ScrollSlot.TEX": scroll-bar track
    Texture2D* scroll_ball;        // "ScrollBall.TEX": scroll-bar ball
    Texture2D* track_bar_slot;     // "TrackBarSlot.TEX": track-bar track
    Texture2D* track_bar;          // "TrackBar.TEX": track-bar thumb
    Texture2D* right_arrow;        // "RightArrow.TEX": sub-menu arrow
    Texture2D* up_down;            // "UpDown.TEX": combo-box drop-down arrow
};

inline GUISkinTableRecord GUISkinTable{};

// Owns every skin texture: CloseGUI deletes them all and leaves the list empty.
ObjectList<Object>& GetGUIObjectList();

// Opens the skin archive name (wide text) in the GUI folder, or with a null or empty name maps the
// GUI folder itself, and loads the skin from it. False with "初始化GUI失败！" when nothing can be
// opened (also when the GUI folder is not known); "初始化GUI完成！" on success.
bool InitGUI(const char16_t* name);
// Fills GUISkinTable from an opened archive; called by InitGUI.
void InitGUISkin(KAR* archive);
// Deletes every skin texture and clears GUISkinTable.
void CloseGUI();

}  // namespace qel::gui
