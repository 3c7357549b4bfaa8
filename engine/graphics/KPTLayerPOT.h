#pragma once
// qel::KPTLayerPOT, the layer that a KPT picture makes by default: the layer rectangle is cut into
// a grid of bars whose sides are powers of two (SplitTextureSize with a minimum of 4), each with a
// texture of its own and a prepared quad, so pictures of any size work without non-power-of-two
// textures. The last column and row hold fewer pixels than their textures (zero-padded; u and v
// tell how much is used). Bars of layouts with alpha (2 and 4) whose pixels are all fully
// transparent are dropped. Main thread only, with the context current.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/DrawArray.h"
#include "engine/graphics/KPTLayer.h"
#include "engine/graphics/Texture2D.h"

namespace qel {

class KPTLayerPOT : public KPTLayer {
public:
    struct KPTBar {
        std::int32_t left = 0;  // inside the layer
        std::int32_t top = 0;
        std::int32_t width = 0;  // layer pixels held
        std::int32_t height = 0;
        double u = 1.0;
        double v = 1.0;
        double tex_coords[8] = {};  // (0, 0), (u, 0), (u, v), (0, v)
        std::unique_ptr<Texture2D> texture;
        std::unique_ptr<DrawArray> quad;  // vertex rectangle and texture rectangle (0, 0, u, v)
    };

    KPTLayerPOT(std::int32_t picture_width, std::int32_t picture_height);
    ~KPTLayerPOT() override;

    void SetFilter(GLenum filter) override;
    void SetAnisotropy(std::int32_t level) override;
    void Build(qel::ColorType type, GLenum internal_format, const std::uint8_t* pixels, bool mipmap) override;
    void Clear() override;
    // type is the layout of the new image and the upload's pixel format; each bar is uploaded
    // zero-padded to its whole texture, as when it was built.
    void UpdatePixels(qel::ColorType type, const std::uint8_t* pixels) override;
    std::int32_t TestRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t,
                          std::int32_t) override;
    void Draw(double x, double y, double sx, double sy) override;
    bool DrawQuad(const Vertex2f corners[4]) override;
    // Built into bars of an opaque layout (luminance or RGB, whose bars are never dropped), at
    // alpha 1 with blending off.
    bool IsOpaque() const override;

    // Clear, the rectangle, colour (1, 1, 1, 1), and for a type 1..7 the bars from the pixels.
    void SetImage(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                  qel::ColorType type, GLenum internal_format, const std::uint8_t* pixels, bool mipmap);

    std::int32_t GetBarCount() const { return std::int32_t(bars_.size()); }
    const KPTBar* GetBar(std::int32_t index) const;

private:
    // Copies the bar's pixels of the image into the staging buffer of a texture of texture_width x
    // texture_height, zero bytes around them.
    void FillStaging(std::uint8_t* staging, const std::uint8_t* pixels, std::int32_t bytes, std::int32_t x,
                     std::int32_t y, std::int32_t bar_width, std::int32_t bar_height, std::int32_t texture_width,
                     std::int32_t texture_height) const;

    std::vector<std::unique_ptr<KPTBar>> bars_;
};

}  // namespace qel
