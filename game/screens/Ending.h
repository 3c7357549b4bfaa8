#pragma once
// The read-only extras lists of the title screen, built once when they open:
// - Ending: the endings that "Ending.CPP" declares, reached ones by title, the others masked;
// - ClearList: the completion rows (endings, chapters, choices, pictures, music, movies and read
//   messages), each as reached over total;
// - SceneTitle: the chapters of the chapter table with the reading progress of the seen ones.
// Each draws "System\ListBackground.KPT" over the whole canvas. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/String.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/screens/ScreenDrawing.h"

namespace qel {
class KPT;
class VexaVM;
}
namespace qel::gui {
class Label;
}

namespace avg {

class KSListButton;

// "?" for every UTF-16 unit of the text, so a masked name keeps its length however long it is.
qel::String MaskText(const qel::String& text);
// The text without its "%N" line marks.
qel::String RemoveLineMarks(const qel::String& text);

class Ending;
class ClearList;
// Binds the command of "Ending.CPP" to the screen; false when the engine refuses it.
bool BindEndingCommands(qel::VexaVM& engine, Ending* screen);
bool BindEndingCommands(qel::VexaVM& engine, ClearList* screen);

class Ending : public KSScrollBoxFlow {
public:
    Ending();
    ~Ending() override;
    void Draw() override;
    // The background picture stands.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background_.get()); }
    // The data script's "void SetEnd(string,string)": one row for the ending.
    void SetEnd(const char16_t* flag, const char16_t* title);

    int32_t row_count = 0;
    // The rows in order; owned by the scroll box.
    std::vector<KSListButton*> rows;

private:
    std::unique_ptr<qel::KPT> background_;
    int32_t next_y_ = 0;
};

class ClearList : public KSTitleFlow {
public:
    enum RowIndex { EndRow, SceneRow, SelectRow, EventRow, MusicRow, MovieRow, MessageRow, RowCount };

    ClearList();
    ~ClearList() override;
    void Draw() override;
    // The background picture stands.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background_.get()); }
    // The data script's "void SetEnd(string,string)": counts the ending, and whether it is reached.
    void SetEnd(const char16_t* flag, const char16_t* title);

    int32_t ending_count = 0;
    int32_t reached_count = 0;
    // Owned by the flow's objects.
    KSForm* rows[RowCount] = {};
    qel::gui::Label* names[RowCount] = {};
    qel::gui::Label* values[RowCount] = {};

private:
    std::unique_ptr<qel::KPT> background_;
};

class SceneTitle : public KSScrollBoxFlow {
public:
    SceneTitle();
    ~SceneTitle() override;
    void Draw() override;
    // The background picture stands.
    bool IsOwnDrawingAtRest() const override { return true; }
    // An opaque background hides whatever lies under the screen.
    bool CoversWindow() const override { return PictureCoversCanvas(background_.get()); }

    // The rows in order; owned by the scroll box.
    std::vector<KSListButton*> rows;

private:
    std::unique_ptr<qel::KPT> background_;
};

}  // namespace avg
