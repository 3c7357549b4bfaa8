/*
 * Rasterizes shapes into a row-major grid of double-precision, straight-alpha colours and converts
 * the result to 8-bit pixels. Rectangles, ellipses, polygons and text cells all go through Cover.
 * Cover scans the shape's bounding box, widened by the edge ramp, and asks a signed-distance
 * lambda about each pixel centre. It turns that distance into coverage and blends the Paint's
 * colour at that point over the pixel. Fill overwrites instead of blending, and Pixels quantizes
 * the grid for output.
 */
#include "tools/genlib/Canvas.h"

#include <algorithm>
#include <cmath>

namespace gen {

namespace {

// Interpolates every channel linearly, alpha included: t of 0 gives a and t of 1 gives b. Colours
// are mixed without weighting by alpha.
Rgba Mix(const Rgba& a, const Rgba& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Clamps to 0..1, then rounds to the nearest of 0..255. For example, 0.5 becomes 127.5, which
// lround rounds away from zero to 128.
uint8_t Quantize(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// The 5 x 7 capitals: seven rows a glyph, the five low bits of each row from the left (bit 4).
struct Glyph {
    char letter;
    uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
    {'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'*', {0x00, 0x04, 0x15, 0x0E, 0x15, 0x04, 0x00}},
};

// Lower-case letters are folded to capitals, so "a" draws the 'A' glyph. The search is linear, and
// any character not in the table, such as a space, gives null.
const Glyph* FindGlyph(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const Glyph& glyph : kGlyphs) {
        if (glyph.letter == letter) return &glyph;
    }
    return nullptr;
}

// The signed distance from p to a polygon's outline, negative inside (even-odd rule).
double PolygonDistance(const std::vector<Point>& v, double px, double py) {
    // The search starts from the squared distance to the first vertex. Distances stay squared
    // until the end so that only one square root is taken.
    double best = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
    bool inside = false;
    // j trails i, so the first pass pairs the last vertex with the first, which closes the
    // outline.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        double wx = px - v[i].x, wy = py - v[i].y;
        double length = ex * ex + ey * ey;
        // t projects the point onto the edge, clamped to the segment. A zero-length edge from a
        // repeated point falls back to its vertex.
        double t = length > 0 ? std::clamp((wx * ex + wy * ey) / length, 0.0, 1.0) : 0.0;
        double dx = wx - ex * t, dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // Casts a ray to the right of the point and flips inside at each crossing. Only edges that
        // span py count, which also keeps the divisor nonzero.
        if ((v[i].y > py) != (v[j].y > py) && px < (v[j].x - v[i].x) * (py - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
}

}  // namespace

Paint Paint::Solid(const Rgba& color) {
    Paint paint;
    paint.from = paint.to = color;
    return paint;
}

// For a linear paint, t is the projection of (x, y) onto start→end in units of its length; for a
// radial paint, t is the distance from start over that length. With start (0,0) and end (10,0),
// linear at (5,7) gives 0.5 and radial at (6,8) gives 1. If start equals end, the result is from.
Rgba Paint::At(double x, double y) const {
    double dx = end.x - start.x, dy = end.y - start.y;
    double length = dx * dx + dy * dy;
    if (kind == Kind::Solid || length <= 0) return from;
    double t = 0;
    if (kind == Kind::Linear) {
        t = ((x - start.x) * dx + (y - start.y) * dy) / length;
    } else {
        t = std::sqrt(((x - start.x) * (x - start.x) + (y - start.y) * (y - start.y)) / length);
    }
    return Mix(from, to, std::clamp(t, 0.0, 1.0));
}

// Pixels are value-initialized Rgba, all zero, which is transparent black. They are indexed y *
// width + x.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), pixels_(static_cast<size_t>(width_) * height_) {}

// Samples the paint at pixel centres and overwrites each pixel without blending, so it also clears
// earlier drawing.
void Canvas::Fill(const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) pixels_[static_cast<size_t>(y) * width_ + x] = paint.At(x + 0.5, y + 0.5);
    }
}

// Applies "over" with straight alpha. The source alpha is the colour's alpha times coverage, and
// kept is the share of the target left showing. The result colour is the alpha-weighted mean. For
// example, half coverage of an opaque colour on an opaque pixel gives source 0.5, kept 0.5, alpha
// 1 and a colour halfway between. Since source > 0, alpha > 0 and the division is defined.
void Canvas::Blend(Rgba& target, const Rgba& color, double coverage) const {
    double source = color.a * coverage;
    if (source <= 0) return;
    double kept = target.a * (1 - source);
    double alpha = source + kept;
    target.r = (color.r * source + target.r * kept) / alpha;
    target.g = (color.g * source + target.g * kept) / alpha;
    target.b = (color.b * source + target.b * kept) / alpha;
    target.a = alpha;
}

template <class Distance>
void Canvas::Cover(double left, double top, double right, double bottom, const Edge& edge, const Paint& paint,
                   Distance distance) {
    // The box is widened by the ramp plus one pixel so that pixels partly covered by a soft edge
    // are still visited, then clipped to the canvas.
    double margin = edge.soft + 1;
    int x0 = std::max(0, static_cast<int>(std::floor(left - margin)));
    int y0 = std::max(0, static_cast<int>(std::floor(top - margin)));
    int x1 = std::min(width_, static_cast<int>(std::ceil(right + margin)));
    int y1 = std::min(height_, static_cast<int>(std::ceil(bottom + margin)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double d = distance(px, py);
            // A band inside the edge: outside the shape, or deeper than the line, is outside.
            if (edge.line > 0) d = std::max(d, -d - edge.line);
            // The ramp is centred on the outline. With soft 1, d = 0 gives 0.5, -0.5 gives 1 and
            // 0.5 gives 0. With soft 0 it is a hard step that includes d = 0.
            double coverage = edge.soft > 0 ? std::clamp(0.5 - d / edge.soft, 0.0, 1.0) : (d <= 0 ? 1.0 : 0.0);
            if (coverage > 0) Blend(pixels_[static_cast<size_t>(y) * width_ + x], paint.At(px, py), coverage);
        }
    }
}

void Canvas::FillRect(double x, double y, double width, double height, double radius, const Edge& edge,
                      const Paint& paint) {
    double hw = width / 2, hh = height / 2;
    // The radius is clamped to half the shorter side, so a 10 x 6 box asked for radius 5 gets 3
    // and its short ends become fully round.
    double r = std::clamp(radius, 0.0, std::min(hw, hh));
    double cx = x + hw, cy = y + hh;
    Cover(x, y, x + width, y + height, edge, paint, [=](double px, double py) {
        // q is how far the point lies past the inner rectangle shrunk by r. The hypot term
        // measures points beyond it, min(max(qx, qy), 0) gives the depth inside it, and
        // subtracting r restores the rounded outline.
        double qx = std::abs(px - cx) - (hw - r), qy = std::abs(py - cy) - (hh - r);
        double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
        return outside + std::min(std::max(qx, qy), 0.0) - r;
    });
}

void Canvas::FillEllipse(double cx, double cy, double rx, double ry, const Edge& edge, const Paint& paint) {
    // An ellipse with a zero or negative radius draws nothing.
    if (rx <= 0 || ry <= 0) return;
    Cover(cx - rx, cy - ry, cx + rx, cy + ry, edge, paint, [=](double px, double py) {
        double ux = (px - cx) / rx, uy = (py - cy) / ry;
        double k0 = std::hypot(ux, uy);
        double k1 = std::hypot(ux / rx, uy / ry);
        // Estimates the distance from k0, the scaled radius (1 on the outline), and k1, the length
        // of its gradient. For a circle of radius 10, a point 15 from the centre gives k0 1.5, k1
        // 0.15 and d = 1.5 × 0.5 / 0.15 = 5. At the centre k1 is 0, so the deepest value is used
        // instead.
        return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
    });
}

void Canvas::FillPolygon(const std::vector<Point>& points, const Edge& edge, const Paint& paint) {
    if (points.size() < 3) return;
    // The scan box is the bounding box of the vertices.
    double left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // The lambda holds points by reference and is called only while Cover runs.
    Cover(left, top, right, bottom, edge, paint,
          [&points](double px, double py) { return PolygonDistance(points, px, py); });
}

// Each character advances 6 cells (5 for the glyph plus 1 gap), and the last gap is dropped. For
// example, "ABC" at scale 2 gives (18 - 1) × 2 = 34. The count is in bytes and includes characters
// that have no glyph.
double Canvas::TextWidth(const std::string& text, double scale) {
    return text.empty() ? 0 : (static_cast<double>(text.size()) * 6 - 1) * scale;
}

void Canvas::DrawText(double x, double y, double scale, const std::string& text, const Paint& paint) {
    // With no ramp and no band, a pixel is set only when its centre lies inside a cell, which
    // keeps letters crisp.
    Edge hard{0, 0};
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = FindGlyph(text[i]);
        // A character without a glyph is skipped but still takes its advance, because left is
        // computed from i.
        if (glyph == nullptr) continue;
        double left = x + static_cast<double>(i) * 6 * scale;
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                // Bit 4 is the leftmost column, so column c is tested by shifting right by 4 - c.
                if ((glyph->rows[row] >> (4 - column) & 1) != 0) {
                    FillRect(left + column * scale, y + row * scale, scale, scale, 0, hard, paint);
                }
            }
        }
    }
}

// Pixels come out in the grid's row-major order, each channel quantized. One or two channels give
// grey, and two add alpha. More than two give RGB, with alpha added only for exactly 4.
std::vector<uint8_t> Canvas::Pixels(int channels) const {
    std::vector<uint8_t> out;
    out.reserve(pixels_.size() * static_cast<size_t>(channels));
    for (const Rgba& p : pixels_) {
        if (channels <= 2) {
            out.push_back(Quantize(0.299 * p.r + 0.587 * p.g + 0.114 * p.b));
            if (channels == 2) out.push_back(Quantize(p.a));
        } else {
            out.push_back(Quantize(p.r));
            out.push_back(Quantize(p.g));
            out.push_back(Quantize(p.b));
            if (channels == 4) out.push_back(Quantize(p.a));
        }
    }
    return out;
}

}  // namespace gen
