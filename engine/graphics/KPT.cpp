/*
 * Loads, draws and saves layered pictures. Load opens a TDF tree from a file or an archive entry
 * and hands its root to LoadNode. LoadNode clears the picture, checks the header and the size
 * limits through ReadHeader and FitsSizeLimit, makes one layer per "第%d层" node through NewLayer,
 * and reads the optional collision map. The drawing, colour, filter and anisotropy calls fan out
 * over the layer vector, and the colour calls then adjust the blend of opaque layers through
 * ApplyAlphaBlend. SaveKPT builds a one-layer tree in memory and writes it, and SaveScreenKPT
 * feeds it pixels read back from the canvas.
 */
#include "engine/graphics/KPT.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/Stream.h"
#include "engine/core/TDFChildIndex.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/ColorType.h"
#include "engine/graphics/KPTLayerPOT.h"
#include "engine/graphics/ReadBack.h"

namespace qel {

namespace {

constexpr const char16_t* kWidthName = u"宽";
constexpr const char16_t* kHeightName = u"高";
constexpr const char16_t* kLayerCountName = u"层次";
constexpr const char16_t* kCollName = u"Coll";
constexpr const char16_t* kPixelsName = u"象素数据";
constexpr const char16_t* kScreenShotLayerName = u"屏幕截图";

}  // namespace

// The size and count properties are read-only views of the fields. Filter and Anisotropy bind only
// a setter, so writing them reaches every layer and there is nothing to read back.
KPT::KPT() {
    Width.Bind<&KPT::GetWidth>(this);
    Height.Bind<&KPT::GetHeight>(this);
    LayerCount.Bind<&KPT::GetLayerCount>(this);
    Filter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&KPT::SetFilter>(this));
    Anisotropy.Bind(Property<std::int32_t>::Getter(), Property<std::int32_t>::Setter::Bind<&KPT::SetAnisotropy>(this));
}

KPT::KPT(const char16_t* file_name, GLenum internal_format, bool mipmap) : KPT() {
    Load(file_name, internal_format, mipmap);
}

KPT::KPT(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap) : KPT() {
    Load(archive, entry_name, internal_format, mipmap);
}

// The call names KPT's own Clear; in a destructor a subclass override would not run either.
KPT::~KPT() { KPT::Clear(); }

// The layer takes the picture size as it stands, so LoadNode calls this only after ReadHeader has
// set width_ and height_.
KPTLayer* KPT::NewLayer() { return new KPTLayerPOT(width_, height_); }

void KPT::Clear() {
    while (!layers_.empty()) layers_.pop_back();
    coll_.reset();
}

bool KPT::Load(const char16_t* file_name, GLenum internal_format, bool mipmap) {
    // The name is set before reading so that every log line of this load names the picture.
    name = String(file_name);
    TDFNode root;
    // A tree that does not read whole is refused (the reader logs why); the picture is cleared.
    if (file_name && file_name[0]) root.LoadFromFile(file_name);
    // With no file name the tree stays empty, so LoadNode clears the picture and fails on the
    // missing header.
    return LoadNode(&root, internal_format, mipmap);
}

bool KPT::Load(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap) {
    name = String(entry_name);
    TDFNode root;
    if (archive && entry_name && entry_name[0]) {
        std::unique_ptr<Stream> stream = archive->OpenFile(entry_name, false);
        // A stream that does not read whole may leave part of a tree behind. Clearing it makes
        // LoadNode fail on the missing header instead of loading part of a picture. A missing
        // archive, entry or stream leaves the tree empty in the same way.
        if (stream && !root.LoadFromStream(stream.get())) root.Clear();
    }
    return LoadNode(&root, internal_format, mipmap);
}

// For example, index 12 gives "第12层", the name LoadNode and FitsSizeLimit look up and SaveKPT
// writes for layer 0.
String KPT::LayerNodeName(std::int32_t index) {
    String text;
    text.Format(u"第%d层", index);
    return text;
}

// Width and height are stored as soon as they are read, so a header that fails later still changes
// the picture size. Bounding the count by the child count keeps an outside tree from sizing the
// layer vector beyond the nodes it could hold.
bool KPT::ReadHeader(const TDFNode* node, std::int32_t& count) {
    std::int32_t value = 0;
    const bool has_width = node && node->GetInt32(kWidthName, value);
    if (has_width) width_ = value;
    const bool has_height = has_width && node->GetInt32(kHeightName, value);
    if (has_height) height_ = value;
    // has_height is only true when node is non-null, so this dereference is reached only with a
    // node.
    if (!has_height || !node->GetInt32(kLayerCountName, value)) {
        LogInfo(u"图片<%s>缺少<宽>、<高>或<层次>", name);
        return false;
    }
    if (value < 0 || value > node->GetChildCount()) {
        LogInfo(u"图片<%s>的层数<%d>无效", name, value);
        return false;
    }
    // The limits are checked here, before LoadNode allocates any layer or pixels.
    if (!FitsSizeLimit(node, value)) return false;
    count = value;
    return true;
}

