/*
 * Builds the album's category menu and, for each category, a gallery page of thumbnails read from
 * the data archive. Ablum places six frame buttons centred on the canvas. A click pushes the focus
 * and calls an AblumCG page for that button's index, and ObjectReturn pops the focus when the page
 * comes back. AblumCG reads the category folder's "files.list", decides from each line's name
 * before the dot whether the picture was seen, and lays out one button per line in rows of
 * kColumns inside the scroll box; seen buttons open ViewCG with their line.
 */
#include "game/screens/Ablum.h"

#include "engine/app/InputCodes.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/ScrollBox.h"
#include "game/screens/KSButton.h"
#include "game/screens/ScreenDrawing.h"
#include "game/screens/ScreenSound.h"
#include "game/screens/ScreenStart.h"
#include "game/screens/ViewCG.h"
#include "game/story/GameData.h"
#include "game/story/PictureLoaders.h"
#include "game/story/SoundEffect.h"
#include "game/story/SystemFlag.h"

namespace avg {
namespace {

// Cells per grid row: cell i sits in column i % 5 and row i / 5, so i = 7 lands in column 2, row
// 1.
constexpr int32_t kColumns = 5;
constexpr float kCellGap = 12;

// The scale that fits a picture of width x height into a cell, by its longer side; 0 for an
// empty picture.
double CellScale(int32_t width, int32_t height, float cell_width, float cell_height) {
    if (width <= 0 || height <= 0) return 0;
    // Example: a 160 x 120 picture in a 100 x 75 cell gives 100 / 160 = 0.625, so 100 x 75; a 90 x
    // 120 one gives 75 / 120 = 0.625, so 56.25 x 75. A square picture takes the width branch.
    return width < height ? cell_height / double(height) : cell_width / double(width);
}

}  // namespace

const char16_t* GetAblumFolder(int32_t category) {
    static const char16_t* const folders[Ablum::kCategoryCount] = {u"MI\\", u"AI\\", u"TO\\",
                                                                   u"SE\\", u"AM\\", u"ET\\"};
    // An out-of-range index gives null, which AblumCG takes as an empty page.
    return category >= 0 && category < Ablum::kCategoryCount ? folders[category] : nullptr;
}

// ---- Ablum

Ablum::Ablum()
    : background(LoadKPT(u"System\\AblumBackground.KPT")),
      menu(LoadLocalKPT(u"AblumMenu.KPT")),
      title(LoadLocalTexture2D(u"Album.TEX", 0)) {
    const float width = float(qel::GetCanvasWidth());
    const float height = float(qel::GetCanvasHeight());
    // Sizes scale with the canvas width. A 640-wide canvas gives s = 1, 64 x 272 buttons and a
    // 464-wide row (six buttons plus five unscaled 16-pixel gaps). Then left = (640 - 464) / 2 =
    // 88, and the buttons start at 88, 168, ... 488.
    const float s = width * 0.0015625f;
    const float button_width = 64 * s;
    const float button_height = 272 * s;
    const float top = (height - button_height) * 0.5f;
    const float left = (width - 464 * s) * 0.5f;
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        auto* button = new KSFrameButton(int32_t(left + (button_width + 16) * float(i)), int32_t(top),
                                         int32_t(button_width), int32_t(button_height), menu->GetLayer(i));
        button->OnClick = decltype(button->OnClick)::Bind<&Ablum::OnCategoryClick>(this);
        objects.Add(button);
        buttons[size_t(i)] = button;
    }
    buttons[0]->SetFocus(true);
    FlowObject::OnKeyDown = decltype(FlowObject::OnKeyDown)::Bind<&Ablum::HandleKeyDown>(this);
    FlowObject::OnMouseRightDown = decltype(FlowObject::OnMouseRightDown)::Bind<&Ablum::HandleMouseRightDown>(this);
}

Ablum::~Ablum() = default;

void Ablum::Draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    DrawPictureOverCanvas(background.get());
    if (title != nullptr && title->GetWidth() > 0 && title->GetHeight() > 0) title->UseDraw(8, 8, 1, 1);
}

void Ablum::ObjectReturn(qel::FlowObject* object) {
    FlowObject::ObjectReturn(object);
    // The base class handles the return first; the pop pairs with the push made just before
    // StartScreen.
    objects.PopFocus();
}

bool Ablum::IsStill() { return rest_.IsStill(*this, true); }

bool Ablum::GetChangedAreas(std::vector<qel::ClipRect>* areas) { return rest_.GetChangedAreas(areas); }

