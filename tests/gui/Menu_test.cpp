// Menu items, pages and combo boxes in a flow object's container: page sizes and places from a
// code-made font, cascades, checks, closing, and lifetimes of open menus.
#include "engine/gui/MenuItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetFonts.h"
#include "engine/app/FlowObject.h"
#include "engine/gui/Button.h"
#include "engine/gui/ComboBox.h"
#include "engine/gui/Form.h"
#include "engine/gui/MenuPage.h"
#include "support/GLContext.h"

namespace qel::gui {
namespace {

using test::kAdvance;

// Captions of n characters, n x 8 pixels wide.
std::u16string Caption(int n) { return std::u16string(std::size_t(n), u'A'); }

// Click handler for command items: the first argument is the int counter given to AddCommandItem
// as context, raised once for each click, so a test can count clicks through a plain pointer.
void CountClick(void* count, MenuItem*) { ++*static_cast<int*>(count); }

class MenuTest : public test::GLTest {
protected:
    // Runs the container's update. Pages that are opened or closed are added or removed there, so
    // tests call this after Open and before checking places or looking a page up by name.
    void Update() { flow.objects.Update(); }
    // Gives root an item with one sub-item, opens root at (10, 10) and the item's page by moving
    // onto it; gives the item.
    MenuItem* OpenCascade(MenuItem& root) {
        MenuItem* sub = root.AddItem(u"AAAA");
        sub->AddItem(u"leaf");
        root.Open(&flow.objects, 10, 10);
        Update();
        // The page opened at (10, 10) has its first item at (20, 20). Moving the mouse onto that
        // item opens the sub-item's page.
        flow.Proc_MouseMove(20, 20, 0);
        return sub;
    }
    // Moves there and presses, as the window delivers a click.
    bool Press(int x, int y) {
        flow.Proc_MouseMove(x, y, 0);
        // Gives whether the flow object took the press. Tests expect true even when the press only
        // closes a menu.
        return flow.Proc_MouseLeftDown(x, y, 0x30);
    }

