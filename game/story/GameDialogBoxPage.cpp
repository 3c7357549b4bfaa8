// The message box's page: taking a message apart, laying the page out and drawing it.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/app/StillFrames.h"
#include "engine/core/Clock.h"
#include "engine/graphics/KPT.h"
#include "engine/graphics/KPTLayer.h"
#include "engine/graphics/Projection.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TileFont.h"
#include "game/story/Config.h"
#include "game/story/GameDialogBox.h"
#include "game/story/MessageSkin.h"
#include "game/story/MessageOverlays.h"
#include "game/story/MessageText.h"
#include "game/story/SkipMode.h"

namespace avg {

namespace {

// An empty String gives an empty u16string without its text being read. FromU16 likewise returns a
// default String for empty input.
std::u16string ToU16(const qel::String& text) {
    return text.IsEmpty() ? std::u16string() : std::u16string(text.GetText(), size_t(text.GetLength()));
}

qel::String FromU16(const std::u16string& text) {
    return text.empty() ? qel::String() : qel::String(text.data(), int(text.size()));
}

// With no font the height is 0, so the layout sizes below collapse instead of failing.
int32_t FontHeight() { return MessageFont != nullptr ? MessageFont->GetCharHeight() : 0; }

}  // namespace

// raw_message is unshared so that it keeps its own copy of the message's text. The body is
// appended to the current page, unless the previous message ended its page, in which case the page
// starts empty. page_before_last keeps the page as it stood before this body.
void GameDialogBox::ParseMessageText(const qel::String& message) {
    raw_message = message;
    raw_message.Unshare();
    MessageParts parts = SplitMessage(ToU16(message));
    speaker_name = parts.has_speaker ? TranslateSpeakerName(FromU16(parts.speaker_key)) : qel::String();
    std::u16string page = new_page ? std::u16string() : ToU16(page_text);
    page_before_last = FromU16(page);
    // Typing restarts only on a new page. Text appended to a page keeps typing on from where the
    // previous message stopped.
    if (new_page) typed_count.value = typed_count.GetMin();
    page += parts.body;
    // The end-of-page flag is stored for the next call: it decides whether the next message clears
    // the page.
    new_page = parts.ends_page;
    vertical = parts.vertical;
    // Markers are removed from the whole page after the append. The layout counts only what
    // remains, and each rect matches one remaining unit.
    RemoveMessageMarkers(page);
    page_text = FromU16(page);
    std::copy(colour_code, colour_code + 3, page_colour_code);

    // The old layout and end mark are cleared before either layout routine runs. The horizontal
    // routine sets the end mark only when it places at least one character.
    layout.rects.Clear();
    layout.end = qel::RectScope();
    if (vertical)
        LayOutVertical();
    else
        LayOutHorizontal();
    has_page = true;
    // The typing target is the number of laid-out cells. In skip mode the whole page appears at
    // once.
    typed_count.SetMax(float(layout.rects.GetCount()));
    if (SkipMode) typed_count.value = typed_count.GetMax();
}

void GameDialogBox::LayOutHorizontal() {
    int32_t h = FontHeight();
    int32_t g = MessageFont != nullptr ? MessageFont->GetLineGap() : 0;
    // The box spans the canvas minus 16 on each side, is four lines plus three gaps tall, and sits
    // 18 above the bottom. On an 800×600 canvas with h = 24 and g = 6, that is (16, 468, 768,
    // 114), and text wraps at 768 − 48 = 720.
    float width = float(qel::GetCanvasWidth() - 32);
    float height = float(4 * h + 3 * g);
    text_area = qel::RectScope(16, float(qel::GetCanvasHeight()) - height - 18, width, height);
    if (MessageFont == nullptr || page_text.IsEmpty()) return;
    MessageFont->LayoutWrapped(layout, page_text.GetText(), static_cast<int32_t>(text_area.Width - 48), 1);
    int32_t count = layout.rects.GetCount();
    if (count > 0) {
        // The end mark is the last character's cell moved to just past its right edge. DrawCursor
        // and GetMovingArea use it to place the cursor.
        layout.end = *layout.rects.GetItem(count - 1);
        layout.end.Left += layout.end.Width;
    }
}

void GameDialogBox::LayOutVertical() {
    int32_t h = FontHeight();
    int32_t canvas_w = qel::GetCanvasWidth(), canvas_h = qel::GetCanvasHeight();
    // The vertical area is 4h + 24 in from the right, starts at 3h − 12 from the top, is 5h
    // shorter than the canvas and has no width. With h = 24 on 800×600, that is left 680, top 60,
    // height 480.
    text_area = qel::RectScope(float(canvas_w - 4 * h - 24), float(3 * h - 12), 0, float(canvas_h - 5 * h));
    // The vertical forms of the ellipsis and the corner brackets go into the page text itself.
    std::u16string page = ToU16(page_text);
    LayoutVerticalText(layout, page.data(), int32_t(page.size()), static_cast<int32_t>(text_area.Height), h);
    // page_text is rewritten from the laid-out buffer so that DrawPageText draws the units that
    // were changed in place.
    page_text = FromU16(page);
}

// The origin is inset 24 across and 12 down from the text area. The 24 matches the 48 subtracted
// from the wrap width.
int32_t GameDialogBox::GetOriginX() const { return static_cast<int32_t>(text_area.Left + 24); }
int32_t GameDialogBox::GetOriginY() const { return static_cast<int32_t>(text_area.Top + 12); }

// ---- drawing ------------------------------------------------------------------------------------

void GameDialogBox::Draw() {
    // Overlays are drawn even when there is no page, and always underneath the page.
    DrawOverlays();
    if (!has_page || page_text.IsEmpty()) return;
    // The box colour's alpha combines the configured window alpha with the current fade level.
    box_colour.a = ConfigGlobals.graphics.alpha * Alpha;
    if (vertical)
        DrawVerticalPage();
    else
        DrawHorizontalPage();
    // The window follows its target by a tenth per drawn frame, ten frames each way; float steps
    // of 0.1 would otherwise end a hair short of the bound and take an eleventh.
    if (shown && Alpha < 1.0f) {
        Alpha += 0.1f;
        // For example, 0.9 + 0.1 gives just under 1 in float arithmetic, which this snaps to 1.0.
        if (Alpha > 0.999f) Alpha = 1.0f;
    } else if (!shown && Alpha > 0.0f) {
        Alpha -= 0.1f;
        if (Alpha < 0.001f) Alpha = 0.0f;
    }
}

void GameDialogBox::DrawHorizontalPage() {
    // Nothing is drawn at all while the window is fully faded. A vertical page has no box and no
    // name plate.
    if (Alpha <= 0) return;
    DrawBoxAndName();
    DrawPageText();
}

void GameDialogBox::DrawVerticalPage() {
    if (Alpha <= 0) return;
    DrawPageText();
}

void GameDialogBox::DrawBoxAndName() {
    DrawMessageBox(page_colour_code, text_area, box_colour, Alpha);
    if (speaker_name.IsEmpty() || MessageFont == nullptr) return;
    int32_t h = FontHeight();
    float width = MessageFont->GetStringWidth(speaker_name.GetText(), -1) + float(2 * h);
    // The name plate sits h + 8 tall with a 2-pixel gap above the text area. It is as wide as the
    // name plus h of padding on each side.
    qel::RectScope name_box(text_area.Left, text_area.Top - float(h + 8) - 2, width, float(h + 8));
    DrawNameBox(page_colour_code, name_box, box_colour, Alpha);
    float x = name_box.Left + float(h), y = name_box.Top + 4;
    // The black shadow is drawn one pixel down and right first, then the white name over it.
    MessageFont->color = qel::Color4f(0, 0, 0, Alpha);
    MessageFont->DrawString(x + 1, y + 1, speaker_name.GetText(), -1);
    MessageFont->color = qel::Color4f(1, 1, 1, Alpha);
    MessageFont->DrawString(x, y, speaker_name.GetText(), -1);
}

void GameDialogBox::DrawPageText() {
    if (page_text.IsEmpty()) return;
    const float ox = float(GetOriginX()), oy = float(GetOriginY());
    const qel::Color4f white(1, 1, 1, 1);
    const char16_t* text = page_text.GetText();
    // Drawing stops at whichever is shorter, the rects or the text, so a mismatch cannot index
    // past either.
    const int32_t count = std::min(layout.rects.GetCount(), page_text.GetLength());
    // For example, with typed_count at 7.4, characters 0 to 6 are drawn at full strength and
    // character 7 at 0.4.
    int32_t n = std::min(static_cast<int32_t>(typed_count.value), count);
    for (int32_t i = 0; i < n; ++i) DrawMessageChar(ox, oy, *layout.rects.GetItem(i), white, 1, text[i]);
    if (typed_count.value < typed_count.GetMax()) {
        // Typing advances only while the page is being drawn, once per call.
        StepTyping();
        if (n < count)
            DrawMessageChar(ox, oy, *layout.rects.GetItem(n), white, std::min(1.0f, typed_count.value - float(n)),
                            text[n]);
    } else if (!qel::IsDrawingStillLayer() || !cursor_drawn_apart) {
        DrawCursor();
    }
}

void GameDialogBox::DrawMessageChar(float ox, float oy, const qel::RectScope& rect, const qel::Color4f& colour,
                                    float opacity, char16_t unit) {
    // Every character also fades with the window.
    opacity *= Alpha;
    if (IsSymbolCell(unit)) {
        if (SymbolTexture == nullptr || SymbolTexture->GetGLName() == 0) return;
        // The symbol sheet is split into quarters: the ellipsis uses the first quarter, the open
        // bracket the second and any other symbol the third. The scale is the canvas width / 1000,
        // so 0.8 at width 800.
        float u = unit == kVerticalEllipsis ? 0.0f : unit == kVerticalOpenBracket ? 0.25f : 0.5f;
        float scale = float(qel::GetCanvasWidth()) * 0.001f;
        float x = ox + rect.Left, y = oy + rect.Top;
        SymbolTexture->color = qel::Color4f(colour.r, colour.g, colour.b, opacity);
        // The shadow pass at +1, +1 uses one blend setting, and the symbol itself is drawn after
        // it with another.
        SymbolTexture->blend.Set(6);
        SymbolTexture->DrawPartScaled(x + 1, y + 1, u, 0, 0.25f, 1, scale, scale);
        SymbolTexture->blend.Set(1);
        SymbolTexture->DrawPartScaled(x, y, u, 0, 0.25f, 1, scale, scale);
        return;
    }
    if (MessageFont == nullptr || rect.Width <= 0 || rect.Height <= 0) return;
    // Horizontal text is always drawn upright. Only vertical text looks up a turned or shifted
    // form.
    const VerticalForm form = vertical ? GetVerticalForm(unit) : VerticalForm::Upright;
    float x = ox + rect.Left, y = oy + rect.Top;
    // An UpperRight form is moved half a cell right and half a cell up.
    if (form == VerticalForm::UpperRight) {
        x += rect.Width / 2;
        y -= rect.Height / 2;
    }
    // The shadow stays one pixel down and right of the glyph, also of a turned one.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 draws the black shadow offset by a pixel, and pass 1 draws the coloured glyph.
        const float shift = pass == 0 ? 1.0f : 0.0f;
        MessageFont->color = pass == 0 ? qel::Color4f(0, 0, 0, opacity)
                                       : qel::Color4f(colour.r, colour.g, colour.b, opacity);
        if (form != VerticalForm::Turned) {
            MessageFont->DrawChar(x + shift, y + shift, unit);
            continue;
        }
        // A quarter turn clockwise (y grows downwards) about the cell's centre.
        qel::PushMatrix(GL_MODELVIEW);
        qel::TranslateMatrix(x + shift + rect.Width / 2, y + shift + rect.Height / 2, 0);
        glRotatef(90, 0, 0, 1);
        MessageFont->DrawChar(-rect.Width / 2, -rect.Height / 2, unit);
        qel::PopMatrix(GL_MODELVIEW);
    }
}

