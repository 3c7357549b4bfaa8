// The message box's overlays: the filter and picture-message commands, the effect dispatcher's
// frame animation and cocktail light, their per-frame step and drawing, and their save nodes.
#include <algorithm>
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
#include "game/story/StoryClock.h"

namespace avg {

namespace {

// The filter's save node holds 16 bytes: r, g and b, then the alpha the fade is heading to, each
// as a little-endian float32 written by PutFloat.
constexpr const char16_t* kFilterNode = u"Filter";
constexpr int32_t kFilterBytes = 16;
// The picture message: how it was made, and per cell its alpha and whether it is shown.
constexpr const char16_t* kImageMessageNode = u"ImageMessage";
// The picture message is stored as a child node holding the cell count, the picture name, the four
// creation floats and the per-cell state bytes.
constexpr const char16_t* kImageCellsNode = u"Cells";
constexpr const char16_t* kImagePictureNode = u"Picture";
constexpr const char16_t* kImageStripNode = u"Strip";
constexpr const char16_t* kImageStateNode = u"CellState";
// Each cell takes 5 bytes: a float32 alpha, then 1 for shown or 0 for hidden. A 3-cell message
// therefore stores 15 bytes.
constexpr int32_t kCellStateBytes = 5;
// The frame animation: its picture's name (none for an empty one), and int32 frame count, int32
// frame, float32 opacity, then one byte each for loop, backdrop and running.
constexpr const char16_t* kFrameAnimationNode = u"FrameAnimation";
constexpr const char16_t* kFramePictureNode = u"Picture";
constexpr const char16_t* kFrameStateNode = u"State";
// The frame animation's 15 bytes are 4 + 4 + 4 for the count, the frame and the opacity, then 3
// single flag bytes.
constexpr int32_t kFrameStateBytes = 15;
// The cocktail light: float32 r, g, b, brightness, pause and the seconds into its phase, then
// int32 phase.
constexpr const char16_t* kCocktailLightNode = u"CocktailLight";
// The cocktail light's 28 bytes are six float32 values (24 bytes), then the int32 phase at offset
// 24.
constexpr int32_t kCocktailLightBytes = 28;

// A colour or an opacity from a save: into [0, 1], NaN as 0.
float SavedUnit(float value) {
    // NaN fails both comparisons below, so without this check it would pass the clamp unchanged.
    if (std::isnan(value)) return 0;
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

// The float's bits are copied into an int32 with memcpy and written little-endian. GetFloat
// reverses this exactly, so a value survives a save and load bit for bit.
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

// Each script signature is bound to a member function of this box. The four fade commands all pass
// through StartFilter, and the picture-message commands pass through the ImageMessage methods
// below.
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
    // Starting any fade hands control to the background state and pauses the VM. OnFilterDone,
    // bound as the filter's completion callback, resumes the story, so a script that issues a
    // filter command waits until the fade ends. In skip mode the fade takes zero seconds.
    if (SkipMode) seconds = 0;
    if (control != nullptr) control->SetState(gsBackground);
    if (vm != nullptr) vm->Pause();
    filter.on_done = Filter::DoneBinding::Bind<&GameDialogBox::OnFilterDone>(this);
    filter.StartFade(from, to, seconds);
}

void GameDialogBox::OnFilterDone() {
    if (control != nullptr) control->ResumeStory(vm);
}

// The colour is packed as four 4-bit fields: alpha in bits 12–15, then red, green and blue. For
// 0x8F00, r = 15/15 = 1, g = b = 0, and the fade runs from the current alpha to 8/15 ≈ 0.53.
void GameDialogBox::FILT_IN(float seconds, uint32_t colour) {
    filter.r = float((colour >> 8) & 15) / 15.0f;
    filter.g = float((colour >> 4) & 15) / 15.0f;
    filter.b = float(colour & 15) / 15.0f;
    StartFilter(filter.a, float((colour >> 12) & 15) / 15.0f, seconds);
}

// The colour is kept and only the alpha is faded to 0 from wherever it stands.
void GameDialogBox::FILT_OUT(float seconds) { StartFilter(filter.a, 0, seconds); }

void GameDialogBox::FADE_OUT(float seconds) {
    // FADE_OUT fades to black from fully clear. FADE_IN always starts from fully opaque black,
    // whatever the current alpha is.
    filter.r = filter.g = filter.b = 0;
    StartFilter(0, 1, seconds);
}

void GameDialogBox::FADE_IN(float seconds) {
    filter.r = filter.g = filter.b = 0;
    StartFilter(1, 0, seconds);
}

void GameDialogBox::SaveFilterState(qel::TDFNode* node) const {
    // A filter whose alpha is 0 writes no node, and a load then leaves the filter as it was. The
    // stored alpha is to_alpha, not a, so a save taken mid-fade restores the state the fade would
    // have reached.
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
    // A node shorter than 16 bytes is rejected whole, and the filter keeps its current state.
    if (bytes == nullptr || child->GetValueSize() < kFilterBytes) {
        qel::LogError(u"存档中的滤镜数据不完整，滤镜保持透明");
        return;
    }
    // Every saved value is clamped into [0, 1], so a damaged save cannot produce an out-of-range
    // colour.
    filter.r = SavedUnit(GetFloat(bytes));
    filter.g = SavedUnit(GetFloat(bytes + 4));
    filter.b = SavedUnit(GetFloat(bytes + 8));
    const float alpha = SavedUnit(GetFloat(bytes + 12));
    // Shown at once, and no script is waiting on it: a load resumes nothing.
    filter.StartFade(alpha, alpha, 0);
    // StartFade is called with equal ends and zero seconds. Then running is cleared and a is set
    // directly, so the restored filter counts as at rest in IsRestingApartFromAnimation.
    filter.running = false;
    filter.a = alpha;
}

// ---- the picture message ------------------------------------------------------------------------

void GameDialogBox::SaveImageMessageState(qel::TDFNode* node) const {
    // With no picture message, no child is written. LoadImageMessageState then finds nothing and
    // leaves the current message in place.
    if (node == nullptr || image_message == nullptr) return;
    qel::TDFNode* child = node->AddChild(kImageMessageNode);
    child->SetInt32(kImageCellsNode, image_message->count);
    child->SetString(kImagePictureNode, image_message->name);
    uint8_t strip[16];
    for (int i = 0; i < 4; ++i) PutFloat(image_message->strip[i], strip + 4 * i);
    child->SetData(kImageStripNode, strip, 16);
    // The cell bytes are laid out as cells.size() × 5, in cell order, matching the layout
    // LoadImageMessageState reads.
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
    // Every part must be present. The state size must equal count × 5 exactly, and IsCellCount is
    // checked before that product is formed, so a count that disagrees with the stored cells
    // rejects the whole node.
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
        // A non-finite position or size becomes 0 instead of reaching the new message.
        if (!std::isfinite(rect[i])) rect[i] = 0;
    }
    // The message is rebuilt through the same path the script command uses, which retires any
    // current one. Afterwards the saved alpha and shown flag are written over each new cell.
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
    // The old message is retired before the count is checked, so a bad count still ends the
    // message that was shown.
    retire_.Retire(image_message);
    if (!ImageMessage::IsCellCount(n)) {
        qel::LogError(u"图片消息的分格数错误: %d", n);
        return;
    }
    image_message = new ImageMessage(n, name, x, y, w, h);
}

// Both commands do nothing when no picture message exists.
void GameDialogBox::ShowImageMessage(int32_t i) {
    if (image_message != nullptr) image_message->Show(i);
}

void GameDialogBox::ClearImageMessage() {
    if (image_message != nullptr) image_message->Clear();
}

void GameDialogBox::DeleteImageMessage() { retire_.Retire(image_message); }

// ---- the dispatcher's overlays ------------------------------------------------------------------

void GameDialogBox::StartFrameAnimation(const char16_t* picture_name, int32_t frames, bool backdrop) {
    // A new animation always replaces the old one. This one plays the given frame count once
    // without looping.
    retire_.Retire(frame_animation);
    frame_animation = new FrameAnimation(picture_name, frames, false, backdrop);
}

void GameDialogBox::StartLoopFrameAnimation(const char16_t* picture_name, bool backdrop) {
    retire_.Retire(frame_animation);
    // A looping animation is created with a frame count of 0 and the loop flag set.
    frame_animation = new FrameAnimation(picture_name, 0, true, backdrop);
}

void GameDialogBox::EndFrameAnimation() { retire_.Retire(frame_animation); }

// Starting the light again discards any light already running and begins a fresh one.
void GameDialogBox::StartCocktailLight() {
    retire_.Retire(cocktail_light);
    cocktail_light = new CocktailLight();
}

void GameDialogBox::StopCocktailLight() { retire_.Retire(cocktail_light); }

// ---- the frame animation and the cocktail light's save nodes -----------------------------------

void GameDialogBox::SaveFrameAnimationState(qel::TDFNode* node) const {
    if (node == nullptr || frame_animation == nullptr) return;
    qel::TDFNode* child = node->AddChild(kFrameAnimationNode);
    // An empty name (which finds no picture) is no child: the stored strings have no empty one.
    if (!frame_animation->name.IsEmpty()) child->SetString(kFramePictureNode, frame_animation->name);
    uint8_t bytes[kFrameStateBytes];
    // The bytes follow the layout at kFrameStateBytes: the count, the frame, the opacity, then the
    // loop, backdrop and running flags.
    WriteInt32LE(frame_animation->frame_count, bytes);
    WriteInt32LE(frame_animation->frame, bytes + 4);
    PutFloat(frame_animation->opacity, bytes + 8);
    bytes[12] = frame_animation->loop ? 1 : 0;
    bytes[13] = frame_animation->backdrop ? 1 : 0;
    bytes[14] = frame_animation->running ? 1 : 0;
    child->SetData(kFrameStateNode, bytes, kFrameStateBytes);
}

void GameDialogBox::LoadFrameAnimationState(const qel::TDFNode* node) {
    const qel::TDFNode* child = node != nullptr ? node->FindChild(kFrameAnimationNode) : nullptr;
    if (child == nullptr) return;
    qel::String name;
    const qel::TDFNode* state = child->FindChild(kFrameStateNode);
    const uint8_t* bytes = state != nullptr ? state->GetValueBytes() : nullptr;
    // The picture name counts as read when there is no picture child at all (an empty name) or
    // when its string reads. A picture child that fails to read marks the node as damaged.
    const bool named = child->FindChild(kFramePictureNode) == nullptr || child->GetString(kFramePictureNode, name);
    bool whole = named && bytes != nullptr && state->GetValueSize() >= kFrameStateBytes;
    int32_t frames = 0, frame = 0;
    float opacity = 0;
    if (whole) {
        frames = ReadInt32LE(bytes);
        frame = ReadInt32LE(bytes + 4);
        opacity = GetFloat(bytes + 8);
        // The frame lies within the count (a count of 0 is an animation without a picture, which
        // never left its first frame).
        whole = frames >= 0 && frame >= 0 && frame < std::max(frames, 1) && std::isfinite(opacity);
    }
    if (!whole) {
        qel::LogError(u"存档中的帧动画数据已损坏，不播放帧动画");
        return;
    }
    // The current animation is retired only after the node has passed every check, so a damaged
    // node leaves the running animation untouched.
    retire_.Retire(frame_animation);
    // The name goes through the picture lookup of the commands, which keeps it inside the data.
    frame_animation = new FrameAnimation(name.GetText(), frames, bytes[12] != 0, bytes[13] != 0);
    const qel::KPT* kpt = frame_animation->picture.Get();
    // A picture with fewer layers than when the game was saved plays from its first.
    frame_animation->frame = kpt == nullptr || frame < kpt->GetLayerCount() ? frame : 0;
    // The opacity was only checked for being finite above; here it is clamped into [0, 1].
    frame_animation->opacity = SavedUnit(opacity);
    frame_animation->running = bytes[14] != 0;
}

void GameDialogBox::SaveCocktailLightState(qel::TDFNode* node) const {
    if (node == nullptr || cocktail_light == nullptr) return;
    const CocktailLight& light = *cocktail_light;
    // The elapsed time is the story seconds since the current phase began, or 0 for a light that
    // has not started. It is clamped at 0 when written, in case the story clock reads earlier than
    // start_time.
    const double elapsed = light.started ? GetStoryTime() - light.start_time : 0;
    uint8_t bytes[kCocktailLightBytes];
    PutFloat(light.colour.r, bytes);
    PutFloat(light.colour.g, bytes + 4);
    PutFloat(light.colour.b, bytes + 8);
    PutFloat(light.brightness, bytes + 12);
    PutFloat(light.pause, bytes + 16);
    PutFloat(float(std::max(elapsed, 0.0)), bytes + 20);
    WriteInt32LE(light.phase, bytes + 24);
    node->SetData(kCocktailLightNode, bytes, kCocktailLightBytes);
}

void GameDialogBox::LoadCocktailLightState(const qel::TDFNode* node) {
    const qel::TDFNode* child = node != nullptr ? node->FindChild(kCocktailLightNode) : nullptr;
    if (child == nullptr) return;
    const uint8_t* bytes = child->GetValueBytes();
    // All six floats must be finite and the phase must be 1, 2 or 3. Otherwise nothing is
    // replaced.
    bool whole = bytes != nullptr && child->GetValueSize() >= kCocktailLightBytes;
    float values[6] = {0, 0, 0, 0, 0, 0};
    int32_t phase = 0;
    if (whole) {
        for (int i = 0; i < 6; ++i) {
            values[i] = GetFloat(bytes + 4 * i);
            whole = whole && std::isfinite(values[i]);
        }
        phase = ReadInt32LE(bytes + 24);
        whole = whole && phase >= 1 && phase <= 3;
    }
    if (!whole) {
        qel::LogError(u"存档中的彩灯数据已损坏，不显示彩灯");
        return;
    }
    retire_.Retire(cocktail_light);
    cocktail_light = new CocktailLight();
    CocktailLight& light = *cocktail_light;
    light.colour = qel::Color3f(SavedUnit(values[0]), SavedUnit(values[1]), SavedUnit(values[2]));
    light.brightness = SavedUnit(values[3]);
    // The pause is held to [0.2, 0.6] seconds; a saved 1.0 becomes 0.6.
    light.pause = std::clamp(values[4], 0.2f, 0.6f);
    light.phase = phase;
    // Into its phase as far as it was, and no further than the phase lasts.
    const double length = phase == 1 ? light.rise : phase == 2 ? light.fall : double(light.pause);
    light.started = true;
    // start_time is moved back by the saved seconds, capped at the phase's length. For example,
    // with 0.3 s saved in phase 2 and a longer fall, the phase resumes 0.3 s in; a saved value
    // past the length ends the phase at once.
    light.start_time = GetStoryTime() - std::clamp(double(values[5]), 0.0, length);
}

// ---- per frame ----------------------------------------------------------------------------------

void GameDialogBox::UpdateOverlays() {
    // The filter is a member, not a pointer, so it is stepped every frame. The other overlays are
    // stepped only while they exist.
    if (cocktail_light != nullptr) cocktail_light->Update();
    if (frame_animation != nullptr) frame_animation->Update();
    filter.Update();
    if (image_message != nullptr) image_message->Update();
}

void GameDialogBox::DrawOverlays() {
    // Draw order sets the stacking: the light at the bottom, then the animation, then the filter,
    // with the picture message on top, above even the filter.
    if (cocktail_light != nullptr) cocktail_light->Draw();
    if (frame_animation != nullptr) frame_animation->Draw();
    filter.Draw();
    if (image_message != nullptr) image_message->Draw();
}

}  // namespace avg
