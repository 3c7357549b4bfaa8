#pragma once
// The quick-save notice: a small animated picture in the top-right corner of the canvas. Its
// texture holds frame_count pictures stacked from top to bottom; the notice shows the first until
// one interval has passed, then cycles through the others. Used as qel::FadeObject<LastSave>, which
// writes alpha on every draw. Main thread only.
#include <memory>

#include "engine/app/base/VisualObject.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

class LastSave : public qel::VisualObject {
public:
    LastSave();
    ~LastSave() override;

    void Update() override;
    void Draw() override;

    // Owned; nothing is drawn without it.
    std::unique_ptr<qel::Texture2D> texture;
    // Left, top, width, height as fractions of the canvas.
    float rect[4] = {0.8f, 0.05f, 0.2f, 0.05f};
    int frame = 0;
    int frame_count = 2;
    double frame_interval = 0.05;
    double frame_time = 0;
    // The first update starts the frame clock; the clock may read 0 at that moment.
    bool started = false;
};

// Makes the notice for the quick save ("LastSave.TEX" of the local archive), fading from 2 to 0
// over 4 seconds from its first drawing and deleting itself at the end.
qel::VisualObject* MakeLastSaveNotice();

}  // namespace avg
