#pragma once
// The album: Ablum, the menu of six picture categories over a background, and AblumCG, one
// category's gallery page, a five-column grid of thumbnails in the kit's scroll box in which a
// picture the story has not shown yet is a placeholder that opens nothing. A seen thumbnail opens
// the picture in the viewer (ViewCG). Pictures that are missing are 0 x 0 and draw nothing.
// Main thread only, with the OpenGL context current.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/app/FlowObject.h"
#include "engine/core/StringList.h"
#include "game/screens/KSScrollBoxFlow.h"
#include "game/screens/ScreenRest.h"

namespace qel {
class KPT;
class Texture2D;
}  // namespace qel

namespace qel::gui {
class Button;
}

namespace avg {

class KSFrameButton;

// The picture folders of the categories, by button index ("MI\" ... "ET\"); null outside 0-5.
const char16_t* GetAblumFolder(int32_t category);

class Ablum : public qel::FlowObject {
public:
    static constexpr int32_t kCategoryCount = 6;

    Ablum();
    ~Ablum() override;

    // The background stretched over the canvas and the title at (8, 8).
    void Draw() override;
    // The page that returns gives the focus back to the category button it came from.
    void ObjectReturn(qel::FlowObject* object) override;
    // As a kit screen: still while its buttons rest, drawn again only where the focused button's
    // brackets pulse.
    bool IsStill() override;
    bool GetChangedAreas(std::vector<qel::ClipRect>* areas) override;

    // Key 1 returns; other keys are not taken.
    bool HandleKeyDown(int key);
    // The same as key 1.
    bool HandleMouseRightDown(int x, int y, uint32_t state);
    // Sound 11, the focus pushed, and the category's page called in the album's place.
    void OnCategoryClick(qel::gui::Button* sender);

    std::unique_ptr<qel::KPT> background;
    std::unique_ptr<qel::KPT> menu;
    std::unique_ptr<qel::Texture2D> title;
    // Owned by the flow's objects.
    std::array<KSFrameButton*, kCategoryCount> buttons{};

private:
    ScreenRest rest_;
};

class AblumCG : public KSScrollBoxFlow {
public:
    // Builds the page of the category; outside 0-5 the page is empty.
    explicit AblumCG(int32_t category);
    ~AblumCG() override;
    // The album's background under the page's own title and frame; it stands still.
    void Draw() override;
    bool IsOwnDrawingAtRest() const override { return true; }

    // Calls the viewer of the button's picture; the page is hidden until it returns.
    void OnPictureClick(qel::gui::Button* sender);

    // One cell of the grid: its button (owned by the scroll box) and the file-list line.
    struct Cell {
        KSFrameButton* button = nullptr;
        qel::String line;
        bool seen = false;
    };
    const std::vector<Cell>& GetCells() const { return cells_; }
    // Cell width and height.
    float cell_width = 0;
    float cell_height = 0;

    qel::StringList file_list;
    std::unique_ptr<qel::KPT> background;
    std::unique_ptr<qel::KPT> placeholder;

private:
    // The seen thumbnails; they live as long as the page, whose buttons draw them.
    std::vector<std::unique_ptr<qel::KPT>> thumbnails_;
    std::vector<Cell> cells_;
};

}  // namespace avg
