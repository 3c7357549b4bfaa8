/*
 * Reads each layer record of a KPT picture into a CPU bitmap and turns records into drawable
 * layers only when they are needed. image_layer::Read checks the colour type, size and byte count
 * before it unpacks anything. KPTSame::LoadNode reads the layers in order, takes a KPTSameLayer
 * for each from AddLayer, and gives it its record plus a pointer to layer 0's record. A
 * KPTSameLayer has no textures until Compose runs on its first draw, rectangle test or pixel
 * update. Compose then builds a KPTLayerPOT from the layer's own bitmap, or from a copy of layer
 * 0's bitmap with the patch pasted on, so layer 0's record must outlive the later layers.
 */
#include "engine/graphics/KPTSame.h"

#include <cstring>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFChildIndex.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/VSBitmap.h"

namespace qel {

namespace {

// Name of the child that holds the layer's pixels; GetCompressedImage is given the same name.
constexpr const char16_t* kPixelsName = u"象素数据";

// Writes value only when the getter reports success, so a missing or unreadable key keeps the
// default from image_layer.
template <typename T, typename Getter>
void ReadKey(const TDFNode* node, Getter getter, const char16_t* key, T& value) {
    T read{};
    if ((node->*getter)(key, read)) value = read;
}

}  // namespace

bool image_layer::Read(const TDFNode* node) {
    // A null node reads nothing: the record is invisible and has no bitmap.
    if (!node) {
        visible = false;
        return false;
    }
    node->GetString(u"名称", name);
    ReadKey(node, &TDFNode::GetInt32, u"左", left);
    ReadKey(node, &TDFNode::GetInt32, u"上", top);
    ReadKey(node, &TDFNode::GetInt32, u"宽", width);
    ReadKey(node, &TDFNode::GetInt32, u"高", height);
    ReadKey(node, &TDFNode::GetInt8, u"色彩", color_type);
    ReadKey(node, &TDFNode::GetInt16, u"透明度", opacity);
    ReadKey(node, &TDFNode::GetBool, u"显示", visible);
    // The blend key is zeroed before reading, so a stored value shorter than four bytes leaves
    // none of the default bytes behind.
    if (node->FindChild(String(u"混合方式"))) {
        std::memset(blend_key, 0, sizeof blend_key);
        node->GetData(u"混合方式", blend_key, sizeof blend_key);
    }
    node->GetString(kTDFCompressMethodName, method);

    // Checked before any size arithmetic: ColorTypeBytes is indexed by color_type, and a
    // non-positive size would give a zero or negative byte count.
    if (!IsValidColorType(color_type) || width <= 0 || height <= 0) {
        LogInfo(u"图片<%s>层的色彩<%d>或尺寸%d×%d无效", name, int(color_type), width, height);
        return false;
    }
    // The product is 64-bit, so 50000 × 50000 at 4 bytes (10^10) is caught by the INT32_MAX test
    // below instead of wrapping around.
    const std::int64_t expected = std::int64_t(width) * height * ColorTypeBytes[color_type];
    const TDFNode* data = node->FindChild(String(kPixelsName));
    if (expected > INT32_MAX || !data) {
        LogInfo(u"图片<%s>层没有可用的象素数据", name);
        return false;
    }
    // With no method the pixels are raw and the stored size must match the expected size exactly.
    if (method.GetLength() == 0) {
        if (data->GetValueSize() != expected) {
            LogInfo(u"图片<%s>层解压错误!记录表示数据长%d字节,但实质数据长%d字节.", name, std::int32_t(expected),
                     data->GetValueSize());
            return false;
        }
    } else {
        const std::int32_t id = GetCompressAlgorithmID(method);
        // A non-negative limit is the most bytes this algorithm can produce from the stored size,
        // and a negative limit skips the check. A limit of 1000 against 64 × 64 × 4 = 16384
        // expected bytes rejects the layer before any allocation.
        const std::int64_t limit = id == CompressNone ? 0 : GetDecompressLimit(id, data->GetValueSize());
        if (id == CompressNone || (limit >= 0 && limit < expected)) {
            LogInfo(u"图片<%s>层的压缩数据无效:算法<%s>,%d字节", name, method, data->GetValueSize());
            return false;
        }
    }
    // The bitmap is built and filled in a local and moved into the record only after a full
    // unpack, so every failure leaves bitmap null.
    std::unique_ptr<VSBase> made(CreateVSBitmapSized(width, height, color_type));
    if (!made || !made->GetData()) {
        LogInfo(u"图片<%s>层:无法分配%d字节", name, std::int32_t(expected));
        return false;
    }
    // Any byte count other than the expected total, shorter or longer, counts as a failed unpack.
    if (node->GetCompressedImage(kPixelsName, made->GetData(), width, height, ColorTypeBytes[color_type]) !=
        expected) {
        LogInfo(u"图片<%s>层解压错误!", name);
        return false;
    }
    bitmap = std::move(made);
    return true;
}

// ---- KPTSameLayer -----------------------------------------------------------------------------

KPTSameLayer::KPTSameLayer(KPTSame* owner, std::int32_t picture_width_value, std::int32_t picture_height_value)
    : KPTLayer(picture_width_value, picture_height_value), owner_(owner) {
    layer_type = LayerTypeSame;
}

KPTSameLayer::~KPTSameLayer() { KPTSameLayer::Clear(); }

void KPTSameLayer::SetRecords(std::unique_ptr<image_layer> own, const image_layer* base, GLenum format, bool mip) {
    own_ = std::move(own);
    base_ = base;
    format_ = format;
    mipmap_ = mip;
    // The rectangle, colour type, visibility and opacity come from the base when there is one, so
    // every variant lines up with layer 0; only the blend key comes from the layer's own record.
    const image_layer& fields = base ? *base : *own_;
    left = fields.left;
    top = fields.top;
    width = fields.width;
    height = fields.height;
    // An out-of-range type becomes ColorTypeNone, so ColorTypeHasAlpha is never indexed with it
    // below.
    color_type = IsValidColorType(fields.color_type) ? qel::ColorType(fields.color_type) : ColorTypeNone;
    visible = fields.visible;
    opacity = fields.opacity;
    std::memcpy(blend_key, own_->blend_key, sizeof blend_key);
    // Opacity on a 0..255 scale becomes the alpha value; 128 gives about 0.502.
    color = Color4f(1, 1, 1, float(fields.opacity) * (1.0f / 255.0f));
    blend.source = GL_SRC_ALPHA;
    blend.destination = GL_ONE_MINUS_SRC_ALPHA;
    // Blending is on for partial opacity or for a layout with alpha, so an RGB layer at opacity
    // 255 draws with blending off.
    blend.enabled = fields.opacity != 255 || (color_type != ColorTypeNone && ColorTypeHasAlpha[color_type] != 0);
    internal_format = format;
}

bool KPTSameLayer::Compose() {
    // The layer is composed once, and later calls reuse the inner layer until Clear or
    // FreeComposed drops it.
    if (inner_) return true;
    if (!own_ || !own_->bitmap || !owner_) return false;
    const std::int32_t pw = owner_->GetWidth(), ph = owner_->GetHeight();
    // Layer 0 uploads its own bitmap at its own rectangle.
    if (!base_) {
        const image_layer& own = *own_;
        inner_ = std::make_unique<KPTLayerPOT>(pw, ph);
        inner_->SetImage(own.left, own.top, own.width, own.height, qel::ColorType(own.color_type), format_,
                         own.bitmap->GetData(), mipmap_);
        return true;
    }
    if (!base_->bitmap) return false;
    const image_layer& base = *base_;
    // Each variant gets a fresh copy and the base bitmap is never written, so every variant
    // composes from the same unchanged base.
    std::unique_ptr<VSBase> composed(CreateVSBitmapSized(base.width, base.height, base.color_type));
    if (!composed || !composed->GetData()) return false;
    base.bitmap->Blit(composed.get(), 0, 0, 0, 0, base.width, base.height);
    // The patch's offset inside the base, computed in 64 bits because the difference of two int32
    // values can overflow. A base at (10, 20) and a patch at (30, 25) give (20, 5).
    const std::int64_t dx = std::int64_t(own_->left) - base.left, dy = std::int64_t(own_->top) - base.top;
    // A patch further away than any bitmap reaches cannot touch the base.
    if (dx > INT32_MIN && dx < INT32_MAX && dy > INT32_MIN && dy < INT32_MAX)
        own_->bitmap->Blit(composed.get(), std::int32_t(dx), std::int32_t(dy), 0, 0, own_->width, own_->height);
    inner_ = std::make_unique<KPTLayerPOT>(pw, ph);
    // The result takes the base's rectangle and colour type, whatever type the patch has.
    inner_->SetImage(base.left, base.top, base.width, base.height, qel::ColorType(base.color_type), format_,
                     composed->GetData(), mipmap_);
    return true;
}

// Runs before every draw, so colour, blend or visibility changes made to this layer after
// SetRecords reach the inner layer.
void KPTSameLayer::SyncInner() {
    inner_->color = color;
    inner_->blend.source = blend.source;
    inner_->blend.destination = blend.destination;
    inner_->blend.enabled = blend.enabled;
    inner_->visible = visible;
}

// Forwarded only once the layer is composed; a call made before the first composition has no
// effect, and composing later does not repeat it.
void KPTSameLayer::SetFilter(GLenum filter) {
    if (inner_) inner_->SetFilter(filter);
}

void KPTSameLayer::SetAnisotropy(std::int32_t level) {
    if (inner_) inner_->SetAnisotropy(level);
}

void KPTSameLayer::Build(qel::ColorType type, GLenum format, const std::uint8_t* pixels, bool mip) {
    if (inner_) inner_->Build(type, format, pixels, mip);
}

void KPTSameLayer::Clear() {
    inner_.reset();
    own_.reset();
}

// Composes first so that the update reaches the inner layer's bars.
void KPTSameLayer::UpdatePixels(qel::ColorType type, const std::uint8_t* pixels) {
    ForgetContent();
    if (Compose()) inner_->UpdatePixels(type, pixels);
}

std::int32_t KPTSameLayer::TestRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                    std::int32_t a, std::int32_t b) {
    // Gives zero when there is nothing to compose.
    return Compose() ? inner_->TestRect(x, y, w, h, a, b) : 0;
}

