#pragma once
// qel::gui::ComboBox: a one-line field showing the selected entry of a list, which a press opens
// as a menu page under the box, at least as wide as the box and aligned with it. Its height comes
// from its last draw. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/app/DrawBinding.h"
#include "engine/app/GUIObject.h"
#include "engine/core/Property.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/ThemeColor.h"

namespace qel::gui {

class ComboBox : public GUIObject {
public:
    // 16 pixels high.
    ComboBox(float left, float top, float width);
    ~ComboBox() override;

    // An index left beyond the entries becomes -1.
    void Update() override;
    void Draw() override;
    // What it draws follows its state and the input alone: it rests.
    bool IsResting(std::vector<ClipRect>*) const override { return OnDraw.IsResting(); }
    // One entry is selected at once; more open the list.
    bool Proc_MouseLeftDown(int x, int y, uint32_t state) override;
    // -1 for values outside the entries; no OnChange.
    virtual void SetIndex(int32_t index);

    MenuItem* AddItem(const char16_t* caption) { return list_.AddItem(caption); }
    // The click closure of the entries: selects and checks the clicked one.
    void OnItemClick(MenuItem* item);
    // The measure closure of the entries: an entry's own size, widened to the box's width.
    void MeasureEntry(MenuItem* item, float& width, float& height);
    void DrawBox(GUIObject* sender);

    int32_t GetIndex() const { return index_; }
    int32_t GetCount() const { return list_.GetSubItems().GetCount(); }
    MenuItem* GetSelectedItem() const;
    MenuItem& GetList() { return list_; }
    // The page opened by the last press, while the combo box has not heard it close; it may be
    // gone already and is never used.
    const GUIObject* GetOpenPage() const { return open_page_; }

    Property<int32_t> Index;
    Property<const int32_t> Count;
    ThemeColor theme;
    DrawBinding<void(GUIObject* sender)> OnDraw;
    MethodBinding<void(ComboBox* sender)> OnChange;

private:
    int32_t index_ = -1;
    float total_height_ = 0;
    float widest_ = 0;
    GUIObject* open_page_ = nullptr;
    MenuItem list_{-1};
};

}  // namespace qel::gui
