/*
 * Runs a flying-cards effect. The constructor loads the picture and sizes the card and definition
 * arrays and a streamed quad array, and the setters fill the definitions. Each Update, timed on
 * the story clock, adds at most one card, moves the live cards, retires those past their end point
 * and rewrites the quads. Draw renders only the quads the last Update wrote. Live cards stay
 * packed in slots 0 to count - 1, so the effect freezes while story time is held.
 */
#include "game/story/TextureFly.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Geometry.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Random.h"
#include "engine/core/String.h"
#include "engine/graphics/RenderState.h"
#include "game/story/EffectView.h"
#include "game/story/PictureLoaders.h"
#include "game/story/StoryClock.h"

namespace avg {

// A negative total becomes 0 in max, and definition_count copies it only after that, since max is
// declared first; both arrays get that many entries.
TextureFly::TextureFly(const char16_t* picture_name, int32_t definition_total, bool loop_value)
    : max(std::max(definition_total, 0)), loop(loop_value), definition_count(max) {
    qel::String path = qel::String(u"BGI\\") + picture_name + u".TEX";
    texture = LoadTexture2D(path.GetText(), 0);
    cards = std::make_unique<TextureFlyCard[]>(size_t(definition_count));
    definitions = std::make_unique<TextureFlyDefinition[]>(size_t(definition_count));
    if (definition_count > 0) {
        // Four vertices per card, each with a position and a texture coordinate; with 0
        // definitions no array is made, and Update then returns at once.
        array = std::make_unique<qel::DrawArray>(GL_STREAM_DRAW, GL_QUADS, definition_count * 4,
                                                 qel::DrawArrayVertex3f | qel::DrawArrayTexCoord2f);
    }
}

TextureFly::~TextureFly() = default;

bool TextureFly::CheckIndex(int32_t i) const {
    if (i >= 0 && i < max) return true;
    qel::LogError(u"TextureFly索引超出Max！");
    return false;
}

void TextureFly::SetStart(int32_t i, float x, float y, float z) {
    if (!CheckIndex(i)) return;
    float* start = definitions[i].start;
    start[0] = x, start[1] = y, start[2] = z;
}

void TextureFly::SetEnd(int32_t i, float x, float y, float z) {
    if (!CheckIndex(i)) return;
    float* end = definitions[i].end;
    end[0] = x, end[1] = y, end[2] = z;
}

void TextureFly::SetAngle(int32_t i, float angle, float spin) {
    if (!CheckIndex(i)) return;
    definitions[i].angle = angle;
    definitions[i].spin = spin;
}

void TextureFly::SetSize(int32_t i, float width, float height) {
    if (!CheckIndex(i)) return;
    definitions[i].width = width;
    definitions[i].height = height;
}

void TextureFly::Spawn(int32_t slot, double now) {
    TextureFlyCard& card = cards[slot];
    card = TextureFlyCard();
    // The random pick is taken modulo the current max, which without loop shrinks, so later cards
    // draw only from the first definitions.
    card.definition = random ? int32_t(qel::GetRandom() % uint32_t(max)) : slot;
    const TextureFlyDefinition& definition = definitions[card.definition];
    std::copy(definition.start, definition.start + 3, card.position);
    card.angle = definition.angle;
    float d[3];
    qel::VectorNormalize3(d, definition.end[0] - card.position[0], definition.end[1] - card.position[1],
                          definition.end[2] - card.position[2]);
    // Speed does not depend on distance: a canvas height of 720 gives 2160 units per second along
    // the unit direction to the end point.
    const float speed = 3.0f * float(qel::GetCanvasHeight());
    for (int k = 0; k < 3; ++k) card.velocity[k] = d[k] * speed;
    card.clock = now;
}

void TextureFly::Update() {
    if (!running || !array) return;
    const double now = GetStoryTime();
    // The count < max test caps the live cards, and one card at most is added per update even when
    // several intervals have gone by.
    if ((!spawned || now - last_spawn > interval) && count < max) {
        Spawn(count, now);
        ++count;
        last_spawn = now;
        spawned = true;
    }
    if (moving) {
        // Walking down from the top means the card moved into slot i from count - 1 was already
        // advanced this pass.
        for (int32_t i = count - 1; i >= 0; --i) {
            TextureFlyCard& card = cards[i];
            const TextureFlyDefinition& definition = definitions[card.definition];
            const float e = float(now - card.clock);
            for (int k = 0; k < 3; ++k) card.position[k] += card.velocity[k] * e;
            card.angle += definition.spin * e;
            card.clock = now;
            if (!HasPassed3(card.velocity, definition.end, card.position)) continue;
            if (!loop) {
                // Lowering max together with count means a passing card is never replaced. For
                // example, max 3 spawns three cards in all, then stops once the third passes.
                --max;
                if (max < 1) running = moving = false;
            }
            --count;
            if (count != i) card = cards[count];
        }
    }
    WriteCards();
}

void TextureFly::WriteCards() {
    array->Begin(GL_WRITE_ONLY);
    for (int32_t i = count - 1; i >= 0; --i) {
        const TextureFlyCard& card = cards[i];
        const TextureFlyDefinition& definition = definitions[card.definition];
        for (const float* uv : card.tex_coords) array->tex_coord->Write(uv[0], uv[1]);
        // c and d are half the width along the card's angle in the x-y plane; k is half the height
        // along z.
        const float c = std::cos(card.angle) * definition.width / 2;
        const float d = std::sin(card.angle) * definition.width / 2;
        const float k = definition.height / 2;
        const float* p = card.position;
        array->vertex->Write(p[0] - c, p[1] - d, p[2] + k);
        array->vertex->Write(p[0] + c, p[1] + d, p[2] + k);
        array->vertex->Write(p[0] + c, p[1] + d, p[2] - k);
        array->vertex->Write(p[0] - c, p[1] - d, p[2] - k);
    }
    // When End fails, written_cards is set to 0, so Draw skips the frame rather than drawing a
    // half-written buffer.
    written_cards = array->End() ? count : 0;
}

void TextureFly::Draw() {
    // With no card alive a draw of zero vertices would mean all of them, unwritten ones included.
    if (!running || written_cards <= 0) return;
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return;
    UseEffectBlend();
    BeginEffectView(0, 0, -float(qel::GetCanvasHeight()), 0, 0, 0);
    qel::DisableDepthTest();
    texture->Use();
    UseEffectBlend();
    array->Draw(0, 4 * written_cards);
    EndEffectView();
}

}  // namespace avg
