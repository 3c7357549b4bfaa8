/*
 * Reads one layer of a layered picture from its TDF node and builds its textures through the
 * subclass's Build. Load first takes the plain keys, the blend key and the pack method, and sets
 * the drawing colour from the opacity. It then checks the colour type, the format, the size and
 * the stored pixels in turn, returning with a log line at the first failure. Raw pixels are used
 * in place, and packed ones are unpacked into a buffer of exactly the expected size. Before each
 * build, FindContent records the part of the layer that can change what lies beneath, which
 * GetContentRect hands out.
 */
#include "engine/graphics/KPTLayer.h"

#include <algorithm>

#include <cstring>
#include <memory>
#include <new>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/Texture.h"

namespace qel {

namespace {

constexpr const char16_t* kNameName = u"名称";
constexpr const char16_t* kLeftName = u"左";
constexpr const char16_t* kTopName = u"上";
constexpr const char16_t* kWidthName = u"宽";
constexpr const char16_t* kHeightName = u"高";
constexpr const char16_t* kColorTypeName = u"色彩";
constexpr const char16_t* kOpacityName = u"透明度";
constexpr const char16_t* kVisibleName = u"显示";
constexpr const char16_t* kBlendKeyName = u"混合方式";
constexpr const char16_t* kPixelsName = u"象素数据";
constexpr const char16_t* kInternalFormatName = u"推荐格式";

// These are the keys that select blend mode 4 in SetLayerBlend; each is compared as four bytes
// with no terminator.
constexpr char kLightKeys[6][4] = {{'l', 'i', 't', 'e'}, {'h', 'L', 'i', 't'}, {'s', 'L', 'i', 't'},
                                   {'v', 'L', 'i', 't'}, {'l', 'L', 'i', 't'}, {'p', 'L', 'i', 't'}};

// Reads the key into value only when it holds the whole type: a short value keeps the default.
template <typename T, typename Getter>
void ReadKey(const TDFNode* node, Getter getter, const char16_t* name, T& value) {
    // Reading into a temporary means a failed read leaves value at the default the layer already
    // holds.
    T read{};
    if ((node->*getter)(name, read)) value = read;
}

}  // namespace

KPTLayer::KPTLayer(std::int32_t picture_width_value, std::int32_t picture_height_value)
    : picture_width(picture_width_value), picture_height(picture_height_value) {
    // The default factors blend by source alpha and start switched on; Load later lets
    // SetLayerBlend turn them off for opaque layers.
    blend.source = GL_SRC_ALPHA;
    blend.destination = GL_ONE_MINUS_SRC_ALPHA;
    blend.enabled = true;
    Type.Bind<&KPTLayer::GetType>(this);
    ColorType.Bind<&KPTLayer::GetColorType>(this);
    Left.Bind<&KPTLayer::GetLeft, &KPTLayer::SetLeft>(this);
    Top.Bind<&KPTLayer::GetTop, &KPTLayer::SetTop>(this);
    Width.Bind<&KPTLayer::GetWidth>(this);
    Height.Bind<&KPTLayer::GetHeight>(this);
    Filter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&KPTLayer::SetFilter>(this));
    Anisotropy.Bind(Property<std::int32_t>::Getter(),
                    Property<std::int32_t>::Setter::Bind<&KPTLayer::SetAnisotropy>(this));
}

KPTLayer::~KPTLayer() = default;

void SetLayerBlend(BlendMode& blend, const char key[4], std::int32_t opacity, qel::ColorType type) {
    // The key is four bytes without a terminator, so it is compared with memcmp over exactly four
    // bytes.
    if (std::memcmp(key, "dark", 4) == 0) {
        blend.Set(5);
        return;
    }
    for (const auto& light : kLightKeys) {
        if (std::memcmp(key, light, 4) == 0) {
            blend.Set(4);
            return;
        }
    }
    // Example: an RGB layer at opacity 255 draws without blending, while the same layer at opacity
    // 128, or an RGBA layer at 255, blends. The type is checked valid before the alpha table is
    // indexed.
    blend.enabled = opacity != 255 || (IsValidColorType(type) && ColorTypeHasAlpha[type] != 0);
}

