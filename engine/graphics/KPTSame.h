#pragma once
// qel::KPTSame, a KPT picture read as a base image with variants: layer 0 is the whole base, every
// later layer a patch pasted over a copy of layer 0, giving one complete variant (the same figure
// with another face). Reading makes no textures: each layer keeps its pixels as a CPU bitmap
// (qel::image_layer) and composes into a KPTLayerPOT on its first use. Every layer takes layer 0's
// rectangle, colour type, visibility and opacity; blend keys are read but not used. A "Coll" child
// is ignored.
//
// Layers are outside input: a layer with a colour type outside 1..7, pixels of the wrong size, an
// unknown method or no node has no bitmap and draws nothing; without a usable layer 0 no later
// layer draws either. Main thread only: composing makes textures.
#include <cstdint>
#include <memory>

#include "engine/graphics/KPT.h"
#include "engine/graphics/KPTLayerPOT.h"
#include "engine/graphics/VSBase.h"

namespace qel {

// One layer as stored.
struct image_layer {
    String name;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    String method;
    std::int8_t color_type = 0;
    std::int16_t opacity = 255;
    char blend_key[4] = {'n', 'o', 'r', 'm'};
    bool visible = true;
    // The unpacked pixels; null when the layer has none that can be used.
    std::unique_ptr<VSBase> bitmap;

    // Reads a layer node; false (with a log line) when the pixels cannot be used. A null node
    // leaves the defaults, invisible.
    bool Read(const TDFNode* node);
};

class KPTSame;

class KPTSameLayer : public KPTLayer {
public:
    KPTSameLayer(KPTSame* owner, std::int32_t picture_width, std::int32_t picture_height);
    ~KPTSameLayer() override;

    void SetFilter(GLenum filter) override;
    void SetAnisotropy(std::int32_t level) override;
    void Build(qel::ColorType type, GLenum internal_format, const std::uint8_t* pixels, bool mipmap) override;
    void Clear() override;
    void UpdatePixels(qel::ColorType type, const std::uint8_t* pixels) override;
    std::int32_t TestRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t,
                          std::int32_t) override;
    void Draw(double x, double y, double sx, double sy) override;
    bool DrawQuad(const Vertex2f corners[4]) override;

    // Takes the record and the base's (null for layer 0) and sets the layer's fields from them.
    void SetRecords(std::unique_ptr<image_layer> own, const image_layer* base, GLenum format, bool mip);

    bool IsComposed() const { return inner_ != nullptr; }
    // Frees the composed image and its textures; the next use composes the layer again. For a
    // tool that draws many variants once each: composed, each holds a whole copy of the base.
    void FreeComposed() { inner_.reset(); }
    const image_layer* GetRecord() const { return own_.get(); }
    KPTLayerPOT* GetInner() const { return inner_.get(); }

private:
    // Makes the inner layer when there is none; false when there is nothing to compose.
    bool Compose();
    // Colour, blend and visibility into the inner layer.
    void SyncInner();

    const image_layer* base_ = nullptr;
    std::unique_ptr<image_layer> own_;
    GLenum format_ = 0;
    bool mipmap_ = false;
    KPTSame* owner_ = nullptr;
    std::unique_ptr<KPTLayerPOT> inner_;
};

class KPTSame : public KPT {
public:
    KPTSame() = default;
    KPTSame(const char16_t* file_name, GLenum internal_format, bool mipmap);
    KPTSame(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap);
    ~KPTSame() override;

    KPTLayer* NewLayer() override;
    bool LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap) override;
};

}  // namespace qel
