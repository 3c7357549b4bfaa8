#pragma once
// The picture generator's description: a canvas size, the output layout and drawing commands in
// the order they are drawn, each over what is there.
//
//   size WIDTH HEIGHT
//   format grey|greya|rgb|rgba                       (default rgba)
//   fill PAINT                                        (replaces every pixel)
//   rect X Y WIDTH HEIGHT PAINT [radius R] [soft S] [line T]
//   ellipse CX CY RX RY PAINT [soft S] [line T]
//   polygon PAINT X Y X Y X Y ... [soft S] [line T]
//   text X Y SCALE PAINT TEXT [align left|center|right]
// PAINT is a colour "#RRGGBB" or "#RRGGBBAA", "linear X0 Y0 X1 Y1 FROM TO" or
// "radial CX CY RADIUS FROM TO". soft is the width of the edge ramp in pixels (default 1, 0 for a
// hard edge); line draws only a band of that width inside the outline (frames and rings).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/genlib/Canvas.h"
#include "tools/genlib/Description.h"

namespace gen {

// Reads a PAINT at the reader's position.
Paint ReadPaint(WordReader& words);
// Reads the optional "soft S" and "line T" that follow a shape (other keys fail).
Edge ReadEdge(WordReader& words);

class PictureScript {
public:
    bool Load(const Description& description, std::string& error);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Channels() const { return channels_; }

    void Draw(Canvas& canvas) const;
    // Drawn and quantised to the output layout.
    std::vector<uint8_t> Render() const;

private:
    bool ParseCommand(WordReader& words);

    int width_ = 0;
    int height_ = 0;
    int channels_ = 4;
    std::vector<std::function<void(Canvas&)>> steps_;
};

}  // namespace gen
