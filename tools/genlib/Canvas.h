#pragma once
// The drawing surface of the picture and movie generators: straight-alpha colours in double
// precision, shapes drawn "over" what is there with edges from their signed distance, and 8-bit
// pixels out. Everything is computed in one fixed order, so the same drawing gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/genlib/Description.h"

namespace gen {

struct Point {
    double x = 0, y = 0;
};

// How a shape is coloured: one colour, or a gradient between two colours along a line (linear)
// or out from a centre (radial: from at the start point, to at the distance of the end point).
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Rgba from, to;
    Point start, end;

    static Paint Solid(const Rgba& color);
    Rgba At(double x, double y) const;
};

// The outline of a shape: soft is the width in pixels of the ramp across its edge (0 a hard
// edge, 1 an anti-aliased one, more a blurred one); line > 0 draws only a band of that width
// inside the edge.
struct Edge {
    double soft = 1;
    double line = 0;
};

class Canvas {
public:
    // A transparent black canvas; sizes below 1 become 1.
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Replaces every pixel by the paint.
    void Fill(const Paint& paint);
    // A rectangle with corners rounded by radius (0: square corners).
    void FillRect(double x, double y, double width, double height, double radius, const Edge& edge,
                  const Paint& paint);
    void FillEllipse(double cx, double cy, double rx, double ry, const Edge& edge, const Paint& paint);
    // Any simple polygon of at least three points.
    void FillPolygon(const std::vector<Point>& points, const Edge& edge, const Paint& paint);
    // Text in the built-in 5 x 7 capitals, each cell scale pixels, one pixel-column of space
    // between letters; letters it does not have are left blank. Top-left at (x, y).
    void DrawText(double x, double y, double scale, const std::string& text, const Paint& paint);
    // The width of a text in pixels at that scale.
    static double TextWidth(const std::string& text, double scale);

    Rgba Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // 8-bit pixels, rows from the top: channels 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Grey is
    // the luminance 0.299 R + 0.587 G + 0.114 B.
    std::vector<uint8_t> Pixels(int channels) const;

private:
    // Draws over the pixels of the box with coverage from the signed distance (negative inside).
    template <class Distance>
    void Cover(double left, double top, double right, double bottom, const Edge& edge, const Paint& paint,
               Distance distance);
    void Blend(Rgba& target, const Rgba& color, double coverage) const;

    int width_, height_;
    std::vector<Rgba> pixels_;
};

}  // namespace gen
