#pragma once
// qel::Texture1D, a one-dimensional texture for gradients, created from pixels or loaded from a
// one-dimensional picture: a TDF tree whose root holds
//   "长度"       uint32 length in pixels
//   "色彩"       int8 colour type 1..7
//   "象素数据"   exactly length x bytes-per-pixel bytes, packed when "压缩算法" names a method
//   "推荐格式"   optional uint32 internal format, used when the caller gives 0
// Pictures are outside input: the byte count is checked in 64 bits before anything is allocated,
// and a failure is false with a log line, the texture left as it was. Main thread only.
#include <cstdint>

#include "engine/graphics/Texture.h"

namespace qel {

class KAR;
class Stream;
class TDFNode;

class Texture1D : public Texture {
public:
    Texture1D();
    // Create; a failure shows as GLName 0.
    Texture1D(const void* pixels, std::int32_t length, GLenum pixel_format, GLenum internal_format, bool mipmap);
    ~Texture1D() override;

    // GL_TEXTURE_WRAP_S of this texture (bound first).
    void SetWrap(GLenum mode) override;

    virtual bool LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap);
    virtual bool LoadStream(Stream* stream, GLenum internal_format, bool mipmap);
    virtual bool LoadFile(const char16_t* file_name, GLenum internal_format, bool mipmap);
    virtual bool LoadFromKAR(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap);

    // False (the old texture deleted, no new one) for a length <= 0. Mipmaps, or a driver without
    // automatic generation, build the levels with GLU.
    bool Create(const void* pixels, std::int32_t length, GLenum pixel_format, GLenum internal_format, bool mipmap);

    std::int32_t GetLength() const { return length_; }
    Property<const std::int32_t> Length;

private:
    std::int32_t length_ = 0;
};

}  // namespace qel
