#pragma once
// MusicPlay: the music room's player. It plays one piece of "BGM\files.list", looping, shows the
// row's text and the time played over a dark top bar, and runs a slow slide show of random event
// pictures: each slide drifts, turns and grows a little every frame while it fades in, and fades
// out while the next one fades in. The music goes on when the screen returns.
// Main thread only, with the OpenGL context current.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/app/FlowObject.h"
#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/core/StringList.h"
#include "engine/core/TimeDate.h"
#include "game/story/PictureBuffer.h"

namespace qel::gui {
class Label;
}

namespace avg {

// One slide: its picture (held from the picture cache for the slide's life; empty when it could
// not be loaded), its corners and its motion per frame.
struct Effect {
    PictureHold picture;
    std::array<qel::Vertex2f, 4> corners{};
    double drift_x = 0;
    double drift_y = 0;
    double turn = 0;
    double zoom = 1;
    double alpha = 0;

    // Draws the slide while its alpha is above 0, moves it one frame and adds step to its alpha.
    void Advance(double step);
};

// "mm:ss / mm:ss" for a position and a length in seconds; "00:00" for a negative position.
qel::String MusicTimeText(double position, const qel::Time& total);

class MusicPlay : public qel::FlowObject {
public:
    // row_text: the music room's row, whose leading number is the line of "BGM\files.list".
    explicit MusicPlay(const char16_t* row_text);
    ~MusicPlay() override;

    // The time label.
    void Update() override;
    // The slides, the hand-over to the next slide and the top bar.
    void Draw() override;

    // Key 1 returns.
    bool HandleKeyDown(int key);
    bool HandleMouseRightUp(int x, int y, uint32_t state);

    // A new slide from a random line of "Event\AllCG.list"; null when the list is missing or
    // empty.
    std::unique_ptr<Effect> NewSlide();

    Effect* GetCurrentSlide() const { return current.get(); }
    Effect* GetNextSlide() const { return next.get(); }
    qel::gui::Label* GetTimeLabel() const { return time_label; }

    qel::StringList file_list;
    qel::Time total_length;
    qel::RandSelect<float> target_width;
    qel::RandSelect<float> target_height;
    qel::RandSelect<float> small_steps;
    std::unique_ptr<Effect> current;
    std::unique_ptr<Effect> next;
    // Owned by the flow's objects.
    qel::gui::Label* time_label = nullptr;
    float bar_height = 0;
    int32_t center_x = 0;
    int32_t center_y = 0;
};

}  // namespace avg
