/*
 * Reads one-dimensional pictures from TDF trees and uploads them as GL_TEXTURE_1D textures. Each
 * Load overload builds a tree from its source and hands it to LoadNode, which reads through
 * ReadLinePicture, settles the internal format and calls Create. Reading finishes before Create
 * clears the old texture, so a refused picture leaves the current one in place. Create replaces
 * any existing object, uploads either GLU-built levels or a single level, then resets wrap and
 * filter to the shared defaults.
 */
#include "engine/graphics/Texture1D.h"

#include <GL/glu.h>

#include <memory>
#include <new>

#include "engine/core/Compress.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/ColorType.h"
#include "engine/graphics/OpenGLCaps.h"

namespace qel {

namespace {

constexpr const char16_t* kLengthName = u"长度";
constexpr const char16_t* kColorTypeName = u"色彩";
constexpr const char16_t* kPixelsName = u"象素数据";
constexpr const char16_t* kInternalFormatName = u"推荐格式";

// Owns the read pixels; on every failure pixels is null, and length and type are set only together
// with it.
struct LinePicture {
    std::unique_ptr<std::uint8_t[]> pixels;
    std::int32_t length = 0;
    ColorType type = ColorTypeNone;
};

// Reads the one-dimensional picture of the node; null pixels (logged) when it is not whole.
LinePicture ReadLinePicture(const TDFNode* node, std::uint32_t& internal_format) {
    LinePicture picture;
    if (node == nullptr) {
        LogInfo(u"一维贴图:没有图片节点");
        return picture;
    }
    std::uint32_t length = 0;
    std::int8_t type = 0;
    if (!node->GetUInt32(kLengthName, length) || !node->GetInt8(kColorTypeName, type)) {
        LogInfo(u"一维贴图缺少<长度>或<色彩>");
        return picture;
    }
    if (!IsValidColorType(type)) {
        LogInfo(u"一维贴图的色彩类型<%d>无效", int(type));
        return picture;
    }
    // The product is formed in 64 bits from the unsigned length: 1073741824 pixels of a 4-byte
    // layout give 4294967296, which is over INT32_MAX and refused, where 32-bit arithmetic would
    // wrap to 0.
    const std::int64_t bytes = std::int64_t(length) * ColorTypeBytes[type];
    if (length == 0 || bytes > INT32_MAX) {
        LogInfo(u"一维贴图的长度<%u>无效", length);
        return picture;
    }
    const TDFNode* data = node->FindChild(String(kPixelsName));
    if (data == nullptr) {
        LogInfo(u"一维贴图缺少<象素数据>");
        return picture;
    }
    String method;
    node->GetString(kTDFCompressMethodName, method);
    if (method.GetLength() > 0 && GetCompressAlgorithmID(method) == CompressNone) {
        LogInfo(u"一维贴图的压缩算法<%s>未知", method);
        return picture;
    }
    // Raw data must be exactly the picture; packed data shows its size only when unpacked.
    if (method.GetLength() == 0 && data->GetValueSize() != bytes) {
        LogInfo(u"一维贴图的象素数据为%d字节,应为%d字节", data->GetValueSize(), std::int32_t(bytes));
        return picture;
    }
    // Read only when the caller gave 0; LoadNode falls back to the layout's default if this still
    // leaves 0.
    if (internal_format == 0) node->GetUInt32(kInternalFormatName, internal_format);
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[std::size_t(bytes)]);
    if (!pixels) {
        LogInfo(u"一维贴图:无法分配%d字节", std::int32_t(bytes));
        return picture;
    }
    // The core logs a count that differs from the picture's.
    if (node->GetCompressedImage(kPixelsName, pixels.get(), std::int32_t(length), 1, ColorTypeBytes[type]) != bytes)
        return picture;
    // The fields are filled only after the pixels came out whole, so a caller can test pixels
    // alone.
    picture.pixels = std::move(pixels);
    picture.length = std::int32_t(length);
    picture.type = ColorType(type);
    return picture;
}

}  // namespace

Texture1D::Texture1D() : Texture(GL_TEXTURE_1D) { Length.Bind<&Texture1D::GetLength>(this); }

Texture1D::Texture1D(const void* pixels, std::int32_t length, GLenum pixel_format, GLenum internal_format,
                     bool mipmap)
    : Texture1D() {
    Create(pixels, length, pixel_format, internal_format, mipmap);
}

Texture1D::~Texture1D() = default;

void Texture1D::SetWrap(GLenum mode) {
    Bind();
    glTexParameteri(GetTarget(), GL_TEXTURE_WRAP_S, GLint(mode));
}

bool Texture1D::Create(const void* pixels, std::int32_t length, GLenum pixel_format, GLenum internal_format,
                       bool mipmap) {
    Clear();
    if (length <= 0) return false;
    // At most 1 level is passed, so CreateName never switches on automatic generation here; any
    // levels come from GLU below.
    CreateName(mipmap ? 1 : 0);
    const GLint internal = TextureInternalFormat(internal_format, pixel_format);
    // Null pixels always go to glTexImage1D, which only reserves storage. With pixels, GLU builds
    // the levels when mipmaps are asked for or the driver cannot generate them.
    if (pixels != nullptr && (mipmap || !IsAutoMipmapSupported()))
        gluBuild1DMipmaps(GetTarget(), internal, length, pixel_format, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage1D(GetTarget(), 0, internal, length, 0, pixel_format, GL_UNSIGNED_BYTE, pixels);
    // The defaults go through the properties, so the virtual SetWrap and the filter setter apply
    // them to the new object. This replaces whatever settings the previous object had.
    Wrap = TextureWrapTable[1];
    Filter = TextureFilterTable[1];
    length_ = length;
    pixel_format_ = pixel_format;
    return true;
}

bool Texture1D::LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap) {
    std::uint32_t internal = internal_format;
    LinePicture picture = ReadLinePicture(node, internal);
    if (!picture.pixels) return false;
    // Example: a caller's 0 with no stored recommendation becomes ColorTypeInternalFormat of the
    // picture's type.
    if (internal == 0) internal = ColorTypeInternalFormat[picture.type];
    return Create(picture.pixels.get(), picture.length, ColorTypeFormat[picture.type], internal, mipmap);
}

bool Texture1D::LoadStream(Stream* stream, GLenum internal_format, bool mipmap) {
    // The root lives only for this call; the pixels are uploaded by LoadNode before it is
    // destroyed.
    TDFNode root(stream);
    return LoadNode(&root, internal_format, mipmap);
}

bool Texture1D::LoadFile(const char16_t* file_name, GLenum internal_format, bool mipmap) {
    TDFNode root(file_name);
    return LoadNode(&root, internal_format, mipmap);
}

bool Texture1D::LoadFromKAR(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap) {
    TDFNode root(archive, entry_name);
    return LoadNode(&root, internal_format, mipmap);
}

}  // namespace qel