void KPTSameLayer::Draw(double x, double y, double sx, double sy) {
    if (!Compose()) return;
    SyncInner();
    inner_->Draw(x, y, sx, sy);
}

bool KPTSameLayer::DrawQuad(const Vertex2f corners[4]) {
    // With nothing to compose it draws nothing and still returns true.
    if (!Compose()) return true;
    SyncInner();
    return inner_->DrawQuad(corners);
}

// ---- KPTSame ----------------------------------------------------------------------------------

KPTSame::KPTSame(const char16_t* file_name, GLenum internal_format, bool mipmap) {
    Load(file_name, internal_format, mipmap);
}

KPTSame::KPTSame(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap) {
    Load(archive, entry_name, internal_format, mipmap);
}

KPTSame::~KPTSame() { KPTSame::Clear(); }

KPTLayer* KPTSame::NewLayer() { return new KPTSameLayer(this, width_, height_); }

bool KPTSame::LoadNode(const TDFNode* node, GLenum given_format, bool mipmap) {
    Clear();
    std::int32_t count = 0;
    if (!ReadHeader(node, count)) return false;
    const image_layer* base = nullptr;
    GLenum format = given_format;
    // A figure may have many variants: each layer is found in an index, not by a search of all children.
    const TDFChildIndex children(node);
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<image_layer>();
        // A missing child is logged but still read as a null node, so layer numbers stay aligned
        // and the layer exists, invisible and without pixels.
        const TDFNode* child = children.Find(LayerNodeName(i));
        if (!child) LogInfo(u"图片<%s>缺少第%d层", name, i);
        record->Read(child);
        // The cast relies on AddLayer making its layers through NewLayer, which here makes only
        // KPTSameLayer.
        auto* layer = static_cast<KPTSameLayer*>(AddLayer(record->name));
        // The raw pointer is taken before the move; moving the unique_ptr does not move the record
        // itself, so the pointer stays valid while the layer owns the record.
        const image_layer* own = record.get();
        if (i == 0) {
            // A zero format is replaced by one chosen from layer 0's colour type, and every later
            // layer uses the same format; an invalid type leaves it zero.
            if (format == 0)
                format = IsValidColorType(own->color_type) ? ColorTypeInternalFormat[own->color_type] : 0;
            layer->SetRecords(std::move(record), nullptr, format, mipmap);
            base = own;
        } else {
            layer->SetRecords(std::move(record), base, format, mipmap);
        }
    }
    // Returns true even when some layers failed to read; those layers compose to nothing.
    return true;
}

}  // namespace qel