void GameDialogBox::DrawCursor() {
    // The cursor sheet is 5 columns by 2 rows: frame 7 gives column 2 and row 1, so u = 0.25 and v
    // = 0.5. The quad is scaled so that one cell fills the end mark, and it bobs ±2 sideways and
    // ±4 up and down over the seconds since start_time.
    int64_t now = qel::GetMilliTime();
    // Drawn again at the same clock reading (in another part of the same frame), the cursor shows
    // the picture it showed then.
    const bool again = now == cursor_drawn_time;
    if (!again) {
        cursor_drawn_time = now;
        cursor_drawn_frame = CursorFrame;
    }
    if (CursorTexture != nullptr && CursorTexture->GetGLName() != 0 && CursorTexture->GetWidth() > 0) {
        int32_t f = cursor_drawn_frame;
        double t = double(now - start_time) / 1000.0;
        float x = float(GetOriginX()) + layout.end.Left + float(2 * std::sin(4 * t));
        float y = float(GetOriginY()) + layout.end.Top + float(4 * std::cos(2 * t));
        float sx = layout.end.Width / (0.125f * float(CursorTexture->GetWidth()));
        float sy = layout.end.Height / (0.5f * float(CursorTexture->GetHeight()));
        CursorTexture->color.a = Alpha;
        CursorTexture->DrawPartScaled(x, y, float(f % 5) * 32 / 256, float(f / 5) * 32 / 64, 0.125f, 0.5f, sx, sy);
    }
    // The frame advances once more than 150 ms have passed, through frames 0 to 9. It is checked
    // only when DrawCursor runs.
    if (now - cursor_time > 150) {
        CursorFrame = (CursorFrame + 1) % 10;
        cursor_time = now;
    }
}

