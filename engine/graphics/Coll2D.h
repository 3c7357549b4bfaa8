#pragma once
// qel::Coll2D, the collision map of a picture: for each pixel column of a horizontal range one
// vertical span of solid pixels, its top and bottom row (both belong to the span). Read from a
// "Coll" node of a KPT tree:
//   "左"        int32 x of the first column
//   "上"        int32 y origin: span rows are relative to it
//   "宽"        int32 number of columns
//   "压缩算法"  method of the span data (missing or empty: raw)
//   "碰撞数据"  int32 tops of every column, then int32 bottoms, little-endian
// The node is outside input: a missing key, a column count of 0 or less, or span data that does
// not hold both halves whole gives a map without columns (and a log line), whose queries all answer
// "outside". All arithmetic is done in 64 bits, so no coordinate near the int32 limits overflows.
// Immutable after construction.
#include <cstdint>
#include <memory>

namespace qel {

class TDFNode;

class Coll2D {
public:
    explicit Coll2D(const TDFNode* node);
    virtual ~Coll2D();
    Coll2D(const Coll2D&) = delete;
    Coll2D& operator=(const Coll2D&) = delete;

    // False when y < top or x is outside the columns; else whether y lies on the column's span.
    virtual bool IsInside(std::int32_t x, std::int32_t y) const;
    // 0 outside the columns; negative above the span, positive below it, and inside the signed
    // offset from the span's middle.
    virtual std::int32_t GetDistance(std::int32_t x, std::int32_t y) const;
    // Rows in picture pixels; -1 outside the columns.
    virtual std::int32_t GetTop(std::int32_t x) const;
    virtual std::int32_t GetBottom(std::int32_t x) const;
    virtual std::int32_t GetMiddle(std::int32_t x) const;
    virtual std::int32_t GetTopOffset() const;
    // top + the largest span bottom (which counts from 0 upwards).
    virtual std::int32_t GetMaxBottom() const;

    std::int32_t GetLeft() const { return left_; }
    std::int32_t GetCount() const { return count_; }
    std::int32_t GetRight() const { return right_; }

private:
    // The column index of x, or -1.
    std::int64_t Column(std::int32_t x) const;

    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t count_ = 0;
    std::int32_t right_ = -1;
    std::int32_t max_bottom_ = 0;
    std::unique_ptr<std::int32_t[]> data_;
    const std::int32_t* tops_ = nullptr;
    const std::int32_t* bottoms_ = nullptr;
    std::unique_ptr<std::int32_t[]> middles_;
};

}  // namespace qel