void KPT::SetSizeLimit(std::int32_t max_side, std::int64_t max_bytes) {
    max_side_ = max_side;
    max_bytes_ = max_bytes;
}

// The claim is summed in 64 bits so that side products cannot overflow. Example: with max_bytes_
// at 10,000,000, two layers of 1000×1000 at 4 bytes a pixel claim 4,000,000 each and pass, and a
// third raises the sum to 12,000,000 and fails the whole load.
bool KPT::FitsSizeLimit(const TDFNode* node, std::int32_t count) {
    std::int64_t claimed = 0;
    const TDFChildIndex children(node);
    for (std::int32_t i = 0; i < count; ++i) {
        const TDFNode* layer = children.Find(LayerNodeName(i));
        std::int32_t layer_width = 0, layer_height = 0;
        std::int8_t type = 0;
        // A layer without a size or a layout makes no pixels.
        if (!layer || !layer->GetInt32(kWidthName, layer_width) || !layer->GetInt32(kHeightName, layer_height) ||
            !layer->GetInt8(u"色彩", type) || layer_width <= 0 || layer_height <= 0 || !IsValidColorType(type)) {
            // These layers are skipped here, not refused: KPTLayer::Load later logs them and
            // builds no textures for them.
            continue;
        }
        if (layer_width > max_side_ || layer_height > max_side_) {
            LogInfo(u"图片<%s>的第%d层过大:%d×%d", name, i, layer_width, layer_height);
            return false;
        }
        // The colour type was checked valid above, so the byte table is indexed only in range.
        claimed += std::int64_t(layer_width) * layer_height * ColorTypeBytes[type];
        if (claimed > max_bytes_) {
            LogInfo(u"图片<%s>过大:各层的象素超过%d字节", name, std::int32_t(max_bytes_));
            return false;
        }
    }
    return true;
}

bool KPT::LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap) {
    Clear();
    std::int32_t count = 0;
    if (!ReadHeader(node, count)) return false;
    // Every slot is filled by the loop below, so no entry stays null and indices match the node
    // names.
    layers_.resize(std::size_t(count));
    // Pictures may hold many layers: each is found in an index, not by a search of all children.
    const TDFChildIndex children(node);
    for (std::int32_t i = count - 1; i >= 0; --i) {
        layers_[std::size_t(i)].reset(NewLayer());
        KPTLayer* layer = layers_[std::size_t(i)].get();
        const TDFNode* child = children.Find(LayerNodeName(i));
        if (child) {
            layer->Load(child, internal_format, mipmap);
        } else {
            LogInfo(u"图片<%s>缺少第%d层", name, i);
            // The slot still gets a layer, with no pixels, so later layers keep their indices.
            layer->visible = false;
        }
    }
    // LoadNode has cleared coll_, so a tree without "Coll" leaves the picture without a collision
    // map.
    if (const TDFNode* coll = node->FindChild(String(kCollName))) coll_ = std::make_unique<Coll2D>(coll);
    return true;
}

KPTLayer* KPT::GetLayer(std::int32_t index) const {
    if (index < 0 || index >= GetLayerCount()) return nullptr;
    return layers_[std::size_t(index)].get();
}

KPTLayer* KPT::AddLayer(const String& layer_name) {
    KPTLayer* layer = NewLayer();
    layer->name = layer_name;
    layers_.emplace_back(layer);
    return layer;
}

void KPT::Draw(double x, double y, double sx, double sy) {
    for (auto& layer : layers_)
        if (layer->visible) layer->Draw(x, y, sx, sy);
}

bool KPT::IsOpaque() const {
    if (width_ <= 0 || height_ <= 0) return false;
    for (const auto& layer : layers_) {
        if (!layer->visible || !layer->IsOpaque()) continue;
        // The sums are taken in 64 bits so that left plus width cannot overflow. Example: in a
        // 100×50 picture, a layer at (-2, 0) of 104×50 reaches -2 + 104 = 102 ≥ 100 and 0 + 50 ≥
        // 50, so it covers the whole picture.
        if (layer->GetLeft() <= 0 && layer->GetTop() <= 0 && int64_t(layer->GetLeft()) + layer->GetWidth() >= width_ &&
            int64_t(layer->GetTop()) + layer->GetHeight() >= height_)
            return true;
    }
    return false;
}

