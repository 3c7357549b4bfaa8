#pragma once
// The save and load screens' common part: numbered slot rows in the kit's list screen, a hint form
// above them with the focused slot's details and its 4:3 thumbnail, and the background picture.
// RecordButton is one slot's row. The rows are read once at construction; the screens decide what
// a chosen slot does. Main thread only, with the OpenGL context current.
#include <cstdint>
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/String.h"
#include "game/screens/KSButton.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/screens/RecordFiles.h"
#include "game/screens/ScreenDrawing.h"

namespace qel {
class KPT;
namespace gui {
class Label;
}
}  // namespace qel

namespace avg {

class KSForm;

// The hint layout the record-style screens share (the save and load screens, the shortcut
// screen), with F the menu font's character height:
// - the hint form under the title, as wide as the back form and truncate(F x 6.75) high, named
//   "HintForm", not movable, in the screen's objects; the back form moves down by 7 x F and it and
//   the scroll box lose 7 x F of height to make room;
// - white menu-font labels at x 16, line k at truncate(k x F x 1.125 + 16);
// - a 4:3 thumbnail rectangle (screen coordinates) 16 pixels inside the form's top right corner,
//   32 pixels less high than the form, drawn with a light frame round it.
KSForm* AddHintForm(KSScrollBoxFlow& screen);
qel::gui::Label* AddHintLabel(KSForm* form, int32_t line, const char16_t* text);
qel::RectScope HintThumbnailRect(const KSForm& form);
// The frame, then the picture scaled into the rectangle; a missing or 0 x 0 picture leaves the
// frame alone.
void DrawFramedThumbnail(const qel::RectScope& rect, qel::KPT* picture);

class RecordButton : public KSListButton {
public:
    RecordButton(int32_t left, int32_t top, int32_t width, const char16_t* title, const char16_t* date_text,
                 qel::MethodBinding<void(RecordButton* button)> on_focus);
    ~RecordButton() override;

    // Gaining the focus plays the hover sound and reports the row before the usual handling.
    void SetFocus(bool focused) override;

    qel::String route_name;
    qel::String chapter_name;
    qel::String date_text;
    int32_t slot = 0;
    int64_t play_time = 0;
    qel::MethodBinding<void(RecordButton* button)> OnRecordFocus;
};

class RecordUnit : public KSScrollBoxFlow {
public:
    // Rows for the slots first to last; title is the title picture of the local archive.
    RecordUnit(const char16_t* title, int32_t first, int32_t last);
    ~RecordUnit() override;

    // The background scaled over the canvas.
    void Draw() override;
    // The thumbnail's light frame and the thumbnail.
    void DrawTop() override;
    // The background picture and the thumbnail of the record in hand stand.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background.get()); }

    // What choosing the slot's row does.
    virtual void SelectRecord(RecordButton* button, int32_t slot) = 0;

    // The hint form's details of the row (none: the thumbnail goes).
    void ShowRecordInfo(RecordButton* button);
    void OnRecordClick(qel::gui::Button* sender);
    RecordButton* AddRecordButton(int32_t y, int32_t slot, const qel::String& title, const qel::String& date_text,
                                  const qel::String& script, int64_t play_time);

    // What a slot's row shows: the title, the date and the details of the game in its file, or
    // "<nn>.No Data" without a date when there is no game there that can be read.
    struct SlotContents {
        qel::String title;
        qel::String date_text;
        qel::String script;
        int64_t play_time = 0;
    };
    static SlotContents ReadSlotContents(int32_t slot);
    // Puts the contents on the row; a row without a date is drawn faint.
    static void ShowContents(RecordButton* button, const SlotContents& row);

    // The slot's file name: the number in decimal.
    static qel::String SlotName(int32_t slot);

    std::unique_ptr<qel::KPT> background;
    KSForm* hint_form = nullptr;  // the flow's object
    qel::gui::Label* number_label = nullptr;
    qel::gui::Label* route_label = nullptr;
    qel::gui::Label* chapter_label = nullptr;
    qel::gui::Label* date_label = nullptr;
    qel::gui::Label* play_time_label = nullptr;
    qel::RectScope thumbnail_rect;
    ThumbnailCache thumbnail_cache{20};
    // The focused slot's picture; the hold keeps it while the cache turns over.
    ThumbnailHold current_thumbnail;
};

}  // namespace avg
