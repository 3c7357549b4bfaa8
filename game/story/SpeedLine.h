#pragma once
// SpeedLine: speed lines rushing towards the centre of a perspective view, drawn over the
// characters. Each line enters at a random point of the plane z = -H / 2, runs to the view's
// centre at 300 units per second per 640 canvas pixels and starts again once it has passed the
// centre or faded out. Owned by the character manager. Main thread, with the context current.
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"
#include "engine/graphics/DrawArray.h"

namespace avg {

struct SpeedLineRecord {
    float target[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    float tail[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float color[4] = {1, 1, 1, 1};
    double clock = 0;
};

class SpeedLine : public qel::Object {
public:
    // A count below 1 makes no lines.
    explicit SpeedLine(int32_t count);
    ~SpeedLine() override;

    void Update();
    // Nothing until an update has written the lines.
    void Draw();

    int32_t GetCount() const { return count; }
    const SpeedLineRecord& GetLine(int32_t i) const { return lines[i]; }
    float GetScale() const { return scale; }

private:
    void ResetLine(SpeedLineRecord& line);

    std::unique_ptr<SpeedLineRecord[]> lines;
    int32_t count = 0;
    float cx = 0;
    float cy = 0;
    float scale = 1;
    std::unique_ptr<qel::DrawArray> array;
    bool written = false;
};

}  // namespace avg
