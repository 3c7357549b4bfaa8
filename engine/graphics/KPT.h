#pragma once
// qel::KPT, the engine's layered picture: a TDF tree with the picture size, a stack of layers
// (KPTLayer.h) and optionally a collision map (Coll2D.h). The root holds:
//   "宽", "高"  int32 picture size
//   "层次"      int32 layer count N
//   "第%d层"    one node per layer 0..N-1 (decimal, no leading zeros)
//   "Coll"      optional collision map
// Layer 0 is drawn first (at the bottom). Trees are outside input: a layer count below 0 or above
// the root's child count fails the load; a missing layer node gives an empty, invisible layer.
//
// SaveKPT writes a one-layer picture; SaveScreenKPT reads back a canvas rectangle and writes it.
// The picture owns its layers and its collision map. Main thread only: loading makes textures.
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/DataObject.h"
#include "engine/core/Geometry.h"
#include "engine/core/Property.h"
#include "engine/core/String.h"
#include "engine/graphics/Coll2D.h"
#include "engine/graphics/KPTLayer.h"
#include "engine/graphics/PictureLimits.h"

namespace qel {

class KAR;
class TDFNode;

class KPT : public DataObject {
public:
    KPT();
    // Make the picture and Load it; a picture that fails to load has no layers.
    KPT(const char16_t* file_name, GLenum internal_format, bool mipmap);
    KPT(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap);
    ~KPT() override;

    // A new, empty layer for this picture (a KPTLayerPOT of the picture's size).
    virtual KPTLayer* NewLayer();
    // Clears, then reads the tree; false when "宽", "高" or "层次" is missing or the count is invalid.
    virtual bool LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap);
    // Deletes the layers (the last first) and the collision map; the size stays.
    virtual void Clear();

    // The most a picture may claim: each layer's sides, and the bytes of pixels of all layers
    // together (PictureLimits.h by default). A tree that claims more fails to load as a whole,
    // before any pixels are unpacked.
    void SetSizeLimit(std::int32_t max_side, std::int64_t max_bytes);

    // The object's name becomes the given name; a tree that does not read whole fails.
    bool Load(const char16_t* file_name, GLenum internal_format, bool mipmap);
    bool Load(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap);

    // Null outside 0..count-1.
    KPTLayer* GetLayer(std::int32_t index) const;
    // A layer from NewLayer, named and appended.
    KPTLayer* AddLayer(const String& layer_name);

    // Every visible layer, layer 0 first.
    void Draw(double x, double y, double sx, double sy);
    bool DrawQuad(const Vertex2f corners[4]);
    // Whether Draw covers every pixel of the picture's rectangle (placed and scaled as drawn)
    // opaquely as the picture now stands: one visible layer over the whole picture covers its own
    // rectangle opaquely (KPTLayer::IsOpaque). False for a picture without a size.
    bool IsOpaque() const;
    // One layer, visible or not; nothing (and true) for an index outside the layers.
    void DrawLayer(std::int32_t index, double x, double y, double sx, double sy);
    bool DrawLayerQuad(std::int32_t index, const Vertex2f corners[4]);

    // The drawing colour of every layer. Below an alpha of 1, opaque luminance and RGB layers
    // blend with mode 1; back at 1 that blend is switched off again. Other blends stay.
    void SetAlpha(float alpha);
    // Components clamped into [0, 1]; the blend follows a as for SetAlpha.
    void SetColor(float r, float g, float b, float a);
    void SetFilter(GLenum filter);
    void SetAnisotropy(std::int32_t level);

    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }
    std::int32_t GetLayerCount() const { return std::int32_t(layers_.size()); }
    const Coll2D* GetColl() const { return coll_.get(); }

    Property<const std::int32_t> Width;
    Property<const std::int32_t> Height;
    Property<const std::int32_t> LayerCount;
    Property<GLenum> Filter;            // write-only
    Property<std::int32_t> Anisotropy;  // write-only

protected:
    // Reads "宽", "高" and "层次"; false (with a log line) when one is missing, the count is
    // negative or above the root's child count, or the layers claim more than the size limit.
    bool ReadHeader(const TDFNode* node, std::int32_t& count);
    // False (with a log line) when the count layers of the node claim more than the size limit.
    bool FitsSizeLimit(const TDFNode* node, std::int32_t count);
    // The name of layer index's node.
    static String LayerNodeName(std::int32_t index);
    void ApplyAlphaBlend(float alpha);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::unique_ptr<KPTLayer>> layers_;
    std::unique_ptr<Coll2D> coll_;
    std::int32_t max_side_ = kMaxPictureSide;
    std::int64_t max_bytes_ = kMaxPictureBytes;
};

// Writes a one-layer picture "屏幕截图" of 1..4 channels (luminance, luminance with alpha, RGB,
// RGBA; rows from the top). An empty method stores the pixels raw; quality goes to the method.
// False, with no file, for a missing name, a non-positive size, other channels, no pixels or a
// failed write.
bool SaveKPT(const char16_t* file_name, std::int32_t width, std::int32_t height, std::int32_t channels,
             const void* pixels, const String& method, float quality);
// Reads back the canvas rectangle as RGB, scaled to out_width x out_height, and saves it; false when
// the pixels cannot be read or the save fails.
bool SaveScreenKPT(const char16_t* file_name, std::int32_t out_width, std::int32_t out_height, std::int32_t x,
                   std::int32_t y, std::int32_t width, std::int32_t height, const String& method, float quality);

}  // namespace qel
