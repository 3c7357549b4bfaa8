/*
 * Runs the music player screen. The constructor starts the piece named by the row's leading
 * number, adds the row and time labels, sets the random ranges and prepares the first slide as
 * next. Each Draw clears the canvas, fades the current slide out and the next one in, hands over
 * when the current slide reaches -0.5 or the very first slide reaches 1.5, and then darkens the
 * top bar. Update refreshes the time label from the music position. Escape or a right click sets
 * fosReturn.
 */
#include "game/screens/MusicPlay.h"

#include <cmath>

#include "engine/app/InputCodes.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TileFont.h"
#include "engine/gui/Label.h"
#include "game/story/GameData.h"
#include "game/story/MessageSkin.h"
#include "game/story/Music.h"
#include "game/story/StagePoint.h"

namespace avg {
namespace {

constexpr double kFadeStep = 0.01;
const qel::Color4f kWhite{1, 1, 1, 1};

// The leading decimal number of the text, up to the first non-digit.
int32_t LeadingNumber(const char16_t* text) {
    // Unsigned, so a long run of digits wraps instead of overflowing. "07.Title" gives 7; null
    // text or a leading non-digit gives 0.
    uint32_t number = 0;
    for (; text != nullptr && *text >= u'0' && *text <= u'9'; ++text) number = number * 10 + uint32_t(*text - u'0');
    return int32_t(number);
}

qel::gui::Label* MenuLabel(float x, float y, const char16_t* text) {
    auto* label = new qel::gui::Label(x, y);
    label->font = MenuFont.get();
    label->theme[7] = kWhite;
    label->Text = text;
    return label;
}

}  // namespace

qel::String MusicTimeText(double position, const qel::Time& total) {
    qel::String text;
    if (position < 0) {
        // A negative position shows only "00:00", without the length.
        text = u"00:00";
        return text;
    }
    // Seconds become milliseconds. For example, 83.4 gives 83400 and "01:23".
    const qel::Time played(int32_t(position * 1000));
    text.Format(u"%02d:%02d / %02d:%02d", played.GetMinute(), played.GetSecond(), total.GetMinute(), total.GetSecond());
    return text;
}

void Effect::Advance(double step) {
    qel::KPT* shown = picture.Get();
    // Drawing happens before moving. Once a fading slide's alpha drops to 0 it is no longer drawn,
    // but it keeps moving until the hand-over at -0.5.
    if (alpha > 0 && shown != nullptr) {
        shown->SetAlpha(float(alpha));
        shown->DrawQuad(corners.data());
    }
    // The centre is taken before any corner moves, so all four corners turn and scale about the
    // same point.
    float mean_x = 0;
    float mean_y = 0;
    for (const qel::Vertex2f& corner : corners) {
        mean_x += corner.x * 0.25f;
        mean_y += corner.y * 0.25f;
    }
    for (qel::Vertex2f& corner : corners) {
        corner.x += float(drift_x);
        corner.y += float(drift_y);
        RotatePoint(corner, mean_x, mean_y, turn);
        ScalePoint(corner, mean_x, mean_y, zoom);
    }
    // At 0.01 per frame the first slide needs 150 frames to reach 1.5. Each later current slide
    // then needs 200 frames to fall to -0.5.
    alpha += step;
}

MusicPlay::MusicPlay(const char16_t* row_text) {
    const float width = float(qel::GetCanvasWidth());
    const float height = float(qel::GetCanvasHeight());
    center_x = qel::GetCanvasWidth() / 2;
    center_y = qel::GetCanvasHeight() / 2;
    const int32_t char_height = MenuFont != nullptr ? MenuFont->GetCharHeight() : 0;
    // The bar is two character heights tall, and the labels sit a quarter of that, truncated, from
    // the top and left.
    bar_height = float(2 * char_height);
    const float margin = std::trunc(bar_height / 4);
    objects.Add(MenuLabel(margin, margin, row_text));
    time_label = MenuLabel(width - float(7 * char_height), margin, u"");
    objects.Add(time_label);

    // The player hands back the position, not the length, when the piece already plays.
    double seconds = PlayMusicByIndex(LeadingNumber(row_text), true);
    // Any positive return is replaced by the full length; zero or a negative value is kept.
    if (seconds > 0) seconds = GetMusicLength();
    total_length.SetMilliSecond(int32_t(seconds * 1000));

    // Black is the colour Draw's glClear fills with.
    glClearColor(0, 0, 0, 1);
    if (MenuFont != nullptr) MenuFont->color = kWhite;

    // Each slide is 1.25 to 1.5 times the canvas in its fitted dimension, so it is larger than the
    // canvas there.
    target_width.SetRange(1.25f * width, 1.5f * width, 1);
    target_height.SetRange(1.25f * height, 1.5f * height, 1);
    small_steps.SetRange(-0.02f, 0.02f, 0.0001f);
    // The first slide starts as next with current empty, so it fades in alone until its alpha
    // reaches 1.5.
    next = NewSlide();

    FlowObject::OnKeyDown = decltype(FlowObject::OnKeyDown)::Bind<&MusicPlay::HandleKeyDown>(this);
    FlowObject::OnMouseRightUp = decltype(FlowObject::OnMouseRightUp)::Bind<&MusicPlay::HandleMouseRightUp>(this);
}

MusicPlay::~MusicPlay() = default;

std::unique_ptr<Effect> MusicPlay::NewSlide() {
    file_list.Clear();
    // The list is reread for every slide; a missing archive or list yields no slide.
    if (DataArchive == nullptr || !file_list.LoadTextFromKAR(DataArchive.get(), u"Event\\AllCG.list", 0)) return nullptr;
    if (file_list.GetCount() <= 0) return nullptr;
    const qel::String* line = file_list.GetItem(int32_t(qel::GetRandom() % uint32_t(file_list.GetCount())));
    auto slide = std::make_unique<Effect>();
    slide->picture = GetPictureByNameHeld(line->GetText() != nullptr ? line->GetText() : u"", false);
    qel::KPT* shown = slide->picture.Get();
    const double w = shown != nullptr ? shown->GetWidth() : 0;
    const double h = shown != nullptr ? shown->GetHeight() : 0;
    double scale = 0;
    // A landscape picture is fitted by width and any other by height. A zero-size picture gets
    // scale 0, which puts all four corners at the canvas centre.
    if (h < w) {
        scale = target_width.Select() / w;
    } else {
        const double target = target_height.Select();
        if (h > 0) scale = target / h;
    }
    const double scaled_w = w * scale;
    const double scaled_h = h * scale;
    // Centred: on an 800-wide canvas, a scaled width of 1100 gives left = -150.
    const float left = float(qel::GetCanvasWidth() / 2.0 - scaled_w / 2);
    const float top = float(qel::GetCanvasHeight() / 2.0 - scaled_h / 2);
    const float right = float(left + scaled_w);
    const float bottom = float(top + scaled_h);
    slide->corners = {qel::Vertex2f(left, top), qel::Vertex2f(right, top), qel::Vertex2f(right, bottom),
                      qel::Vertex2f(left, bottom)};
    // Per frame the slide drifts up to ±0.1 pixel on each axis, turns by up to ±0.01, and scales
    // by 1 ± 0.0002.
    slide->drift_x = small_steps.Select() * 5.0;
    slide->drift_y = small_steps.Select() * 5.0;
    slide->turn = small_steps.Select() * 0.5;
    slide->zoom = small_steps.Select() * 0.01 + 1;
    slide->alpha = 0;
    return slide;
}

void MusicPlay::Update() {
    const double position = GetMusicPosition();
    time_label->Text = MusicTimeText(position, total_length).GetText();
}

void MusicPlay::Draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    if (current != nullptr) current->Advance(-kFadeStep);
    if (next != nullptr) next->Advance(kFadeStep);
    const bool current_out = current != nullptr && current->alpha <= -0.5;
    const bool first_in = current == nullptr && next != nullptr && next->alpha >= 1.5;
    if (current_out || first_in) {
        current = std::move(next);
        // If NewSlide fails, next is empty; after the current slide fades out both are empty until
        // a later call succeeds.
        next = NewSlide();
    }
    qel::UnbindAllTextures();
    // The texture is unbound so the rectangle is flat. With this blend the destination is
    // multiplied by 1 − 0.75, leaving the bar at a quarter of its brightness.
    qel::SetBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(0.75f, 0.75f, 0.75f);
    glRectf(0, 0, float(qel::GetCanvasWidth()), bar_height);
}

bool MusicPlay::HandleKeyDown(int key) {
    // Only Escape is consumed; other keys return false and pass on.
    if (key != qel::KeyEscape) return false;
    flow_state = fosReturn;
    return true;
}

bool MusicPlay::HandleMouseRightUp(int, int, uint32_t) {
    flow_state = fosReturn;
    return true;
}

}  // namespace avg
