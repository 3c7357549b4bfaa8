// The background manager's save-game node and its script bindings.
#include "engine/core/TDFNode.h"
#include "engine/script/VexaVM.h"
#include "game/story/BackManage.h"

namespace avg {

namespace {

// Child node names by layer index; SaveBackgrounds writes and LoadBackgrounds finds a layer under
// the same entry, so the order must follow the layer numbers.
const char16_t* const kLayerNodes[BackManage::kLayerCount] = {u"Background0", u"Background1", u"Background2",
                                                              u"Background3"};

// Writes left, top, width and height (canvas fractions) under the four keys in that order;
// LoadRect reads them back with the same key array.
void SaveRect(qel::TDFNode* node, const qel::RectScope& rect, const char16_t* const keys[4]) {
    node->SetFloat(keys[0], rect.Left);
    node->SetFloat(keys[1], rect.Top);
    node->SetFloat(keys[2], rect.Width);
    node->SetFloat(keys[3], rect.Height);
}

// A missing key leaves the value as it was: the save comes from a file players may edit.
void LoadRect(const qel::TDFNode* node, qel::RectScope& rect, const char16_t* const keys[4]) {
    node->GetFloat(keys[0], rect.Left);
    node->GetFloat(keys[1], rect.Top);
    node->GetFloat(keys[2], rect.Width);
    node->GetFloat(keys[3], rect.Height);
}

// Saving and loading share these arrays, so a key renamed here is renamed for both.
const char16_t* const kStartKeys[4] = {u"StartLeft", u"StartTop", u"StartWidth", u"StartHeight"};
const char16_t* const kEndKeys[4] = {u"EndLeft", u"EndTop", u"EndWidth", u"EndHeight"};

}  // namespace

// An incoming picture for this layer wins. Otherwise the layer's picture counts as cleared only
// while it is still running with OnClearDone as its completion callback, which is found by
// comparing the bound function alone.
const BackManage::Picture* BackManage::GetEndPicture(int32_t i) const {
    if (incoming != nullptr && incoming_layer == i) return incoming;
    const Picture* picture = layers[i];
    // The binding is built only to compare functions; the const_cast changes nothing.
    const auto clear_done = Picture::DoneBinding::Bind<&BackManage::OnClearDone>(const_cast<BackManage*>(this));
    // A clear that is done no longer hides the picture. A restart bound to OnFadeDone leaves the
    // picture in place.
    const bool clearing = picture != nullptr && !picture->done && picture->on_done.GetFunction() == clear_done.GetFunction();
    return clearing ? nullptr : picture;
}

void BackManage::SaveBackgrounds(qel::TDFNode* parent) const {
    // A null parent writes nothing. Otherwise the "背景" node is always added, even when no layer is
    // saved.
    if (parent == nullptr) return;
    qel::TDFNode* root = parent->AddChild(u"背景");
    for (int i = 0; i < kLayerCount; ++i) {
        // A cleared layer's values are those of a layer never set: a save that leaves it out
        // loads it so.
        const Picture* picture = GetEndPicture(i);
        if (picture == nullptr) continue;
        // Only layers with an end picture get a node. The rectangles, alphas and angles are the
        // layer's own, which are the values the running command ends on.
        qel::TDFNode* node = root->AddChild(kLayerNodes[i]);
        node->SetString(u"Filename", picture->name);
        SaveRect(node, start_rects[i], kStartKeys);
        SaveRect(node, end_rects[i], kEndKeys);
        node->SetFloat(u"StartAlpha", start_alpha[i]);
        node->SetFloat(u"EndAlpha", end_alpha[i]);
        node->SetFloat(u"StartAngle", start_angle[i]);
        node->SetFloat(u"EndAngle", end_angle[i]);
        node->SetInt32(u"Flutter", flutter_modes[i]);
        // A colour layer keeps its colour only in R, G and B. BG_BLACK and BG_WHITE need only the
        // name, since SetPictureName sets their colour again on load.
        if (picture->name.Compare(u"BG_COLOR") == 0) {
            node->SetFloat(u"R", picture->color.r);
            node->SetFloat(u"G", picture->color.g);
            node->SetFloat(u"B", picture->color.b);
        }
    }
}

void BackManage::LoadBackgrounds(const qel::TDFNode* parent) {
    // A missing parent, root or layer node leaves that layer as it stands.
    if (parent == nullptr) return;
    const qel::TDFNode* root = parent->FindChild(u"背景");
    if (root == nullptr) return;
    for (int i = 0; i < kLayerCount; ++i) {
        const qel::TDFNode* node = root->FindChild(kLayerNodes[i]);
        if (node == nullptr) continue;
        // Duration 0 and no completion callback: the loaded picture stands at its end values at
        // once and resumes nothing.
        Picture* picture = NewPicture(0, Picture::DoneBinding());
        qel::String file_name;
        node->GetString(u"Filename", file_name);
        LoadRect(node, start_rects[i], kStartKeys);
        LoadRect(node, end_rects[i], kEndKeys);
        node->GetFloat(u"StartAlpha", start_alpha[i]);
        node->GetFloat(u"EndAlpha", end_alpha[i]);
        node->GetFloat(u"StartAngle", start_angle[i]);
        node->GetFloat(u"EndAngle", end_angle[i]);
        node->GetInt32(u"Flutter", flutter_modes[i]);
        // A missing Filename leaves the name empty. The picture then gets neither a name nor a
        // picture and draws as a rectangle of its colour.
        if (file_name.Compare(u"BG_COLOR") == 0) {
            qel::Color3f color;
            node->GetFloat(u"R", color.r);
            node->GetFloat(u"G", color.g);
            node->GetFloat(u"B", color.b);
            // SetColor clamps each channel to 0-1, so edited values out of range are pulled back.
            picture->SetColor(color.r, color.g, color.b);
        } else if (!file_name.IsEmpty()) {
            // The name is only a lookup in the data archive, which keeps it inside.
            picture->SetPictureName(file_name.GetText());
        }
        // ReplaceLayer puts the loaded picture on layer i. AnimateLayer steps it with the values
        // read into the layer's arrays above.
        ReplaceLayer(i, picture);
    }
}

// Each signature string names the script function and its parameter types (int for int32_t, float,
// and string for a char16_t text). It must agree with the member it maps, and all sixteen call
// into the same manager.
void BindBackgroundFunctions(qel::VexaVM* engine, BackManage* manager) {
    engine->MapMemberFunction(u"void SetStartRect(int,int,int,int,int)", manager, &BackManage::SetStartRect);
    engine->MapMemberFunction(u"void SetEndRect(int,int,int,int,int)", manager, &BackManage::SetEndRect);
    engine->MapMemberFunction(u"void SetStartUV(int,int,int,int,int)", manager, &BackManage::SetStartUV);
    engine->MapMemberFunction(u"void SetEndUV(int,int,int,int,int)", manager, &BackManage::SetEndUV);
    engine->MapMemberFunction(u"void SetBackgroundAngle(int,float,float)", manager,
                              &BackManage::SetBackgroundAngle);
    engine->MapMemberFunction(u"void SetBackgroundFlutter(int,int)", manager, &BackManage::SetBackgroundFlutter);
    engine->MapMemberFunction(u"void SetBackgroundColor(int,int,int,int)", manager,
                              &BackManage::SetBackgroundColor);
    engine->MapMemberFunction(u"void SetFadeAlpha(int,float,float)", manager, &BackManage::SetFadeAlpha);
    engine->MapMemberFunction(u"void SetBackground(int,string)", manager, &BackManage::SetBackground);
    engine->MapMemberFunction(u"void FadeBackground(int,string,float)", manager, &BackManage::FadeBackground);
    engine->MapMemberFunction(u"void FadeBackgroundW(int,int,string,string,float)", manager,
                              &BackManage::FadeBackgroundW);
    engine->MapMemberFunction(u"void FadeAndScaleBackground(int,string,float)", manager,
                              &BackManage::FadeAndScaleBackground);
    engine->MapMemberFunction(u"void FadeAndScaleBackgroundW(int,int,float)", manager,
                              &BackManage::FadeAndScaleBackgroundW);
    engine->MapMemberFunction(u"void SwapBackground(int,int)", manager, &BackManage::SwapBackground);
    engine->MapMemberFunction(u"void ClearBackground(int,float)", manager, &BackManage::ClearBackground);
    engine->MapMemberFunction(u"void ClearBackgroundAll()", manager, &BackManage::ClearBackgroundAll);
}

}  // namespace avg
