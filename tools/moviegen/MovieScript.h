#pragma once
// The movie generator's description: a picture size, a frame rate and a length, a background,
// titles that fade in and out and shapes that move, encoded as Ogg Theora; optionally a sound
// track synthesised from a sound description.
//
//   size WIDTH HEIGHT
//   fps NUMERATOR [DENOMINATOR]                         (default 30)
//   length SECONDS
//   bitrate BITS-A-SECOND | quality 0..63               (default quality 40)
//   keyframe FRAMES                                     (at most this many frames between key frames)
//   background PAINT                                    (default black)
//   title TEXT SCALE PAINT [at X Y] [fadein START END] [fadeout START END]
//   shape rect|ellipse WIDTH HEIGHT PAINT [from X Y] [to X Y] [during START END] [radius R] [soft S]
//   sound DESCRIPTION                                   (a sound description, beside this one)
// Titles are centred on their point (default the picture's centre); a shape's centre moves from
// one point to the other over its time (default the whole movie) and it shows only then. PAINT is
// as in picture descriptions. Frames are drawn in one fixed order, so output is deterministic.
#include <string>
#include <vector>

#include "tools/genlib/Canvas.h"
#include "tools/genlib/Description.h"
#include "tools/genlib/TheoraEncoder.h"

namespace moviegen {

class MovieScript {
public:
    bool Load(const gen::Description& description, std::string& error);

    int FrameCount() const;
    const gen::TheoraSettings& Settings() const { return settings_; }
    // The sound description's path, empty when the movie has none.
    const std::string& SoundPath() const { return sound_; }

    // Draws frame index into a canvas of the picture size.
    void DrawFrame(int index, gen::Canvas& canvas) const;
    // The Ogg Theora movie; empty when the encoder refuses the settings.
    gen::Bytes Encode() const;

private:
    struct Title {
        std::string text;
        double scale = 1;
        gen::Paint paint;
        gen::Point at;
        double in_start = -1, in_end = -1, out_start = -1, out_end = -1;
    };
    struct Shape {
        bool ellipse = false;
        double width = 0, height = 0, radius = 0;
        gen::Paint paint;
        gen::Edge edge;
        gen::Point from, to;
        double start = 0, end = -1;
    };

    bool ParseLine(gen::WordReader& words, const std::string& folder);

    gen::TheoraSettings settings_;
    double length_ = 0;
    gen::Paint background_ = gen::Paint::Solid({0, 0, 0, 1});
    std::vector<Title> titles_;
    std::vector<Shape> shapes_;
    std::string sound_;
};

}  // namespace moviegen