// Each call records what the animation showed, so the result compares against the previous call.
// The key is −2 for an animation that is not showing and −3 for no animation, so appearing,
// pausing or vanishing never matches a real frame.
bool GameDialogBox::IsStill() {
    // A frame animation that shows the frame it showed when last asked, at full opacity, is
    // still until its next frame comes; a step to its next frame at full opacity changes only
    // where the two frames show.
    bool animation_same = true, animation_step = false;
    animation_step_from_ = -1;
    if (frame_animation != nullptr) {
        const bool shows = frame_animation->running && frame_animation->picture.Get() != nullptr;
        const int32_t key = shows ? frame_animation->frame : -2;
        const bool full = !shows || frame_animation->opacity >= 1.0f;
        const bool same_animation = still_animation_ == frame_animation;
        animation_same = same_animation && key == still_animation_frame_ && full;
        // A step also needs the previous check to have been at full opacity with a real frame. Its
        // starting frame goes to animation_step_from_, which GetAnimationStepArea reads; every
        // call first resets it to −1.
        animation_step = !animation_same && same_animation && shows && full && still_animation_full_ &&
                         still_animation_frame_ >= 0;
        if (animation_step) animation_step_from_ = still_animation_frame_;
        still_animation_frame_ = key;
        still_animation_full_ = full;
    } else {
        still_animation_frame_ = -3;
    }
    still_animation_ = frame_animation;
    const bool rest = IsRestingApartFromAnimation();
    // steady_ also allows a single frame step. The return value demands that the animation is
    // unchanged.
    steady_ = rest && (animation_same || animation_step);
    return rest && animation_same;
}

