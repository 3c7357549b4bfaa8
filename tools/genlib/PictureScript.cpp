/*
 * Parses a picture description into a list of drawing steps and replays them on a canvas. Load
 * feeds each line to ParseCommand, and a line before the size other than a format line fails.
 * ParseCommand reads the command's words through the WordReader, with ranges checked there, and
 * appends a closure holding copies of the parsed values. Draw runs the closures in order. Render
 * sizes a Canvas from width_ and height_, draws on it and quantises it to channels_.
 */
#include "tools/genlib/PictureScript.h"

#include <cstdlib>

namespace gen {

namespace {

// The upper bound for each side on a size line.
constexpr int kMaxSide = 8192;
// The bound for coordinates, gradient ends and shape sizes, so that any reasonable value is
// accepted.
constexpr double kFar = 1e6;

// True only when strtod consumes the whole word; an empty word is false. Polygon parsing uses it
// to tell a coordinate from a setting key.
bool IsNumber(const std::string& word) {
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return !word.empty() && *end == 0;
}

}  // namespace

// The first word decides the kind. "linear" reads two points, "radial" reads a centre and a
// radius, and each then reads two colours; any other word must parse as a colour.
Paint ReadPaint(WordReader& words) {
    std::string first = words.Word("paint");
    Paint paint;
    if (!words.Ok()) return paint;
    if (first == "linear" || first == "radial") {
        paint.kind = first == "linear" ? Paint::Kind::Linear : Paint::Kind::Radial;
        paint.start.x = words.Number("gradient x", -kFar, kFar);
        paint.start.y = words.Number("gradient y", -kFar, kFar);
        if (paint.kind == Paint::Kind::Linear) {
            paint.end.x = words.Number("gradient end x", -kFar, kFar);
            paint.end.y = words.Number("gradient end y", -kFar, kFar);
        } else {
            // A radial gradient keeps its radius as the x offset of the end point. For example,
            // "radial 10 20 5" gives start (10,20) and end (15,20).
            paint.end = paint.start;
            paint.end.x += words.Number("gradient radius", 0, kFar);
        }
        paint.from = words.Color("gradient start colour");
        paint.to = words.Color("gradient end colour");
        return paint;
    }
    Rgba color;
    // On a bad colour the reader is failed and a solid paint is still returned; callers see the
    // failure through Ok.
    if (!ParseColor(first, color)) words.Fail("paint must be a colour, linear or radial, not \"" + first + "\"");
    return Paint::Solid(color);
}

Edge ReadEdge(WordReader& words) {
    Edge edge;
    std::string key;
    while (words.NextKey(key)) {
        if (key == "soft") edge.soft = words.Number("soft", 0, 1000);
        else if (key == "line") edge.line = words.Number("line", 0, kFar);
        else words.Fail("unknown setting \"" + key + "\"");
    }
    return edge;
}

bool PictureScript::Load(const Description& description, std::string& error) {
    for (const DescLine& line : description.Lines()) {
        WordReader words(description, line);
        // width_ becomes positive only once a size line has been parsed, so "format" is the only
        // other command allowed ahead of it.
        bool sized = width_ > 0;
        if (!sized && words.Command() != "size" && words.Command() != "format") {
            words.Fail("the picture needs its size first");
        }
        // A failure recorded above short-circuits, so ParseCommand is not run for that line.
        if (!words.Ok() || !ParseCommand(words)) {
            error = words.Error();
            return false;
        }
    }
    // An empty description, or one with only format lines, ends here.
    if (width_ <= 0) {
        error = description.Name() + ": no size";
        return false;
    }
    return true;
}

bool PictureScript::ParseCommand(WordReader& words) {
    const std::string& command = words.Command();
    if (command == "size") {
        width_ = static_cast<int>(words.Int("width", 1, kMaxSide));
        height_ = static_cast<int>(words.Int("height", 1, kMaxSide));
    } else if (command == "format") {
        std::string name = words.Word("format");
        const char* names[] = {"grey", "greya", "rgb", "rgba"};
        // The position in names plus one is the channel count: grey 1, greya 2, rgb 3, rgba 4.
        channels_ = 0;
        for (int i = 0; i < 4; ++i) {
            if (name == names[i]) channels_ = i + 1;
        }
        if (channels_ == 0) words.Fail("format must be grey, greya, rgb or rgba");
    } else if (command == "fill") {
        Paint paint = ReadPaint(words);
        steps_.push_back([paint](Canvas& canvas) { canvas.Fill(paint); });
    } else if (command == "rect") {
        double x = words.Number("x", -kFar, kFar), y = words.Number("y", -kFar, kFar);
        double w = words.Number("width", 0, kFar), h = words.Number("height", 0, kFar);
        Paint paint = ReadPaint(words);
        double radius = 0;
        Edge edge;
        std::string key;
        while (words.NextKey(key)) {
            if (key == "radius") radius = words.Number("radius", 0, kFar);
            else if (key == "soft") edge.soft = words.Number("soft", 0, 1000);
            else if (key == "line") edge.line = words.Number("line", 0, kFar);
            else words.Fail("unknown setting \"" + key + "\"");
        }
        // The lambda captures by value, so each step owns its own geometry and paint after
        // ParseCommand returns.
        steps_.push_back([=](Canvas& canvas) { canvas.FillRect(x, y, w, h, radius, edge, paint); });
    } else if (command == "ellipse") {
        double x = words.Number("centre x", -kFar, kFar), y = words.Number("centre y", -kFar, kFar);
        double rx = words.Number("radius x", 0, kFar), ry = words.Number("radius y", 0, kFar);
        Paint paint = ReadPaint(words);
        Edge edge = ReadEdge(words);
        steps_.push_back([=](Canvas& canvas) { canvas.FillEllipse(x, y, rx, ry, edge, paint); });
    } else if (command == "polygon") {
        Paint paint = ReadPaint(words);
        std::vector<Point> points;
        Edge edge;
        std::string key;
        while (words.NextKey(key)) {
            // Any numeric key starts a point, and the next word is its y. For example, "polygon
            // #ffffff 0 0 10 0 5 8 soft 2" gives three points and a soft edge of 2.
            if (IsNumber(key)) {
                Point point;
                point.x = std::strtod(key.c_str(), nullptr);
                point.y = words.Number("y", -kFar, kFar);
                points.push_back(point);
            } else if (key == "soft") {
                edge.soft = words.Number("soft", 0, 1000);
            } else if (key == "line") {
                edge.line = words.Number("line", 0, kFar);
            } else {
                words.Fail("unknown setting \"" + key + "\"");
            }
        }
        // Fewer than three points fails the line, and Load then stops with that error.
        if (points.size() < 3) words.Fail("a polygon needs at least three points");
        steps_.push_back([=](Canvas& canvas) { canvas.FillPolygon(points, edge, paint); });
    } else if (command == "text") {
        double x = words.Number("x", -kFar, kFar), y = words.Number("y", -kFar, kFar);
        double scale = words.Number("scale", 0.1, 1000);
        Paint paint = ReadPaint(words);
        std::string text = words.Word("text");
        std::string key;
        while (words.NextKey(key)) {
            // Alignment is resolved here by moving x. For example, text 40 pixels wide with
            // "center" moves x left by 20, and with "right" by 40.
            std::string align = key == "align" ? words.Word("align") : "";
            if (key != "align") words.Fail("unknown setting \"" + key + "\"");
            else if (align == "center") x -= Canvas::TextWidth(text, scale) / 2;
            else if (align == "right") x -= Canvas::TextWidth(text, scale);
            else if (align != "left") words.Fail("align must be left, center or right");
        }
        steps_.push_back([=](Canvas& canvas) { canvas.DrawText(x, y, scale, text, paint); });
    } else {
        words.Fail("unknown command");
    }
    // End runs after every command, so its check on the rest of the line applies to each of them
    // before Ok gives the result.
    words.End();
    return words.Ok();
}

void PictureScript::Draw(Canvas& canvas) const {
    for (const auto& step : steps_) step(canvas);
}

// The canvas is built fresh on each call, so Render can be called more than once on a loaded
// script.
std::vector<uint8_t> PictureScript::Render() const {
    Canvas canvas(width_, height_);
    Draw(canvas);
    return canvas.Pixels(channels_);
}

}  // namespace gen
