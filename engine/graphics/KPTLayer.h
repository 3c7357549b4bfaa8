#pragma once
// qel::KPTLayer, one layer of a layered picture (KPT.h): a rectangle of the picture with its own
// pixel layout, opacity, visibility and blend, drawn by a subclass (KPTLayerPOT cuts it into
// power-of-two textures, KPTSameLayer composes it on first use).
//
// A layer node of a KPT tree holds:
//   "名称" string, "左" "上" "宽" "高" int32, "色彩" int8 colour type 1..7, "透明度" int16 0..255,
//   "显示" bool, "混合方式" four key bytes ("norm" when missing), "压缩算法" method name (missing or
//   empty: raw), "象素数据" the pixels (rows from the top), "推荐格式" optional int32 internal format.
// Missing keys read as: empty name, rectangle 0, colour type 0 (no pixels), opacity 255, visible.
// Layers are outside input: a layer whose pixels are missing, of the wrong size, too large, or
// packed by an unknown method keeps its other fields, gets no textures and logs a line.
// Main thread only, with the context current.
#include <GL/glew.h>

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/graphics/BlendMode.h"
#include "engine/graphics/ColorType.h"

namespace qel {

class TDFNode;

class KPTLayer {
public:
    enum LayerType : std::int32_t {
        LayerTypeNone = 0,
        LayerTypeSame = 2,
        LayerTypePOT = 3,
    };

    // The four key bytes of the default blend.
    static constexpr char kNormalBlendKey[4] = {'n', 'o', 'r', 'm'};

    KPTLayer(std::int32_t picture_width, std::int32_t picture_height);
    KPTLayer(const KPTLayer&) = delete;
    KPTLayer& operator=(const KPTLayer&) = delete;

    virtual void SetFilter(GLenum filter) = 0;
    virtual void SetAnisotropy(std::int32_t level) = 0;
    // Makes the layer's textures from a full layer image of width x height pixels of the type.
    virtual void Build(qel::ColorType type, GLenum internal_format, const std::uint8_t* pixels, bool mipmap) = 0;
    virtual ~KPTLayer();
    virtual void Clear() = 0;
    // A new full layer image of the colour type into the existing textures.
    virtual void UpdatePixels(qel::ColorType type, const std::uint8_t* pixels) = 0;
    // Draws nothing; 0.
    virtual std::int32_t TestRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                  std::int32_t, std::int32_t) = 0;
    // The layer at its place in the picture, offset by (x, y) and scaled by (sx, sy).
    virtual void Draw(double x, double y, double sx, double sy) = 0;
    // The layer's part of the picture warped into the quadrilateral top-left, top-right,
    // bottom-right, bottom-left; true.
    virtual bool DrawQuad(const Vertex2f corners[4]) = 0;
    // Whether Draw covers every pixel of the layer's rectangle opaquely as the layer now stands
    // (its textures, layout, colour and blend); false unless the kind of layer knows it does.
    virtual bool IsOpaque() const { return false; }

    // Reads a layer node (see above) and builds the textures. An internal format of 0 takes the
    // stored recommendation, else the colour type's default; GL_BGR and GL_BGRA store as RGB(A).
    void Load(const TDFNode* node, GLenum internal_format, bool mipmap);

    LayerType GetType() const { return layer_type; }
    qel::ColorType GetColorType() const { return color_type; }
    std::int32_t GetLeft() const { return left; }
    std::int32_t GetTop() const { return top; }
    void SetLeft(std::int32_t value) { left = value; }
    void SetTop(std::int32_t value) { top = value; }
    std::int32_t GetWidth() const { return width; }
    std::int32_t GetHeight() const { return height; }
    // The part of the layer (layer pixels from its top left) outside which drawing it leaves what
    // lies beneath as it was: where its pixels are not all zero, for a layer with an alpha channel
    // drawn with the usual factors; the whole layer otherwise. Empty when nothing would show.
    void GetContentRect(std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h) const;

    Property<const LayerType> Type;
    Property<const qel::ColorType> ColorType;
    Property<std::int32_t> Left;
    Property<std::int32_t> Top;
    Property<const std::int32_t> Width;
    Property<const std::int32_t> Height;
    Property<GLenum> Filter;              // write-only
    Property<std::int32_t> Anisotropy;    // write-only

    GLenum internal_format = 0;
    LayerType layer_type = LayerTypeNone;
    qel::ColorType color_type = ColorTypeNone;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t picture_width = 0;
    std::int32_t picture_height = 0;
    String name;
    bool visible = true;
    BlendMode blend;
    Color4f color{1, 1, 1, 1};
    // As stored, for tools that show a picture's layers.
    std::int16_t opacity = 255;
    char blend_key[4] = {'n', 'o', 'r', 'm'};

protected:
    // New pixels came: the content is the whole layer from now on.
    void ForgetContent() { content_known_ = false; }

private:
    // Finds the content rectangle of the pixels the layer is built from.
    void FindContent(qel::ColorType type, const std::uint8_t* pixels);

    bool content_known_ = false;  // else the content is the whole layer
    std::int32_t content_[4] = {0, 0, 0, 0};
};

// The blend of a layer read from a picture: "dark" is mode 5, the light keys mode 4, any other key
// the default factors, on unless the layer is opaque (opacity 255) without an alpha channel.
void SetLayerBlend(BlendMode& blend, const char key[4], std::int32_t opacity, qel::ColorType type);

}  // namespace qel
