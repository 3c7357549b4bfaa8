#pragma once
// Arrow2D: glowing streaks shot from a start point towards random points of a target range, one
// every interval, in the canvas's 2D projection. Points, speed (per second) and length are canvas
// fractions. Without loop each streak that passes its target lowers `max`, and the effect stops
// once all have passed. Owned by the character manager. Main thread, with the context current.
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"
#include "engine/graphics/DrawArray.h"

namespace avg {

struct Arrow2DStreak {
    float position[2] = {};
    float target[2] = {};
    float length[2] = {};
    float velocity[2] = {};
    float color[4] = {1, 1, 1, 1};
    double clock = 0;
    // Its own flag: a clock reading of 0 is a real time at the start of the run.
    bool started = false;
};

class Arrow2D : public qel::Object {
public:
    // A count below 1 makes an effect that never shows a streak.
    explicit Arrow2D(int32_t streaks);
    ~Arrow2D() override;

    void SetStart(float x, float y) { start[0] = x, start[1] = y; }
    void SetTargetRange(float x1, float y1, float x2, float y2);
    void SetSpeed(float value) { speed = value; }
    void SetLength(float value) { length = value; }
    void SetInterval(double seconds) { interval = seconds; }
    void SetLoop(bool value) { loop = value; }
    void Start() { running = true; }
    void Update();
    // Nothing while stopped or before an update has written the streaks.
    void Draw();

    int32_t GetMax() const { return max; }
    int32_t GetCount() const { return count; }
    bool IsRunning() const { return running; }
    const Arrow2DStreak& GetStreak(int32_t i) const { return streaks[i]; }

private:
    void Spawn(int32_t slot);
    void WriteStreaks();

    std::unique_ptr<Arrow2DStreak[]> streaks;
    int32_t max = 0;
    int32_t count = 0;
    float start[2] = {};
    float range[4] = {};
    float speed = 0;
    float length = 0;
    double last_spawn = 0;
    bool spawned = false;
    double interval = 0;
    bool loop = false;
    bool running = false;
    std::unique_ptr<qel::DrawArray> array;
    int32_t written_streaks = 0;
};

}  // namespace avg