bool GameDialogBox::IsRestingApartFromAnimation() const {
    // A cocktail light or a picture message always counts as motion, whatever its state.
    if (cocktail_light != nullptr || image_message != nullptr) return false;
    if (filter.running) return false;
    // Anything in the draw or update lists also counts as motion.
    if (GetClassList(kDrawList)->GetCount() != 0 || GetClassList(kUpdateList)->GetCount() != 0) return false;
    // The window fades and the text types only while a page is drawn.
    if (!has_page || page_text.IsEmpty()) return true;
    // The page is at rest once the window has reached its target and typing is complete.
    const bool at_target = shown ? Alpha >= 1.0f : Alpha <= 0.0f;
    return at_target && typed_count.value >= typed_count.GetMax();
}

bool GameDialogBox::DrawsOverlays() const {
    // The filter counts only while its alpha is above 0.
    return cocktail_light != nullptr || frame_animation != nullptr || image_message != nullptr || filter.a > 0 ||
           GetClassList(kDrawList)->GetCount() != 0;
}

bool GameDialogBox::GetAnimationStepArea(qel::RectScope* area) const {
    if (animation_step_from_ < 0 || frame_animation == nullptr) return false;
    const qel::KPT* kpt = frame_animation->picture.Get();
    if (kpt == nullptr || kpt->GetWidth() <= 0 || kpt->GetHeight() <= 0) return false;
    // As FrameAnimation::Draw scales the picture over the canvas; the filtering of a scaled
    // texture reaches a texel (and a pixel) further.
    const float sx = float(qel::GetCanvasWidth()) / float(kpt->GetWidth());
    const float sy = float(qel::GetCanvasHeight()) / float(kpt->GetHeight());
    // The margin is 1 + ceil(1 / smaller scale) picture pixels. A 400×300 picture on an 800×600
    // canvas scales by 2, so the margin is 2, and the area grows by 4 canvas pixels plus 1 on each
    // side.
    const float margin = 1.0f + std::ceil(1.0f / std::min(sx, sy));
    // x1 < x0 marks the union as still empty. The area covers the content of both the old frame
    // and the new one.
    float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    for (int32_t index : {animation_step_from_, frame_animation->frame}) {
        const qel::KPTLayer* layer = kpt->GetLayer(index);
        if (layer == nullptr) continue;
        int32_t x = 0, y = 0, w = 0, h = 0;
        layer->GetContentRect(&x, &y, &w, &h);
        if (w <= 0 || h <= 0) continue;
        const float left = (float(layer->GetLeft() + x) - margin) * sx - 1.0f;
        const float top = (float(layer->GetTop() + y) - margin) * sy - 1.0f;
        const float right = (float(layer->GetLeft() + x + w) + margin) * sx + 1.0f;
        const float bottom = (float(layer->GetTop() + y + h) + margin) * sy + 1.0f;
        if (x1 < x0) {
            x0 = left, y0 = top, x1 = right, y1 = bottom;
            continue;
        }
        x0 = std::min(x0, left), y0 = std::min(y0, top), x1 = std::max(x1, right), y1 = std::max(y1, bottom);
    }
    // When neither layer has content, the area is an empty rectangle at the box's corner, but the
    // method still returns true.
    if (x1 < x0) x0 = y0 = x1 = y1 = 0;
    *area = qel::RectScope{GetLeft() + x0, GetTop() + y0, x1 - x0, y1 - y0};
    return true;
}

