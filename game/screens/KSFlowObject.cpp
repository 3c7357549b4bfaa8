/*
 * Implements the kit's flow objects. Esc and the right button either close the innermost open menu
 * page or set the return flow state. Stillness and changed areas are handed to a ScreenRest
 * together with IsOwnDrawingAtRest. The title and form flows add their label and back form to the
 * objects.
 */
#include "game/screens/KSFlowObject.h"

#include "engine/app/InputCodes.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/gui/Label.h"
#include "engine/gui/MenuItem.h"
#include "engine/gui/MenuPage.h"
#include "game/screens/KSForm.h"
#include "game/story/PictureLoaders.h"

namespace avg {
namespace {

// The innermost page of a list or menu open among the container's objects (a cascade's last), or
// null. A closed page waiting for its deletion has no owner item.
qel::gui::MenuPage* FindOpenPage(const qel::ObjectControl& container) {
    const qel::List<qel::Object*>& children = *container.GetClassList(qel::ObjectControl::kContainerList);
    // The search runs back to front and goes into each container before testing it as a page, so a
    // deeper page of a cascade wins over the one that opened it.
    for (int32_t i = children.GetCount() - 1; i >= 0; --i) {
        const auto* inner = dynamic_cast<const qel::ObjectControl*>(*children.GetItem(i));
        // Listed objects that are no longer members are passed over.
        if (inner == nullptr || !container.IsMember(*children.GetItem(i))) continue;
        qel::gui::MenuPage* deeper = FindOpenPage(*inner);
        if (deeper != nullptr) return deeper;
        auto* page = dynamic_cast<qel::gui::MenuPage*>(*children.GetItem(i));
        if (page != nullptr && page->GetOwnerItem() != nullptr) return page;
    }
    return nullptr;
}

}  // namespace

KSFlowObject::KSFlowObject() = default;

KSFlowObject::~KSFlowObject() = default;

bool KSFlowObject::Proc_MouseRightDown(int, int, uint32_t) {
    return Proc_KeyDown(qel::KeyEscape);
}

bool KSFlowObject::Proc_KeyDown(int key) {
    if (key == qel::KeyEscape) {
        if (qel::gui::MenuPage* page = FindOpenPage(objects)) {
            // Only one page closes per Esc; the screen stays.
            page->GetOwnerItem()->Close();
            return true;
        }
        flow_state = fosReturn;
        return true;
    }
    return FlowObject::Proc_KeyDown(key);
}

bool KSFlowObject::IsStill() { return rest_.IsStill(*this, IsOwnDrawingAtRest()); }

bool KSFlowObject::GetChangedAreas(std::vector<qel::ClipRect>* areas) { return rest_.GetChangedAreas(areas); }

KSTitleFlow::KSTitleFlow(const char16_t* title) {
    if (title == nullptr) return;
    title_texture = LoadLocalTexture2D(title, 0).release();
    objects.Add(new qel::gui::TexLabel(8, 8, title_texture, true));
}

KSTitleFlow::~KSTitleFlow() = default;

KSFormFlow::KSFormFlow(const char16_t* title, int32_t width, int32_t height) : KSTitleFlow(title) {
    const int32_t title_height = title_texture != nullptr ? title_texture->GetHeight() : 0;
    if (width == -1) width = qel::GetCanvasWidth() - 32;
    // On a canvas 800 x 600 with a title 48 high, -1 sizes give a form 768 x 504 at (16, 64).
    if (height == -1) height = qel::GetCanvasHeight() - 32 - title_height;
    back_form = new KSForm(16, title_height + 16, width, height);
    back_form->name = u"BackForm";
    objects.Add(back_form);
}

KSFormFlow::~KSFormFlow() = default;

}  // namespace avg