bool Ablum::HandleKeyDown(int key) {
    if (key != qel::KeyEscape) return false;
    flow_state = fosReturn;
    return true;
}

bool Ablum::HandleMouseRightDown(int, int, uint32_t) { return HandleKeyDown(qel::KeyEscape); }

void Ablum::OnCategoryClick(qel::gui::Button* sender) {
    int32_t category = -1;
    for (int32_t i = 0; i < kCategoryCount; ++i)
        if (buttons[size_t(i)] == sender) category = i;
    // A sender that is none of the buttons leaves -1. Then, as when CanStartScreen refuses, no
    // sound plays and no focus is pushed.
    if (category < 0 || !CanStartScreen(*this)) return;
    PlayScreenSound(SystemSoundPress);
    objects.PushFocus();
    StartScreen(*this, new AblumCG(category), fosCall);
}

// ---- AblumCG

// The page covers the album: its frame sits below the album's title, which it shows itself, and
// the category cards are not seen through it.
AblumCG::AblumCG(int32_t category)
    : KSScrollBoxFlow(u"Album.TEX"),
      background(LoadKPT(u"System\\AblumBackground.KPT")),
      placeholder(LoadLocalKPT(u"AblumLogo.KPT")) {
    const char16_t* folder = GetAblumFolder(category);
    // An unknown category or a missing archive returns before any cell exists, leaving cell_width
    // and cell_height at 0.
    if (folder == nullptr || DataArchive == nullptr) return;
    const qel::String list_path = u"Event\\" + qel::String(folder) + u"files.list";
    if (!file_list.LoadTextFromKAR(DataArchive.get(), list_path.GetText(), 0)) return;

    const float box_width = scroll_box->GetWidth();
    // Five cells share the box width less 88. A 588-wide box gives cells of 100 x 75, and with the
    // 12-pixel gaps the fifth column ends at 12 + 4 * 112 + 100 = 560.
    cell_width = (box_width - 24 - 64) * 0.2f;
    cell_height = cell_width * 0.75f;
    for (int32_t i = 0; i < file_list.GetCount(); ++i) {
        Cell cell;
        cell.line = *file_list.GetItem(i);
        qel::String key = cell.line;
        const int dot = key.FindChar(u'.');
        // The seen key is the line up to its first dot, upper-cased: "ab01.png" looks up "AB01".
        // An empty line, or one starting with a dot, is never seen.
        if (dot >= 0) key.Delete(dot, key.GetLength() - dot);
        key.MakeUpper();
        cell.seen = !key.IsEmpty() && IsCGSeen(key.GetText());

        qel::KPT* picture = placeholder.get();
        if (cell.seen) {
            const qel::String path = u"Event_Small\\" + qel::String(folder) + cell.line;
            thumbnails_.push_back(LoadKPT(path.GetText()));
            picture = thumbnails_.back().get();
        }
        // An empty picture's button fills its cell.
        const double f = CellScale(picture->GetWidth(), picture->GetHeight(), cell_width, cell_height);
        const float width = f > 0 ? float(picture->GetWidth() * f) : cell_width;
        const float height = f > 0 ? float(picture->GetHeight() * f) : cell_height;
        // The picture is centred in its cell: a 56.25-wide picture in a 100-wide cell gets about
        // 22 pixels of margin on each side.
        const float x = float(i % kColumns) * (cell_width + kCellGap) + kCellGap + (cell_width - width) * 0.5f;
        const float y = float(i / kColumns) * (cell_height + kCellGap) + kCellGap + (cell_height - height) * 0.5f;
        cell.button = new KSFrameButton(int32_t(x), int32_t(y), int32_t(width), int32_t(height), picture->GetLayer(0));
        if (cell.seen) cell.button->OnClick = decltype(cell.button->OnClick)::Bind<&AblumCG::OnPictureClick>(this);
        scroll_box->Add(cell.button);
        cells_.push_back(std::move(cell));
    }
}

AblumCG::~AblumCG() = default;

void AblumCG::Draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    DrawPictureOverCanvas(background.get());
}

void AblumCG::OnPictureClick(qel::gui::Button* sender) {
    if (!CanStartScreen(*this)) return;
    // Unseen cells have no handler bound; the seen check here also keeps any other sender away
    // from ViewCG.
    for (const Cell& cell : cells_)
        if (cell.button == sender && cell.seen) {
            StartScreen(*this, new ViewCG(cell.line.GetText()), fosCall);
            return;
        }
}

}  // namespace avg
