#pragma once
// Skin pictures made in code: TEX trees of a few pixels, as bytes for a folder or an archive.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/ColorType.h"

namespace qel::test {

using Bytes = std::vector<std::uint8_t>;

inline std::unique_ptr<TDFNode> MakeSkinPicture(std::int32_t width, std::int32_t height, ColorType type,
                                                const Bytes& pixels) {
    auto root = std::make_unique<TDFNode>();
    root->SetInt32(u"宽", width);
    root->SetInt32(u"高", height);
    root->SetInt8(u"色彩", std::int8_t(type));
    root->SetData(u"象素数据", pixels.data(), std::int32_t(pixels.size()));
    return root;
}

inline Bytes TreeBytes(const TDFNode& root) {
    MemStream stream;
    root.SaveToStream(&stream);
    Bytes bytes(std::size_t(stream.GetSize()));
    stream.SetPosition(0);
    stream.Read(bytes.data(), std::int32_t(bytes.size()));
    return bytes;
}

// A square RGBA picture whose four quadrants are red, green, blue and white (top left, top right,
// bottom left, bottom right), all opaque.
inline Bytes QuadrantPixels(std::int32_t size) {
    Bytes pixels;
    for (std::int32_t y = 0; y < size; ++y) {
        for (std::int32_t x = 0; x < size; ++x) {
            const bool right = x >= size / 2, bottom = y >= size / 2;
            std::uint8_t r = 0, g = 0, b = 0;
            if (!right && !bottom) r = 255;
            if (right && !bottom) g = 255;
            if (!right && bottom) b = 255;
            if (right && bottom) r = g = b = 255;
            pixels.insert(pixels.end(), {r, g, b, 255});
        }
    }
    return pixels;
}

}  // namespace qel::test
