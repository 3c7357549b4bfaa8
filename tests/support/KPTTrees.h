/*
 * Builds layered pictures for tests as TDF trees. Each KPTLayerRecipe becomes one child node, in
 * order, under a root that holds the canvas size and the layer count. TreeToBytes serialises a
 * tree to bytes through a memory stream.
 */
#pragma once
// Layered pictures made in code for tests: a description of each layer, turned into the TDF tree
// the picture readers expect. Header-only; include as "support/KPTTrees.h".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/MemStream.h"
#include "engine/core/TDFNode.h"

namespace qel::test {

// The defaults describe a 1 by 1 visible layer at the origin with opacity 255 and no pixels.
struct KPTLayerRecipe {
    std::u16string name = u"层";
    int32_t left = 0, top = 0, width = 1, height = 1;
    int8_t color_type = 4;
    int16_t opacity = 255;
    bool visible = true;
    std::string blend = "norm";  // empty: no key stored
    std::vector<uint8_t> pixels;  // raw, width x height x bytes per pixel
};

// Every pixel the same bytes.
inline std::vector<uint8_t> FillPixels(int32_t width, int32_t height, const std::vector<uint8_t>& pixel) {
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * size_t(height) * pixel.size());
    // The count is taken in 64 bits so that width times height cannot overflow. 2 by 3 with a
    // 4-byte pixel gives 24 bytes, and zero or negative sizes give none.
    for (int64_t i = 0; i < int64_t(width) * height; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// Fixed widths per key: position and size as 32-bit, color type as 8-bit, opacity as 16-bit. The
// pixel count is not checked against the size.
inline void WriteKPTLayer(TDFNode* node, const KPTLayerRecipe& recipe) {
    node->SetString(u"名称", String(recipe.name.c_str()));
    node->SetInt32(u"左", recipe.left);
    node->SetInt32(u"上", recipe.top);
    node->SetInt32(u"宽", recipe.width);
    node->SetInt32(u"高", recipe.height);
    node->SetInt8(u"色彩", recipe.color_type);
    node->SetInt16(u"透明度", recipe.opacity);
    node->SetBool(u"显示", recipe.visible);
    // The blend name is stored as raw bytes with no terminator.
    if (!recipe.blend.empty()) node->SetData(u"混合方式", recipe.blend.data(), int32_t(recipe.blend.size()));
    node->SetData(u"象素数据", recipe.pixels.data(), int32_t(recipe.pixels.size()));
}

inline std::unique_ptr<TDFNode> MakeKPTTree(int32_t width, int32_t height, const std::vector<KPTLayerRecipe>& layers) {
    auto root = std::make_unique<TDFNode>();
    root->SetInt32(u"宽", width);
    root->SetInt32(u"高", height);
    root->SetInt32(u"层次", int32_t(layers.size()));
    for (size_t i = 0; i < layers.size(); ++i) {
        // The single-character form covers indices 0 to 9. From 10 on, the decimal digits replace
        // it, so index 12 gives two digits.
        std::u16string name = u"第" + std::u16string(1, char16_t(u'0' + i)) + u"层";
        if (i >= 10) {
            std::string digits = std::to_string(i);
            name = u"第" + std::u16string(digits.begin(), digits.end()) + u"层";
        }
        WriteKPTLayer(root->AddChild(String(name.c_str())), layers[i]);
    }
    return root;
}

inline std::vector<uint8_t> TreeToBytes(const TDFNode& root) {
    MemStream stream;
    root.SaveToStream(&stream);
    std::vector<uint8_t> bytes(size_t(stream.GetSize()));
    // Rewinds to the start so that the read covers the whole saved tree.
    stream.SetPosition(0);
    stream.Read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

}  // namespace qel::test
