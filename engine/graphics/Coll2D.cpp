/*
 * Builds a column collision map from a tree node and answers point queries against it. Every
 * failure in the constructor returns early with count_ still 0, and Column then gives -1 for any
 * x. Queries offset rows by top_ in 64 bits and saturate back to int32.
 */
#include "engine/graphics/Coll2D.h"

#include <algorithm>
#include <new>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"

namespace qel {

namespace {

constexpr const char16_t* kLeftName = u"左";
constexpr const char16_t* kTopName = u"上";
constexpr const char16_t* kCountName = u"宽";
constexpr const char16_t* kSpanDataName = u"碰撞数据";

// Clamps a 64-bit result into int32. For example, a top of 2,147,483,000 plus a bottom of 1,000
// gives INT32_MAX instead of wrapping.
std::int32_t Saturate(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t ReadInt32LE(const std::uint8_t* bytes) {
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
                        std::uint32_t(bytes[3]) << 24);
}

// The span data's byte count when it can hold bytes; the raw size is known, a packed one is bounded
// by its method before anything is allocated.
bool SpanDataFits(const TDFNode* node, std::int64_t bytes) {
    const TDFNode* data = node->FindChild(String(kSpanDataName));
    if (!data) return false;
    String method;
    node->GetString(kTDFCompressMethodName, method);
    if (method.GetLength() == 0) return data->GetValueSize() >= bytes;
    const std::int32_t id = GetCompressAlgorithmID(method);
    // A method name that maps to no algorithm rejects the data. A negative limit means no bound is
    // known; the exact byte count checked after decompression then decides.
    if (id == CompressNone) return false;
    const std::int64_t limit = GetDecompressLimit(id, data->GetValueSize());
    return limit < 0 || limit >= bytes;
}

}  // namespace

Coll2D::Coll2D(const TDFNode* node) {
    std::int32_t left = 0, top = 0, count = 0;
    if (!node || !node->GetInt32(kLeftName, left) || !node->GetInt32(kTopName, top) ||
        !node->GetInt32(kCountName, count)) {
        LogInfo(u"碰撞数据缺少<左>、<上>或<宽>");
        return;
    }
    // Left and top are kept even when the count or the data fail below. Such a map still reports
    // them, and GetMaxBottom returns top alone.
    left_ = left;
    top_ = top;
    if (count <= 0) {
        LogInfo(u"碰撞数据的列数<%d>无效", count);
        return;
    }
    // Each column takes two int32 values. For 3 columns that is 24 bytes: tops in bytes 0..11,
    // bottoms in 12..23.
    const std::int64_t bytes = std::int64_t(count) * 8;
    if (bytes > INT32_MAX || !SpanDataFits(node, bytes)) {
        LogInfo(u"碰撞数据不足:需要%d列", count);
        return;
    }
    std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[std::size_t(bytes)]);
    data_.reset(new (std::nothrow) std::int32_t[std::size_t(count) * 2]);
    middles_.reset(new (std::nothrow) std::int32_t[std::size_t(count)]);
    // A failed allocation frees the other arrays and leaves count_ at 0, so no query reads a
    // partial array.
    if (!raw || !data_ || !middles_) {
        LogInfo(u"碰撞数据:无法分配%d列", count);
        data_.reset();
        middles_.reset();
        return;
    }
    if (node->GetCompressedData(kSpanDataName, raw.get(), std::uint32_t(bytes)) != bytes) {
        LogInfo(u"碰撞数据不足:需要%d列", count);
        data_.reset();
        middles_.reset();
        return;
    }
    for (std::int64_t i = 0; i < std::int64_t(count) * 2; ++i) data_[i] = ReadInt32LE(raw.get() + i * 4);
    tops_ = data_.get();
    bottoms_ = data_.get() + count;
    for (std::int32_t c = 0; c < count; ++c) {
        // The sum is taken in 64 bits and halved towards zero: top 2 and bottom 7 give 4.
        // max_bottom_ starts at 0, so bottoms that are all negative leave it at 0.
        middles_[c] = std::int32_t((std::int64_t(tops_[c]) + bottoms_[c]) / 2);
        max_bottom_ = std::max(max_bottom_, bottoms_[c]);
    }
    count_ = count;
    // For example, left 10 and 3 columns give a right of 12.
    right_ = Saturate(std::int64_t(left) + count - 1);
}

Coll2D::~Coll2D() = default;

std::int64_t Coll2D::Column(std::int32_t x) const {
    if (count_ == 0 || x < left_ || x > right_) return -1;
    return std::int64_t(x) - left_;
}

bool Coll2D::IsInside(std::int32_t x, std::int32_t y) const {
    const std::int64_t c = Column(x);
    if (c < 0 || y < top_) return false;
    const std::int64_t d = std::int64_t(y) - top_;
    return tops_[c] <= d && d <= bottoms_[c];
}

std::int32_t Coll2D::GetDistance(std::int32_t x, std::int32_t y) const {
    const std::int64_t c = Column(x);
    if (c < 0) return 0;
    const std::int64_t d = std::int64_t(y) - top_;
    // With top_ 100 and a span from 5 to 15 (middle 10), y 102 gives -3, y 120 gives 5 and y 112
    // gives 2.
    if (d < tops_[c]) return Saturate(d - tops_[c]);
    if (d > bottoms_[c]) return Saturate(d - bottoms_[c]);
    return Saturate(d - middles_[c]);
}

std::int32_t Coll2D::GetTop(std::int32_t x) const {
    const std::int64_t c = Column(x);
    return c < 0 ? -1 : Saturate(std::int64_t(tops_[c]) + top_);
}

std::int32_t Coll2D::GetBottom(std::int32_t x) const {
    const std::int64_t c = Column(x);
    return c < 0 ? -1 : Saturate(std::int64_t(bottoms_[c]) + top_);
}

std::int32_t Coll2D::GetMiddle(std::int32_t x) const {
    const std::int64_t c = Column(x);
    return c < 0 ? -1 : Saturate(std::int64_t(middles_[c]) + top_);
}

std::int32_t Coll2D::GetTopOffset() const { return top_; }

std::int32_t Coll2D::GetMaxBottom() const { return Saturate(std::int64_t(top_) + max_bottom_); }

}  // namespace qel