void KPTLayer::Load(const TDFNode* node, GLenum given_format, bool mipmap) {
    if (!node) return;
    node->GetString(kNameName, name);
    ReadKey(node, &TDFNode::GetInt32, kLeftName, left);
    ReadKey(node, &TDFNode::GetInt32, kTopName, top);
    ReadKey(node, &TDFNode::GetInt32, kWidthName, width);
    ReadKey(node, &TDFNode::GetInt32, kHeightName, height);
    std::int8_t stored_type = 0;
    ReadKey(node, &TDFNode::GetInt8, kColorTypeName, stored_type);
    ReadKey(node, &TDFNode::GetInt16, kOpacityName, opacity);
    ReadKey(node, &TDFNode::GetBool, kVisibleName, visible);
    // Without the key, blend_key keeps what it held, which for a new layer is "norm".
    if (node->FindChild(String(kBlendKeyName))) {
        // A key shorter than four bytes is padded with zeros.
        std::memset(blend_key, 0, sizeof blend_key);
        node->GetData(kBlendKeyName, blend_key, sizeof blend_key);
    }
    String method;
    node->GetString(kTDFCompressMethodName, method);

    // Example: opacity 128 gives alpha 128/255 ≈ 0.502. The colour is set before the type check,
    // so even a layer that gets no pixels keeps its opacity.
    color = Color4f(1, 1, 1, float(opacity) * (1.0f / 255.0f));
    // On this return color_type, internal_format and any earlier textures are left as they were.
    if (!IsValidColorType(stored_type)) {
        LogInfo(u"图片<%s>层的色彩类型<%d>无效", name, int(stored_type));
        return;
    }
    const qel::ColorType type = qel::ColorType(stored_type);
    color_type = type;

    // The format is chosen in this order: a nonzero given format, then the stored recommendation,
    // then the colour type's default. The result is then fitted to the pixel layout.
    GLenum format = given_format;
    if (format == 0) {
        std::int32_t recommended = 0;
        format = node->GetInt32(kInternalFormatName, recommended) ? GLenum(recommended)
                                                                   : ColorTypeInternalFormat[type];
    }
    format = GLenum(TextureInternalFormat(format, ColorTypeFormat[type]));
    // The blend must be set before FindContent, which reads it to decide whether zero pixels leave
    // the background unchanged.
    SetLayerBlend(blend, blend_key, opacity, type);

    if (width <= 0 || height <= 0) {
        LogInfo(u"图片<%s>层的尺寸无效:%d×%d", name, width, height);
        return;
    }
    // The product is taken in 64 bits. Example: 50000×50000 at 4 bytes a pixel gives
    // 10,000,000,000, above INT32_MAX, so the layer is refused before any allocation.
    const std::int64_t expected = std::int64_t(width) * height * ColorTypeBytes[type];
    if (expected > INT32_MAX) {
        LogInfo(u"图片<%s>层过大:%d×%d", name, width, height);
        return;
    }
    const TDFNode* data = node->FindChild(String(kPixelsName));
    if (!data) {
        LogInfo(u"图片<%s>层缺少象素数据", name);
        return;
    }
    if (method.GetLength() == 0) {
        // Raw pixels are read in place with no copy, so the stored size must match exactly.
        if (data->GetValueSize() != expected) {
            LogInfo(u"图片<%s>层解压错误!记录表示数据长%d字节,但实质数据长%d字节.", name, std::int32_t(expected),
                     data->GetValueSize());
            return;
        }
        FindContent(type, data->GetValueBytes());
        Build(type, format, data->GetValueBytes(), mipmap);
        internal_format = format;
        return;
    }
    // Packed: the method must be one of the bridge's, and able to give that many bytes from what is
    // stored, before the buffer is taken.
    const std::int32_t id = GetCompressAlgorithmID(method);
    // A negative limit does not reject the layer here. The unpack below must still produce exactly
    // the expected count.
    const std::int64_t limit = id == CompressNone ? 0 : GetDecompressLimit(id, data->GetValueSize());
    if (id == CompressNone || (limit >= 0 && limit < expected)) {
        LogInfo(u"图片<%s>层的压缩数据无效:算法<%s>,%d字节", name, method, data->GetValueSize());
        return;
    }
    // With nothrow, a failed allocation logs and returns instead of throwing.
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[std::size_t(expected)]);
    if (!pixels) {
        LogInfo(u"图片<%s>层:无法分配%d字节", name, std::int32_t(expected));
        return;
    }
    // A short unpack is refused too, so FindContent and Build never read unfilled bytes.
    if (node->GetCompressedImage(kPixelsName, pixels.get(), width, height, ColorTypeBytes[type]) != expected) {
        LogInfo(u"图片<%s>层解压错误!", name);
        return;
    }
    FindContent(type, pixels.get());
    Build(type, format, pixels.get(), mipmap);
    // internal_format is recorded only on the paths that reach Build.
    internal_format = format;
}

void KPTLayer::GetContentRect(std::int32_t* x, std::int32_t* y, std::int32_t* w, std::int32_t* h) const {
    // When the content is unknown, the whole layer counts as content.
    if (!content_known_) {
        *x = 0, *y = 0, *w = width, *h = height;
        return;
    }
    *x = content_[0], *y = content_[1], *w = content_[2], *h = content_[3];
}

void KPTLayer::FindContent(qel::ColorType type, const std::uint8_t* pixels) {
    // A pixel of zeros drawn with the usual factors leaves the colour beneath exactly as it was;
    // without an alpha channel it is opaque black, and the other blends may darken with it.
    content_known_ = false;
    if (ColorTypeHasAlpha[type] == 0 || blend.Is(4) || blend.Is(5)) return;
    const std::size_t bytes = std::size_t(ColorTypeBytes[type]);
    // The box starts empty: x0 and y0 beyond the far edge, x1 and y1 at -1, so the first non-zero
    // pixel sets all four.
    std::int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + std::size_t(y) * std::size_t(width) * bytes;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* pixel = row + std::size_t(x) * bytes;
            if (std::all_of(pixel, pixel + bytes, [](std::uint8_t b) { return b == 0; })) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    content_known_ = true;
    // If every pixel is zero, the content is known and empty, so nothing of the layer would show.
    if (x1 < 0) {
        content_[0] = content_[1] = content_[2] = content_[3] = 0;
        return;
    }
    // Example: a 4×3 layer whose only non-zero pixels are at (1, 0) and (2, 2) gives x0 1, x1 2,
    // y0 0, y1 2, so the content is 2×3 at (1, 0).
    content_[0] = x0, content_[1] = y0, content_[2] = x1 - x0 + 1, content_[3] = y1 - y0 + 1;
}

}  // namespace qel