qel::RectScope GameDialogBox::GetPageArea() const {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    // add starts the union with its first rectangle and widens it with each later one.
    const auto add = [&](float left, float top, float right, float bottom) {
        if (!any) {
            x0 = left, y0 = top, x1 = right, y1 = bottom;
            any = true;
            return;
        }
        x0 = std::min(x0, left), y0 = std::min(y0, top), x1 = std::max(x1, right), y1 = std::max(y1, bottom);
    };
    // Only a visible page contributes. Otherwise the result is the zero rectangle.
    if (has_page && !page_text.IsEmpty() && Alpha > 0) {
        const int32_t h = FontHeight();
        if (!vertical) {
            add(text_area.Left, text_area.Top, text_area.GetRight(), text_area.GetBottom());
            if (!speaker_name.IsEmpty() && MessageFont != nullptr) {
                const float width = MessageFont->GetStringWidth(speaker_name.GetText(), -1) + float(2 * h);
                add(text_area.Left, text_area.Top - float(h + 8) - 2, text_area.Left + width, text_area.Top - 2);
            }
        }
        // A glyph may reach out of its cell by its bearings, its shadow and a quarter turn; a
        // symbol is drawn at its own scale from the cell's corner.
        float reach = float(2 * h + 2);
        if (SymbolTexture != nullptr) {
            const float scale = float(qel::GetCanvasWidth()) * 0.001f;
            reach = std::max(reach, float(std::max(SymbolTexture->GetWidth(), SymbolTexture->GetHeight())) * scale + 2);
        }
        const float ox = float(GetOriginX()), oy = float(GetOriginY());
        const int32_t count = std::min(layout.rects.GetCount(), page_text.GetLength());
        for (int32_t i = 0; i < count; ++i) {
            const qel::RectScope& cell = *layout.rects.GetItem(i);
            add(ox + cell.Left - reach, oy + cell.Top - reach, ox + cell.GetRight() + reach, oy + cell.GetBottom() + reach);
        }
    }
    if (!any) return qel::RectScope(0, 0, 0, 0);
    // A pixel of padding is added on every side, and the whole area is shifted to the box's place.
    return qel::RectScope(GetLeft() + x0 - 1, GetTop() + y0 - 1, x1 - x0 + 2, y1 - y0 + 2);
}