    // Members are built in the order they are declared and destroyed in reverse. So the default
    // font is set before flow exists, and it stays set until flow and the pages it holds are gone.
    test::CodeFont font;
    test::DefaultFontScope scope{&font};
    FlowObject flow;
};

TEST_F(MenuTest, PageSizeAndItemPlacesFromTheFont) {
    MenuItem root(u"root", -1);
    for (int n : {5, 8, 3}) root.AddItem(Caption(n).c_str());
    MenuPage* page = static_cast<MenuPage*>(root.Open(&flow.objects, 10, 10));
    ASSERT_EQ(page, root.GetPage());
    // The widest caption has 8 characters, so the page is 8 * 8 + 32 = 96 pixels wide. Each row is
    // the font height plus 4, and the page is three rows plus 8.
    const float widest = 8 * kAdvance + 32, row = test::kFontHeight + 4;
    EXPECT_EQ(page->GetWidth(), widest);
    EXPECT_EQ(page->GetHeight(), 3 * row + 8);
    EXPECT_EQ(page->GetLeft(), 10);
    EXPECT_EQ(page->GetTop(), 10);
    EXPECT_EQ(page->name, String(u"MenuPage:root"));
    EXPECT_TRUE(page->IsTopMost());
    EXPECT_TRUE(page->IsFocused());
    for (int i = 0; i < 3; ++i) {
        const MenuItem* item = *root.GetSubItems().GetItem(i);
        // Items start 4 pixels below the page top and are one row apart, so item 2 sits at 4 + 2 *
        // row.
        EXPECT_EQ(item->GetTop(), 4 + i * row);
        EXPECT_EQ(item->GetWidth(), widest);
        EXPECT_EQ(item->GetIndex(), i);
    }
    // The root was made with index -1 and keeps it; only the listed sub-items get positions.
    EXPECT_EQ(root.GetIndex(), -1);
}

TEST_F(MenuTest, PagesStayOnTheCanvas) {
    MenuItem root(u"root", -1);
    for (int n : {5, 8, 3}) root.AddItem(Caption(n).c_str());
    root.Open(&flow.objects, 750, 10);
    // Opened at x 750, the 96 pixel page would pass the 800 pixel canvas. It is moved left so that
    // it ends at the edge, at x 704.
    EXPECT_EQ(root.GetPage()->GetLeft(), 800 - (8 * kAdvance + 32));
    root.Open(&flow.objects, -20, 590);
    EXPECT_EQ(root.GetPage()->GetLeft(), 0);
    // The page is 3 * 18 + 8 = 62 pixels tall. Opened at y 590 it is pushed up to 538, and the
    // negative x is clamped to 0.
    EXPECT_EQ(root.GetPage()->GetTop(), 600 - (3 * 18 + 8));

    MenuItem tall(u"tall", -1);
    // 39 rows of 18 pixels make 702 pixels, more than the 600 pixel canvas. So the page goes to
    // the top and is cut to the canvas height.
    for (int i = 0; i < 39; ++i) tall.AddItem(u"A");  // 702 pixels of items
    tall.Open(&flow.objects, 10, 300);
    EXPECT_EQ(tall.GetPage()->GetTop(), 0);
    EXPECT_EQ(tall.GetPage()->GetHeight(), 600);
}

TEST_F(MenuTest, GroupedCheckUnchecksEverySibling) {
    MenuItem root(u"root", -1);
    MenuItem* a = root.AddGroupItem(1, u"a");
    MenuItem* b = root.AddGroupItem(1, u"b");
    MenuItem* c = root.AddGroupItem(2, u"c");
    MenuItem* d = root.AddItem(u"d");
    for (MenuItem* item : {b, c, d}) item->Checked = true;
    // Checking a grouped item clears every sibling: b in the same group, c in another group, and d
    // with no group.
    a->Checked = true;
    EXPECT_TRUE(a->IsChecked());
    for (MenuItem* item : {b, c, d}) EXPECT_FALSE(item->IsChecked());
    d->Checked = true;
    EXPECT_TRUE(a->IsChecked()) << "checking an item without a group unchecks nobody";
}

TEST_F(MenuTest, CascadeOnHoverAndClickClosesTheChain) {
    struct Case {
        float x;
        bool left_side;
    } cases[] = {{10, false}, {700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MenuItem root(u"root", -1);
        MenuItem* sub = root.AddItem(u"AAAAA");
        int clicks = 0;
        MenuItem* leaf = sub->AddCommandItem(u"AAAA", &CountClick, &clicks);
        sub->AddItem(nullptr);  // a separator
        root.AddItem(u"B");
        root.Open(&flow.objects, c.x, 10);
        Update();
        const MenuPage* page = root.GetPage();
        const float page_left = page->GetAbsLeft();
        // An item with sub-items adds 16 pixels for its arrow: 5 * 8 + 32 + 16 = 88.
        EXPECT_EQ(page->GetWidth(), 5 * kAdvance + 32 + 16) << "room for the arrow";
        // This moves 5 pixels inside the page onto the first item's row, and hovering there opens
        // the cascade.
        flow.Proc_MouseMove(int(page_left) + 5, 20, 0);
        MenuPage* cascade = sub->GetPage();
        ASSERT_NE(cascade, nullptr) << "the mouse entering the item opens its page";
        EXPECT_EQ(cascade->GetOwner(), page);
        Update();
        const float expected = c.left_side ? page_left - cascade->GetWidth() : page_left + page->GetWidth();
        EXPECT_EQ(cascade->GetAbsLeft(), expected);
        // The cascade's top is 14: the page top (10) plus the item's offset (4).
        EXPECT_EQ(cascade->GetAbsTop(), 14) << "level with its item";

        // Over the cascade the parent item keeps it open; a press on the leaf clicks and closes all.
        const int leaf_x = int(cascade->GetAbsLeft()) + 5, leaf_y = int(leaf->GetAbsTop()) + 5;
        EXPECT_TRUE(Press(leaf_x, leaf_y));
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(root.GetPage(), nullptr);
        EXPECT_EQ(sub->GetPage(), nullptr);
        // Closing only takes the pages off their items; the pages themselves go from the container
        // at this update.
        Update();
        EXPECT_EQ(flow.objects.FindObject(u"MenuPage:root"), nullptr) << "deleted at the next update";
    }
}

TEST_F(MenuTest, OutsidePressClosesAndIsTaken) {
    MenuItem root(u"root", -1);
    root.AddItem(u"A");
    int clicks = 0;
    // After Add, the button belongs to flow.objects.
    auto* button = new Button(400, 400, 50, 50);
    button->OnClick = MethodBinding<void(Button*)>([](void* n, Button*) { ++*static_cast<int*>(n); }, &clicks);
    flow.objects.Add(button);
    root.Open(&flow.objects, 10, 10);
    Update();
    // (420, 420) lies on the button, outside the open page. The press closes the menu and is
    // reported as taken.
    EXPECT_TRUE(Press(420, 420));
    EXPECT_EQ(root.GetPage(), nullptr);
    // The release is sent as well. A button click needs both the press and the release, so no
    // click shows that the press stopped at the menu.
    flow.Proc_MouseLeftUp(420, 420, 0x40);
    EXPECT_EQ(clicks, 0) << "the press went no further";
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(MenuTest, SeparatorClosesWithoutAClick) {
    MenuItem root(u"root", -1);
    int clicks = 0;
    MenuItem* separator = root.AddCommandItem(nullptr, &CountClick, &clicks);
    root.AddItem(u"A");
    // An item with a null caption is a separator, 5 pixels tall.
    EXPECT_EQ(separator->GetHeight(), 5);
    root.Open(&flow.objects, 10, 10);
    Update();
    // The page is at (10, 10) and its first item starts 4 pixels lower, so y 16 falls on the
    // separator. Pressing there closes the page, but the handler is not called.
    EXPECT_TRUE(Press(20, 16));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(root.GetPage(), nullptr);
}

TEST_F(MenuTest, ComboBoxSelection) {
    auto* combo = new ComboBox(10, 10, 200);
    flow.objects.Add(combo);
    Update();
    int changes = 0;
    combo->OnChange = MethodBinding<void(ComboBox*)>([](void* n, ComboBox*) { ++*static_cast<int*>(n); }, &changes);
    // (20, 15) lies inside the combo box placed at (10, 10) with width 200.
    EXPECT_TRUE(Press(20, 15)) << "no entries: taken, nothing else";
    EXPECT_EQ(combo->GetIndex(), -1);
    combo->AddItem(u"one");
    EXPECT_TRUE(Press(20, 15));
    EXPECT_EQ(combo->GetIndex(), 0) << "one entry selects without a list";
    EXPECT_EQ(combo->GetList().GetPage(), nullptr);
    EXPECT_EQ(changes, 1);
    combo->AddItem(u"two");
    combo->AddItem(u"three");
    // Index 5 is out of range for three entries. It reads back as -1, with no selected item.
    combo->Index = 5;
    EXPECT_EQ(combo->GetIndex(), -1);
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);

    EXPECT_TRUE(Press(20, 15));
    MenuPage* page = combo->GetList().GetPage();
    ASSERT_NE(page, nullptr);
    Update();
    MenuItem* three = *combo->GetList().GetSubItems().GetItem(2);
    // 20 pixels into the third entry's row. Choosing it sets the index, checks the entry and
    // closes the list.
    EXPECT_TRUE(Press(int(three->GetAbsLeft()) + 20, int(three->GetAbsTop()) + 5));
    EXPECT_EQ(combo->GetIndex(), 2);
    EXPECT_TRUE(three->IsChecked());
    EXPECT_EQ(combo->GetOpenPage(), nullptr);
    EXPECT_EQ(changes, 2);
    combo->Index = 1;
    // Adding an entry to the list after Index is set keeps the selection at 1, even through the
    // next update.
    combo->GetList().AddItem(u"four");
    Update();
    EXPECT_EQ(combo->GetIndex(), 1);
}

// Lifetimes of open menus: nothing is deleted twice, and no item keeps a page that has gone.
TEST_F(MenuTest, FormDeletedWithItsPopupAndACascadeOpen) {
    auto* form = new Form(100, 100, 300, 300, u"F");
    form->PopupMenu = new MenuItem(u"root", -1);
    MenuItem* sub = form->PopupMenu->AddItem(u"AAAA");
    sub->AddItem(u"leaf");
    flow.objects.Add(form);
    Update();
    flow.Proc_MouseMove(150, 150, 0);
    // A right press inside the form opens its PopupMenu as a page.
    EXPECT_TRUE(flow.Proc_MouseRightDown(150, 150, 0x2000));
    ASSERT_NE(form->PopupMenu->GetPage(), nullptr);
    Update();
    flow.Proc_MouseMove(160, 160, 0);
    ASSERT_NE(sub->GetPage(), nullptr);
    // The form is deleted while its popup page and the cascade page are both open. The update
    // afterwards must not touch either page again.
    EXPECT_TRUE(flow.objects.Delete(form));
    Update();
}

TEST_F(MenuTest, ScreenClearedWithAMenuOpen) {
    auto root = std::make_unique<MenuItem>(u"root", -1);
    MenuItem* sub = OpenCascade(*root);
    ASSERT_NE(sub->GetPage(), nullptr);
    // Clearing the container removes the open pages. The items then hold no page and no owner.
    flow.objects.Clear();
    EXPECT_EQ(root->GetPage(), nullptr);
    EXPECT_EQ(sub->GetPage(), nullptr);
    EXPECT_EQ(sub->GetOwner(), nullptr);
    // Opening again lists the items on a new page and sets that page as their owner again.
    root->Open(&flow.objects, 10, 10);  // the items can be listed again
    EXPECT_EQ(sub->GetOwner(), root->GetPage());
}

TEST_F(MenuTest, RootItemDeletedWhileItsPageIsOpen) {
    auto* root = new MenuItem(u"root", -1);
    MenuItem* sub = OpenCascade(*root);
    ASSERT_NE(sub->GetPage(), nullptr);
    // The root item is deleted while its page and a cascade are still in the container. The update
    // after that must leave no page under the root's name.
    delete root;
    Update();
    EXPECT_EQ(flow.objects.FindObject(u"MenuPage:root"), nullptr);
}

TEST_F(MenuTest, ComboBoxDeletedWithItsListOpen) {
    auto* combo = new ComboBox(10, 10, 200);
    for (const char16_t* caption : {u"one", u"two", u"three"}) combo->AddItem(caption);
    flow.objects.Add(combo);
    Update();
    EXPECT_TRUE(Press(20, 15));
    ASSERT_NE(combo->GetList().GetPage(), nullptr);
    // The combo box is deleted with its list page open. After the update, no page named
    // "MenuPage:" remains in the container.
    EXPECT_TRUE(flow.objects.Delete(combo));
    Update();
    EXPECT_EQ(flow.objects.FindObject(u"MenuPage:"), nullptr);
}

}  // namespace
}  // namespace qel::gui
