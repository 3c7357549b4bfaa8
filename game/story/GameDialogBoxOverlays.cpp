// The message box's overlays: the filter and picture-message commands, the effect dispatcher's
// frame animation and cocktail light, their per-frame step and drawing, and the save nodes of the
// filter and the picture message.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/script/VexaVM.h"
#include "game/story/GameDialogBox.h"
#include "game/story/GameStateControl.h"
#include "game/story/LittleEndian.h"
#include "game/story/SkipMode.h"

namespace avg {

namespace {

constexpr const char16_t* kFilterNode = u"Filter";
constexpr int32_t kFilterBytes = 16;
// The picture message: how it was made, and per cell its alpha and whether it is shown.
constexpr const char16_t* kImageMessageNode = u"ImageMessage";
constexpr const char16_t* kImageCellsNode = u"Cells";
constexpr const char16_t* kImagePictureNode = u"Picture";
constexpr const char16_t* kImageStripNode = u"Strip";
constexpr const char16_t* kImageStateNode = u"CellState";
constexpr int32_t kCellStateBytes = 5;

// A colour or an opacity from a save: into [0, 1], NaN as 0.
float SavedUnit(float value) {
    if (std::isnan(value)) return 0;
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

void PutFloat(float value, uint8_t* bytes) {
    int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    WriteInt32LE(bits, bytes);
}

float GetFloat(const uint8_t* bytes) {
    const int32_t bits = ReadInt32LE(bytes);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

}  // namespace

void GameDialogBox::BindOverlayCommands() {
    vm->MapMemberFunction(u"void FILT_IN(float,uint)", this, &GameDialogBox::FILT_IN);
    vm->MapMemberFunction(u"void FILT_OUT(float)", this, &GameDialogBox::FILT_OUT);
    vm->MapMemberFunction(u"void FADE_OUT(float)", this, &GameDialogBox::FADE_OUT);
    vm->MapMemberFunction(u"void FADE_IN(float)", this, &GameDialogBox::FADE_IN);
    vm->MapMemberFunction(u"void CreateImageMessage(int,string,float,float,float,float)", this,
                          &GameDialogBox::CreateImageMessage);
    vm->MapMemberFunction(u"void ShowImageMessage(int)", this, &GameDialogBox::ShowImageMessage);
    vm->MapMemberFunction(u"void ClearImageMessage()", this, &GameDialogBox::ClearImageMessage);
    vm->MapMemberFunction(u"void DeleteImageMessage()", this, &GameDialogBox::DeleteImageMessage);
}

// ---- the filter -------------------------------------------------------------------------------

void GameDialogBox::StartFilter(float from, float to, float seconds) {
    if (SkipMode) seconds = 0;
    if (control != nullptr) control->SetState(gsBackground);
    if (vm != nullptr) vm->Pause();
    filter.on_done = Filter::DoneBinding::Bind<&GameDialogBox::OnFilterDone>(this);
    filter.StartFade(from, to, seconds);
}

void GameDialogBox::OnFilterDone() {
    if (control != nullptr) control->ResumeStory(vm);
}

void GameDialogBox::FILT_IN(float seconds, uint32_t colour) {
    filter.r = float((colour >> 8) & 15) / 15.0f;
    filter.g = float((colour >> 4) & 15) / 15.0f;
    filter.b = float(colour & 15) / 15.0f;
    StartFilter(filter.a, float((colour >> 12) & 15) / 15.0f, seconds);
}

void GameDialogBox::FILT_OUT(float seconds) { StartFilter(filter.a, 0, seconds); }

void GameDialogBox::FADE_OUT(float seconds) {
    filter.r = filter.g = filter.b = 0;
    StartFilter(0, 1, seconds);
}

void GameDialogBox::FADE_IN(float seconds) {
    filter.r = filter.g = filter.b = 0;
    StartFilter(1, 0, seconds);
}

void GameDialogBox::SaveFilterState(qel::TDFNode* node) const {
    if (node == nullptr || filter.a <= 0) return;
    uint8_t bytes[kFilterBytes];
    PutFloat(filter.r, bytes);
    PutFloat(filter.g, bytes + 4);
    PutFloat(filter.b, bytes + 8);
    PutFloat(filter.to_alpha, bytes + 12);
    node->SetData(kFilterNode, bytes, kFilterBytes);
}

void GameDialogBox::LoadFilterState(const qel::TDFNode* node) {
    const qel::TDFNode* child = node != nullptr ? node->FindChild(kFilterNode) : nullptr;
    if (child == nullptr) return;
    const uint8_t* bytes = child->GetValueBytes();
    if (bytes == nullptr || child->GetValueSize() < kFilterBytes) {
        qel::LogError(u"存档中的滤镜数据不完整，滤镜保持透明");
        return;
    }
    filter.r = SavedUnit(GetFloat(bytes));
    filter.g = SavedUnit(GetFloat(bytes + 4));
    filter.b = SavedUnit(GetFloat(bytes + 8));
    const float alpha = SavedUnit(GetFloat(bytes + 12));
    // Shown at once, and no script is waiting on it: a load resumes nothing.
    filter.StartFade(alpha, alpha, 0);
    filter.running = false;
    filter.a = alpha;
}

// ---- the picture message ------------------------------------------------------------------------

void GameDialogBox::SaveImageMessageState(qel::TDFNode* node) const {
    if (node == nullptr || image_message == nullptr) return;
    qel::TDFNode* child = node->AddChild(kImageMessageNode);
    child->SetInt32(kImageCellsNode, image_message->count);
    child->SetString(kImagePictureNode, image_message->name);
    uint8_t strip[16];
    for (int i = 0; i < 4; ++i) PutFloat(image_message->strip[i], strip + 4 * i);
    child->SetData(kImageStripNode, strip, 16);
    std::vector<uint8_t> cells(image_message->cells.size() * kCellStateBytes);
    for (size_t i = 0; i < image_message->cells.size(); ++i) {
        PutFloat(image_message->cells[i].alpha, &cells[i * kCellStateBytes]);
        cells[i * kCellStateBytes + 4] = image_message->cells[i].shown ? 1 : 0;
    }
    child->SetData(kImageStateNode, cells.data(), int32_t(cells.size()));
}

void GameDialogBox::LoadImageMessageState(const qel::TDFNode* node) {
    const qel::TDFNode* child = node != nullptr ? node->FindChild(kImageMessageNode) : nullptr;
    if (child == nullptr) return;
    int32_t count = 0;
    qel::String name;
    const qel::TDFNode* strip = child->FindChild(kImageStripNode);
    const qel::TDFNode* state = child->FindChild(kImageStateNode);
    if (!child->GetInt32(kImageCellsNode, count) || !ImageMessage::IsCellCount(count) ||
        !child->GetString(kImagePictureNode, name) || strip == nullptr || strip->GetValueBytes() == nullptr ||
        strip->GetValueSize() < 16 || state == nullptr || state->GetValueSize() != count * kCellStateBytes ||
        state->GetValueBytes() == nullptr) {
        qel::LogError(u"存档中的图片消息数据不完整，不显示图片消息");
        return;
    }
    float rect[4];
    for (int i = 0; i < 4; ++i) {
        rect[i] = GetFloat(strip->GetValueBytes() + 4 * i);
        if (!std::isfinite(rect[i])) rect[i] = 0;
    }
    CreateImageMessage(count, name.GetText(), rect[0], rect[1], rect[2], rect[3]);
    if (image_message == nullptr) return;
    const uint8_t* bytes = state->GetValueBytes();
    for (int32_t i = 0; i < count; ++i) {
        ImageMessage::Cell& cell = image_message->cells[size_t(i)];
        cell.alpha = SavedUnit(GetFloat(bytes + i * kCellStateBytes));
        cell.shown = bytes[i * kCellStateBytes + 4] != 0;
    }
}

void GameDialogBox::CreateImageMessage(int32_t n, const char16_t* name, float x, float y, float w, float h) {
    retire_.Retire(image_message);
    if (!ImageMessage::IsCellCount(n)) {
        qel::LogError(u"图片消息的分格数错误: %d", n);
        return;
    }
    image_message = new ImageMessage(n, name, x, y, w, h);
}

void GameDialogBox::ShowImageMessage(int32_t i) {
    if (image_message != nullptr) image_message->Show(i);
}

void GameDialogBox::ClearImageMessage() {
    if (image_message != nullptr) image_message->Clear();
}

void GameDialogBox::DeleteImageMessage() { retire_.Retire(image_message); }

// ---- the dispatcher's overlays ------------------------------------------------------------------

void GameDialogBox::StartFrameAnimation(const char16_t* picture_name, int32_t frames, bool backdrop) {
    retire_.Retire(frame_animation);
    frame_animation = new FrameAnimation(picture_name, frames, false, backdrop);
}

void GameDialogBox::StartLoopFrameAnimation(const char16_t* picture_name, bool backdrop) {
    retire_.Retire(frame_animation);
    frame_animation = new FrameAnimation(picture_name, 0, true, backdrop);
}

void GameDialogBox::EndFrameAnimation() { retire_.Retire(frame_animation); }

void GameDialogBox::StartCocktailLight() {
    retire_.Retire(cocktail_light);
    cocktail_light = new CocktailLight();
}

void GameDialogBox::StopCocktailLight() { retire_.Retire(cocktail_light); }

// ---- per frame ----------------------------------------------------------------------------------

void GameDialogBox::UpdateOverlays() {
    if (cocktail_light != nullptr) cocktail_light->Update();
    if (frame_animation != nullptr) frame_animation->Update();
    filter.Update();
    if (image_message != nullptr) image_message->Update();
}

void GameDialogBox::DrawOverlays() {
    if (cocktail_light != nullptr) cocktail_light->Draw();
    if (frame_animation != nullptr) frame_animation->Draw();
    filter.Draw();
    if (image_message != nullptr) image_message->Draw();
}

}  // namespace avg
