#pragma once
// TextureFly: picture cards flying in perspective. Each definition gives a card's start and end
// point, size, angle and spin; up to `max` cards are alive at once, a new one every interval,
// each taking a random definition or the one of its place. Without loop every card that passes
// its end point lowers `max`, and the effect stops once all have passed. The picture is
// "BGI\<name>.TEX" of the data archive; a missing picture draws nothing. Owned by the character
// manager. Main thread, with the context current.
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

struct TextureFlyCard {
    int32_t definition = 0;
    float tex_coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float position[3] = {};
    float velocity[3] = {};
    float angle = 0;
    double clock = 0;
};

struct TextureFlyDefinition {
    float start[3] = {};
    float end[3] = {};
    float width = 0;
    float height = 0;
    float angle = 0;  // radians
    float spin = 0;   // radians per second
};

class TextureFly : public qel::Object {
public:
    // A definition count below 1 makes an effect that never shows a card.
    TextureFly(const char16_t* picture_name, int32_t definitions, bool loop);
    ~TextureFly() override;

    // The definition setters refuse an index outside 0 .. max - 1 with a log line.
    void SetStart(int32_t i, float x, float y, float z);
    void SetEnd(int32_t i, float x, float y, float z);
    void SetAngle(int32_t i, float angle, float spin);
    void SetSize(int32_t i, float width, float height);
    void SetInterval(double seconds) { interval = seconds; }
    void SetRandom(bool value) { random = value; }
    void SetMoving(bool value) { moving = value; }
    void Start() { running = true; }
    void Update();
    // Nothing while stopped, without a live card, or before an update has written the cards.
    void Draw();

    int32_t GetMax() const { return max; }
    int32_t GetCount() const { return count; }
    bool IsRunning() const { return running; }
    bool IsMoving() const { return moving; }
    const TextureFlyCard& GetCard(int32_t i) const { return cards[i]; }
    const TextureFlyDefinition& GetDefinition(int32_t i) const { return definitions[i]; }
    const qel::Texture2D* GetTexture() const { return texture.get(); }

private:
    bool CheckIndex(int32_t i) const;
    void Spawn(int32_t slot, double now);
    void WriteCards();

    std::unique_ptr<qel::Texture2D> texture;
    std::unique_ptr<TextureFlyCard[]> cards;
    int32_t max = 0;
    int32_t count = 0;
    bool loop = false;
    bool running = false;
    bool random = true;
    bool moving = true;
    double last_spawn = 0;
    // The first card comes at the first update, whatever the clock reads then.
    bool spawned = false;
    double interval = 0;
    std::unique_ptr<TextureFlyDefinition[]> definitions;
    int32_t definition_count = 0;
    std::unique_ptr<qel::DrawArray> array;
    int32_t written_cards = 0;
};

}  // namespace avg