bool KPT::DrawQuad(const Vertex2f corners[4]) {
    for (auto& layer : layers_)
        if (layer->visible) layer->DrawQuad(corners);
    return true;
}

void KPT::DrawLayer(std::int32_t index, double x, double y, double sx, double sy) {
    // Visibility is not tested here, so a hidden layer is drawn too.
    if (KPTLayer* layer = GetLayer(index)) layer->Draw(x, y, sx, sy);
}

bool KPT::DrawLayerQuad(std::int32_t index, const Vertex2f corners[4]) {
    if (KPTLayer* layer = GetLayer(index)) layer->DrawQuad(corners);
    return true;
}

// Only luminance and RGB layers are touched. Example: SetAlpha(0.5) turns mode 1 on for an RGB
// layer whose blend is off, and a later SetAlpha(1) finds mode 1 and switches it off. A layer
// loaded with mode 4 keeps that blend at every alpha.
void KPT::ApplyAlphaBlend(float alpha) {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        KPTLayer& layer = **it;
        const bool opaque_type = layer.color_type == ColorTypeLum || layer.color_type == ColorTypeRGB;
        if (!opaque_type) continue;
        if (alpha < 1) {
            if (!layer.blend.enabled) layer.blend.Set(1);
        } else if (layer.blend.Is(1)) {
            layer.blend.enabled = false;
        }
    }
}

void KPT::SetAlpha(float alpha) {
    // Unlike SetColor, the alpha is stored unclamped.
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) (*it)->color.a = alpha;
    ApplyAlphaBlend(alpha);
}

void KPT::SetColor(float r, float g, float b, float a) {
    // Example: SetColor(1.5, -0.2, 0.3, 2) stores (1, 0, 0.3, 1). The blend follows the unclamped
    // a of 2, which is not below 1.
    const auto unit = [](float value) { return std::clamp(value, 0.0f, 1.0f); };
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        (*it)->color = Color4f(unit(r), unit(g), unit(b), unit(a));
    ApplyAlphaBlend(a);
}

void KPT::SetFilter(GLenum filter) {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) (*it)->SetFilter(filter);
}

void KPT::SetAnisotropy(std::int32_t level) {
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) (*it)->SetAnisotropy(level);
}

// Every argument is checked before anything is built, so a refused call writes no file.
bool SaveKPT(const char16_t* file_name, std::int32_t width, std::int32_t height, std::int32_t channels,
             const void* pixels, const String& method, float quality) {
    if (!file_name || !file_name[0] || width <= 0 || height <= 0 || channels < 1 || channels > 4 || !pixels)
        return false;
    // The tree holds what LoadNode and KPTLayer::Load read back: a header for one layer, placed at
    // (0, 0) over the whole picture, fully opaque, visible and with the default blend key.
    TDFNode root;
    root.SetInt32(u"宽", width);
    root.SetInt32(u"高", height);
    root.SetInt32(u"层次", 1);
    TDFNode* layer = root.AddChild(String(u"第0层"));
    layer->SetString(u"名称", String(kScreenShotLayerName));
    layer->SetInt32(u"左", 0);
    layer->SetInt32(u"上", 0);
    layer->SetInt32(u"宽", width);
    layer->SetInt32(u"高", height);
    layer->SetInt8(u"色彩", std::int8_t(channels));
    layer->SetInt16(u"透明度", 255);
    layer->SetBool(u"显示", true);
    layer->SetData(u"混合方式", KPTLayer::kNormalBlendKey, 4);
    // bit_cast passes the float's bits unchanged through the integer parameter. A failed pack
    // returns before the file is written.
    if (!layer->SetCompressedImage(kPixelsName, pixels, width, height, channels, method,
                                   std::bit_cast<std::uint32_t>(quality)))
        return false;
    if (!root.SaveToFile(file_name)) {
        LogError(u"图片文件<%s>写入失败", file_name);
        return false;
    }
    return true;
}

bool SaveScreenKPT(const char16_t* file_name, std::int32_t out_width, std::int32_t out_height, std::int32_t x,
                   std::int32_t y, std::int32_t width, std::int32_t height, const String& method, float quality) {
    // The pixels come back as RGB at the output size, which is why SaveKPT is given 3 channels and
    // out_width × out_height.
    std::unique_ptr<std::uint8_t[]> pixels = ReadPixelsScaled(out_width, out_height, x, y, width, height,
                                                              ColorTypeRGB, true);
    if (!pixels) return false;
    return SaveKPT(file_name, out_width, out_height, 3, pixels.get(), method, quality);
}

}  // namespace qel