bool GameDialogBox::HasMovingParts() const {
    // While the window fades the cursor takes the opacity of the frame's drawing: it is drawn
    // with the page then.
    return has_page && !page_text.IsEmpty() && shown && Alpha >= 1.0f && typed_count.value >= typed_count.GetMax() &&
           GetClassList(kDrawList)->GetCount() == 0;
}

bool GameDialogBox::GetMovingArea(qel::ClipRect* area) const {
    if (!HasMovingParts()) return false;
    // DrawCursor's quad at the end mark, moved up to 2 pixels sideways and 4 up and down, with a
    // pixel more on each side for the filtering of a position between pixels.
    const float x = GetLeft() + float(GetOriginX()) + layout.end.Left;
    const float y = GetTop() + float(GetOriginY()) + layout.end.Top;
    // floor and ceil widen the area to whole pixels. For example, an end mark at x = 10.5 gives
    // left 7.
    const int32_t left = int32_t(std::floor(x - 3.0f)), top = int32_t(std::floor(y - 5.0f));
    const int32_t right = int32_t(std::ceil(x + layout.end.Width + 3.0f));
    const int32_t bottom = int32_t(std::ceil(y + layout.end.Height + 5.0f));
    *area = {left, top, right - left, bottom - top};
    return true;
}

void GameDialogBox::DrawMovingParts() {
    // DrawMovingParts draws only when cursor_drawn_apart is set, which is exactly when
    // DrawPageText leaves the cursor out on the still layer.
    if (!cursor_drawn_apart) return;
    // Where the container's drawing puts the page: moved to the box's place, clipped to its own
    // rectangle.
    qel::PushMatrix(GL_MODELVIEW);
    // The translation is skipped when the box sits at the origin. The scissor limits the cursor to
    // the box's clip rectangle.
    if (GetLeft() != 0.0f || GetTop() != 0.0f) glTranslatef(GetLeft(), GetTop(), 0.0f);
    const qel::ClipRect& clip = GetClipRect();
    qel::SetScissor(clip.left, clip.top, clip.width, clip.height);
    DrawCursor();
    qel::PopMatrix(GL_MODELVIEW);
}

}  // namespace avg
