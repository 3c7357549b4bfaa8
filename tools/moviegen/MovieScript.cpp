/*
 * Turns a movie description into Ogg Theora bytes. Load resets the settings and passes each
 * description line to ParseLine, which fills the encoder settings, the length, the background, the
 * titles and the shapes. Load then insists on a size and a length. Encode writes the Theora
 * headers into an Ogg stream and draws every frame with DrawFrame. ToPlanes converts each frame to
 * 4:2:0 planes, and the encoder's packets go straight into the same stream. Shapes are drawn
 * before titles, so titles lie on top.
 */
#include "tools/moviegen/MovieScript.h"

#include <algorithm>
#include <cmath>

#include "tools/genlib/PictureScript.h"

namespace moviegen {

namespace {

// Bound on the positions and times the parser accepts: any value from -kFar to kFar.
constexpr double kFar = 1e6;

// How far t is from a to b, clamped to 0..1 (1 when the span is empty and t has passed it).
double Progress(double t, double a, double b) {
    // An empty span is a step at a: with a = b = 2, t = 1.9 gives 0 and t = 2 gives 1.
    if (b <= a) return t >= a ? 1.0 : 0.0;
    // Example: a = 1, b = 3, t = 2 gives 0.5; t = 5 clamps to 1.
    return std::clamp((t - a) / (b - a), 0.0, 1.0);
}

// Both gradient ends are scaled, so the whole paint fades evenly: alpha 0.5 halves an opaque
// colour's alpha.
gen::Paint Faded(gen::Paint paint, double alpha) {
    paint.from.a *= alpha;
    paint.to.a *= alpha;
    return paint;
}

// Clamping before the cast keeps out-of-range values from wrapping: 257.3 becomes 255 and -4
// becomes 0.
uint8_t Studio(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// The picture in the Y'CbCr planes of the coded frame (4:2:0, studio range), the picture at the
// frame's top-left; the rest of the frame repeats the picture's last column and row.
void ToPlanes(const gen::Canvas& canvas, gen::FramePlanes& planes) {
    // The coded frame may be larger than the picture; clamping the coordinates in rgb repeats the
    // picture's edge into that padding.
    const int w = canvas.Width(), h = canvas.Height();
    auto rgb = [&canvas, w, h](int x, int y) {
        gen::Rgba p = canvas.Pixel(std::min(x, w - 1), std::min(y, h - 1));
        // The movie is opaque: what a colour lets through shows black.
        return gen::Rgba{p.r * p.a, p.g * p.a, p.b * p.a, 1};
    };
    for (int y = 0; y < planes.Height(0); ++y) {
        uint8_t* row = planes.Row(0, y);
        for (int x = 0; x < planes.Width(0); ++x) {
            gen::Rgba p = rgb(x, y);
            // Channels are 0..1 and the three weights sum to 219, so black gives luma 16 and white
            // gives 235.
            row[x] = Studio(16 + 65.481 * p.r + 128.553 * p.g + 24.966 * p.b);
        }
    }
    for (int y = 0; y < planes.Height(1); ++y) {
        uint8_t* cb = planes.Row(1, y);
        uint8_t* cr = planes.Row(2, y);
        for (int x = 0; x < planes.Width(1); ++x) {
            double r = 0, g = 0, b = 0;
            // Each chroma sample averages a 2×2 block: k & 1 picks the column and k >> 1 the row,
            // so x = 3, y = 1 covers pixels 6..7 by 2..3.
            for (int k = 0; k < 4; ++k) {
                gen::Rgba p = rgb(2 * x + (k & 1), 2 * y + (k >> 1));
                r += p.r / 4;
                g += p.g / 4;
                b += p.b / 4;
            }
            // For any grey (r = g = b) both chroma values come out at 128.
            cb[x] = Studio(128 - 37.797 * r - 74.203 * g + 112.0 * b);
            cr[x] = Studio(128 + 112.0 * r - 93.786 * g - 18.214 * b);
        }
    }
}

}  // namespace

bool MovieScript::Load(const gen::Description& description, std::string& error) {
    settings_ = gen::TheoraSettings();
    // A width of 0 marks a description with no size line, which the check below rejects.
    settings_.picture_width = 0;
    for (const gen::DescLine& line : description.Lines()) {
        gen::WordReader words(description, line);
        if (!ParseLine(words, description.Folder())) {
            error = words.Error();
            return false;
        }
    }
    // length_ starts at 0, and a length line accepts no less than 0.01, so this fails only when no
    // length line was given.
    if (settings_.picture_width <= 0 || length_ <= 0) {
        error = description.Name() + ": a movie needs a size and a length";
        return false;
    }
    return true;
}

bool MovieScript::ParseLine(gen::WordReader& words, const std::string& folder) {
    const std::string& command = words.Command();
    std::string key;
    if (command == "size") {
        // Theora codes even sizes; odd pictures are refused rather than cropped.
        settings_.picture_width = static_cast<int>(words.Int("width", 16, 4096));
        settings_.picture_height = static_cast<int>(words.Int("height", 16, 4096));
        // OR-ing the two sizes catches an odd value in either one: 640 | 481 is odd.
        if ((settings_.picture_width | settings_.picture_height) & 1) words.Fail("width and height must be even");
    } else if (command == "fps") {
        settings_.fps_numerator = static_cast<uint32_t>(words.Int("frame rate", 1, 1000));
        // The denominator is optional: "fps 25 2" gives 12.5 frames a second.
        settings_.fps_denominator = words.AtEnd() ? 1 : static_cast<uint32_t>(words.Int("denominator", 1, 1000));
    } else if (command == "length") {
        length_ = words.Number("length", 0.01, 3600);
    } else if (command == "bitrate") {
        settings_.bitrate = static_cast<int>(words.Int("bit rate", 1000, 100000000));
    } else if (command == "quality") {
        settings_.quality = static_cast<int>(words.Int("quality", 0, 63));
        // A quality line clears any earlier bitrate.
        settings_.bitrate = 0;
    } else if (command == "keyframe") {
        settings_.keyframe_interval = static_cast<int>(words.Int("key frame interval", 1, 32768));
    } else if (command == "background") {
        background_ = gen::ReadPaint(words);
    } else if (command == "sound") {
        sound_ = folder + words.Word("sound description");
    } else if (command == "title") {
        Title title;
        title.text = words.Word("text");
        title.scale = words.Number("scale", 0.1, 1000);
        title.paint = gen::ReadPaint(words);
        // Negative coordinates mean the picture's centre in DrawFrame, so an explicit negative
        // "at" also centres the title.
        title.at = {-1, -1};
        while (words.NextKey(key)) {
            double* pair[2] = {nullptr, nullptr};
            if (key == "at") pair[0] = &title.at.x, pair[1] = &title.at.y;
            else if (key == "fadein") pair[0] = &title.in_start, pair[1] = &title.in_end;
            else if (key == "fadeout") pair[0] = &title.out_start, pair[1] = &title.out_end;
            else words.Fail("unknown setting \"" + key + "\"");
            // An unknown key leaves pair empty. The loop stops without reading numbers for it, and
            // the failure already recorded makes ParseLine return false.
            if (pair[0] == nullptr) break;
            *pair[0] = words.Number(key.c_str(), -kFar, kFar);
            *pair[1] = words.Number(key.c_str(), -kFar, kFar);
        }
        titles_.push_back(title);
    } else if (command == "shape") {
        Shape shape;
        std::string kind = words.Word("shape");
        // The kind is checked only when the word was read, so a missing word keeps its own error.
        if (words.Ok() && kind != "rect" && kind != "ellipse") words.Fail("a shape is rect or ellipse");
        shape.ellipse = kind == "ellipse";
        shape.width = words.Number("width", 0, kFar);
        shape.height = words.Number("height", 0, kFar);
        shape.paint = gen::ReadPaint(words);
        bool moved = false;
        while (words.NextKey(key)) {
            if (key == "from" || key == "to") {
                gen::Point& point = key == "from" ? shape.from : shape.to;
                point.x = words.Number("x", -kFar, kFar);
                point.y = words.Number("y", -kFar, kFar);
                // Until a "to" is seen, "from" also sets the end point, so a shape given only
                // "from" stands still there.
                if (key == "from" && !moved) shape.to = shape.from;
                moved = moved || key == "to";
            } else if (key == "during") {
                shape.start = words.Number("start", 0, kFar);
                shape.end = words.Number("end", 0, kFar);
            } else if (key == "radius") {
                shape.radius = words.Number("radius", 0, kFar);
            } else if (key == "soft") {
                shape.edge.soft = words.Number("soft", 0, 1000);
            } else {
                words.Fail("unknown setting \"" + key + "\"");
            }
        }
        shapes_.push_back(shape);
    } else {
        words.Fail("unknown command");
    }
    words.End();
    return words.Ok();
}

int MovieScript::FrameCount() const {
    double fps = static_cast<double>(settings_.fps_numerator) / settings_.fps_denominator;
    // Example: a length of 2.5 at 30/1 gives 75 frames. A result that rounds to 0 (0.01 s at 1
    // fps) still gives one frame.
    return std::max(1, static_cast<int>(std::lround(length_ * fps)));
}

void MovieScript::DrawFrame(int index, gen::Canvas& canvas) const {
    // Frame time in seconds: frame 45 at 30/1 is at 1.5 s.
    const double t = static_cast<double>(index) * settings_.fps_denominator / settings_.fps_numerator;
    canvas.Fill(background_);
    for (const Shape& shape : shapes_) {
        // An end of -1 means the shape lasts to the movie's length. The shape shows for start ≤ t
        // ≤ end inclusive.
        double end = shape.end < 0 ? length_ : shape.end;
        if (t < shape.start || t > end) continue;
        double p = Progress(t, shape.start, end);
        double cx = shape.from.x + (shape.to.x - shape.from.x) * p, cy = shape.from.y + (shape.to.y - shape.from.y) * p;
        if (shape.ellipse) {
            canvas.FillEllipse(cx, cy, shape.width / 2, shape.height / 2, shape.edge, shape.paint);
        } else {
            canvas.FillRect(cx - shape.width / 2, cy - shape.height / 2, shape.width, shape.height, shape.radius,
                            shape.edge, shape.paint);
        }
    }
    for (const Title& title : titles_) {
        // Alpha is the fade-in progress times the remaining fade-out: with fadein 0 1 and t = 0.5,
        // the title draws at half alpha.
        double alpha = title.in_start >= 0 ? Progress(t, title.in_start, title.in_end) : 1.0;
        if (title.out_start >= 0) alpha *= 1 - Progress(t, title.out_start, title.out_end);
        if (alpha <= 0) continue;
        double x = title.at.x >= 0 ? title.at.x : canvas.Width() / 2.0;
        double y = title.at.y >= 0 ? title.at.y : canvas.Height() / 2.0;
        // Subtracting half the text width centres the text horizontally on x.
        canvas.DrawText(x - gen::Canvas::TextWidth(title.text, title.scale) / 2, y - 3.5 * title.scale, title.scale,
                        title.text, Faded(title.paint, alpha));
    }
}

gen::Bytes MovieScript::Encode() const {
    gen::TheoraEncoder encoder(settings_);
    if (!encoder.Ready()) return {};
    gen::Bytes out;
    gen::OggWriter stream(0x4B455354, out);
    std::vector<gen::Bytes> headers = encoder.Headers();
    // The identification header alone on the first page, the other two on the next.
    for (size_t i = 0; i < headers.size(); ++i) {
        stream.Packet(headers[i], i == 0, 0, static_cast<int64_t>(i));
        if (i == 0 || i + 1 == headers.size()) stream.Flush();
    }
    gen::Canvas canvas(settings_.picture_width, settings_.picture_height);
    // The planes use the encoder's frame size, not the picture size; ToPlanes fills the
    // difference.
    gen::FramePlanes planes(encoder.FrameWidth(), encoder.FrameHeight());
    const int frames = FrameCount();
    for (int i = 0; i < frames; ++i) {
        DrawFrame(i, canvas);
        ToPlanes(canvas, planes);
        // The last frame is flagged so the encoder knows the stream ends there. Each packet it
        // produces is appended to the Ogg stream in order.
        bool good = encoder.AddFrame(planes.Buffer(), i + 1 == frames, 0, [&stream](ogg_packet& packet) {
            stream.Packet(packet);
        });
        if (!good) return {};
    }
    // Writes out whatever packets are still waiting on an unfinished page.
    stream.Flush();
    return out;
}

}  // namespace moviegen
