#pragma once
// The shortcut screen: start the story at a chosen point. "ShortCut.CPP" of the local archive
// declares the entries, one "void ShortCut(string,string,string,string,string)" call each (system
// flags, title, description, jump function, preview picture). An entry whose flags are not all
// set is masked and cannot be chosen. Choosing an entry starts a new game unit on "ShortCutGoto"
// at the entry's function, which replaces the whole flow. It looks like the load screen: rows
// under the hint form with a framed preview. Main thread only, with the OpenGL context current.
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/ObjectList.h"
#include "engine/core/String.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/screens/RecordUnit.h"
#include "game/screens/ScreenDrawing.h"

namespace qel {
class KPT;
class VexaVM;
namespace gui {
class Button;
class Label;
}  // namespace gui
}  // namespace qel

namespace avg {

class GameUnit;
class KSForm;

struct ShortCutData {
    qel::String title;
    qel::String description;
    // A function of "ShortCutGoto"; empty: the entry cannot be chosen.
    qel::String jump_function;
    // "ShortCut\<picture>.KPT" of the data archive.
    qel::String picture;
};

// A row of the list; it points at its entry in the screen's list.
class ShortCutButton : public RecordButton {
public:
    ShortCutButton(int32_t left, int32_t top, int32_t width, const char16_t* title, ShortCutData* entry,
                   qel::MethodBinding<void(RecordButton* button)> on_focus);
    ~ShortCutButton() override;

    ShortCutData* entry = nullptr;
};

class ShortCutForm : public KSScrollBoxFlow {
public:
    ShortCutForm();
    ~ShortCutForm() override;

    // Binds the command of "ShortCut.CPP" to the screen; false when the engine refuses it.
    static bool BindCommands(qel::VexaVM& engine, ShortCutForm* screen);

    // The background scaled over the canvas.
    void Draw() override;
    // The preview's light frame and the preview.
    void DrawTop() override;
    // The background picture and the thumbnail of the record in hand stand.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background.get()); }

    // The data script's command: a new entry, masked at the first of the comma-separated flags
    // that is not set (title all "?", no description, no jump).
    void ShortCut(const char16_t* flags, const char16_t* title, const char16_t* description, const char16_t* jump,
                  const char16_t* picture);
    // The focused row's title, description and preview (none: the preview goes).
    void ShowShortCutInfo(RecordButton* button);
    // Starts the row's entry in a new game unit that replaces the whole flow at the next state
    // step. Once the screen holds such a unit a further click (two keys in one poll) does nothing.
    void OnJump(qel::gui::Button* button);

    std::unique_ptr<qel::KPT> background;
    KSForm* hint_form = nullptr;  // the flow's object
    qel::gui::Label* title_label = nullptr;
    qel::gui::Label* description_label = nullptr;
    qel::RectScope thumbnail_rect;
    std::unique_ptr<qel::KPT> preview;
    qel::ObjectList<ShortCutData> entries;
    // The rows in entry order; owned by the scroll box.
    std::vector<ShortCutButton*> rows;
    std::unique_ptr<qel::VexaVM> engine;
    // The unit a jump made; the flow control owns it once it is the successor.
    GameUnit* jump_unit = nullptr;
};

}  // namespace avg
