#pragma once
// ImageFade: the mask transition. It covers the whole canvas with a colour, or uncovers it,
// following a grey mask picture: pixels are covered or cleared in the order of their mask values.
// Mask number k is line k of "FadeImage\files.list" in the data archive, loaded from
// "FadeImage\" + that line. Luminance and alpha masks are used as stored; other layouts are
// turned into one byte per pixel (the red channel) when the transition is made.
//
// Masks are outside data: Create gives null, with a log line, for a number outside the list, a
// missing list or file, an empty mask, a side past the driver's texture limit or a buffer past
// 2 GiB. The composed image is rewritten and uploaded every frame. Main thread, with the context
// current.
#include <cstdint>
#include <memory>

#include "engine/graphics/Texture2D.h"
#include "engine/graphics/VSBase.h"
#include "game/story/MaskTransition.h"

namespace avg {

class ImageFade : public MaskTransition {
public:
    // Null when the mask cannot be had (logged).
    static ImageFade* Create(int32_t mask_number);
    ~ImageFade() override;

    void SetColor(uint8_t r, uint8_t g, uint8_t b) override;
    void Start(bool soft_edge, bool cover, double seconds, DoneBinding on_done) override;
    bool IsCovering() const override { return cover; }
    // The level follows the clock; on reaching the end on_done is called once, as the last act.
    void Update() override;
    void Draw() override;

    // The RGBA image of the current level and colour, into the pixel buffer.
    void Compose();

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    uint8_t GetLevel() const { return level; }
    bool IsRunning() const { return running; }
    double GetDuration() const { return duration; }
    const uint8_t* GetPixels() const { return pixels.get(); }

private:
    ImageFade(std::unique_ptr<qel::VSBase> mask, std::unique_ptr<qel::Texture2D> texture,
              std::unique_ptr<uint8_t[]> pixels);

    std::unique_ptr<qel::VSBase> mask;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<qel::Texture2D> texture;
    std::unique_ptr<uint8_t[]> pixels;
    uint8_t color[3] = {0, 0, 0};
    uint8_t level = 0;
    bool soft_edge = true;
    bool cover = true;
    bool running = false;
    double start_time = 0;
    // Its own flag: a clock reading of 0 is a real time at the start of the run.
    bool started = false;
    double duration = 0;
    DoneBinding on_done;
};

}  // namespace avg
