#pragma once
// qel::Texture2D, a two-dimensional texture that loads single-image pictures, takes pixel updates
// (also from a pixel buffer object) and draws itself; qel::TextureRect, the same on the rectangle
// target, whose texture coordinates are pixels.
//
// Every create or load first deletes the previous OpenGL texture and quad, so a texture can be
// reloaded any number of times; a load that fails leaves the texture as it was. Creation sets wrap
// (TextureWrapTable entry 1) and filter (GL_LINEAR) again. Uploads take tightly packed rows: they
// rely on the unpack alignment 1 that ResetRenderState sets. OpenGL errors of the uploads are not
// looked at. Draw and DrawVertices do not bind the texture (the caller uses it first); the Use
// forms bind it and apply its blend mode and colour. Main thread only.
#include <cstdint>
#include <memory>

#include "engine/graphics/ColorType.h"
#include "engine/graphics/Texture.h"

namespace qel {

class DrawArray;
class KAR;
class PBO;
class Stream;
class TDFNode;

class Texture2D : public Texture {
public:
    // No OpenGL object yet.
    Texture2D();
    // LoadFromKAR; a failure shows as GLName 0.
    Texture2D(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap);
    // Create from pixels.
    Texture2D(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
              GLenum internal_format, bool mipmap);
    // Create without pixels: storage of undefined content.
    Texture2D(std::int32_t width, std::int32_t height, GLenum internal_format, bool mipmap);
    ~Texture2D() override;

    // Both directions.
    void SetWrap(GLenum mode) override;
    // Deletes the texture and its quad.
    void Clear() override;
    // Each binds its own texture first.
    virtual void SetWrapS(GLenum mode);
    virtual void SetWrapT(GLenum mode);

    // The whole texture at (x, y), scaled; nothing before a creation. Moved or scaled, the quad is
    // drawn inside a pushed model-view matrix.
    virtual void Draw(float x, float y, float sx, float sy);
    // A fan over 4 points (x, y pairs) for the corners (0, 0), (1, 0), (1, 1), (0, 1) of the texture.
    virtual bool DrawVertices(const float* vertices);

    // The loaders read a picture (ReadPicture, colour key applied); an internal format of 0 takes
    // the picture's own. On success the colour type is the picture's and the blend mode is mode 1,
    // switched on only when the picture has alpha.
    virtual bool LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap);
    virtual bool LoadStream(Stream* stream, GLenum internal_format, bool mipmap);
    // The object name becomes the file or entry name.
    virtual bool LoadFile(const char16_t* file_name, GLenum internal_format, bool mipmap);
    // Reads the entry through a stream on the archive, without copying it first.
    virtual bool LoadFromKAR(KAR* archive, const char16_t* entry_name, GLenum internal_format,
                             bool mipmap);
    // Null pixels make storage only (read from offset 0 of a bound pixel buffer). Mipmaps, or a
    // driver without automatic generation, build the levels with GLU.
    virtual bool Create(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
                        GLenum internal_format, bool mipmap);

    // A format of 0 is the format of the last full upload. Null pixels do nothing.
    virtual void SubImage(const void* pixels, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, GLenum pixel_format, GLenum pixel_type);
    virtual void SubImageAll(const void* pixels, GLenum pixel_format, GLenum pixel_type);
    // The same from a pixel buffer; false or nothing without pixel buffer support or a buffer.
    virtual bool CreateFromPBO(const PBO* pbo, std::int32_t width, std::int32_t height, GLenum pixel_format,
                               GLenum internal_format, bool mipmap);
    virtual void SubImageFromPBO(const PBO* pbo, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height, GLenum pixel_format, GLenum pixel_type);
    virtual void SubImageAllFromPBO(const PBO* pbo, GLenum pixel_format, GLenum pixel_type);

    // Use, then Draw; nothing at all (not even the bind) when sx or sy is 0.
    virtual void UseDraw(float x, float y, float sx, float sy);
    virtual bool UseDrawVertices(const float* vertices);
    // The rectangle with texture coordinates up to (s, t): repeat counts here, pixels on a
    // rectangle texture.
    virtual void DrawPart(float x, float y, float width, float height, std::int32_t s, std::int32_t t);
    // The texture part (u, v, du, dv) at (x, y), as large as that part of the texture times (sx, sy);
    // nothing when sx or sy is 0.
    virtual void DrawPartScaled(float x, float y, float u, float v, float du, float dv, float sx, float sy);

    qel::ColorType GetColorType() const { return color_type_; }
    std::int32_t GetWidth() const { return width_; }
    std::int32_t GetHeight() const { return height_; }

    Property<const qel::ColorType> ColorType;
    Property<const std::int32_t> Width;
    Property<const std::int32_t> Height;
    Property<GLenum> WrapS;  // write-only
    Property<GLenum> WrapT;  // write-only

protected:
    explicit Texture2D(GLenum target);

    // The picture's pixels into a new texture, as the loaders do after their read.
    bool CreateFromPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                           qel::ColorType type, GLenum internal_format, bool mipmap);
    // Records size, wrap, filter and pixel format of a creation; the quad, whose texture
    // coordinates run to (s_extent, t_extent), is built when Draw first needs it, so a texture
    // that is only drawn through other vertices (a picture's bars) never holds one.
    void FinishCreate(std::int32_t width, std::int32_t height, GLenum pixel_format, float s_extent,
                      float t_extent);
    // DrawPartScaled with the texture coordinates multiplied by (s_scale, t_scale).
    void DrawPartScaledBy(float s_scale, float t_scale, float x, float y, float u, float v, float du,
                          float dv, float sx, float sy);

private:
    void BindProperties();

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    qel::ColorType color_type_ = ColorTypeNone;
    bool created_ = false;  // a creation was finished since the last Clear
    float s_extent_ = 1;
    float t_extent_ = 1;
    std::unique_ptr<DrawArray> quad_;  // the whole texture, null until Draw needs it
};

class TextureRect : public Texture2D {
public:
    TextureRect();
    TextureRect(std::int32_t width, std::int32_t height, GLenum internal_format, bool mipmap);
    ~TextureRect() override;

    // A rectangle texture only clamps: modes other than TextureWrapTable entries 0 to 2 are ignored.
    void SetWrap(GLenum mode) override;
    void SetWrapS(GLenum mode) override;
    void SetWrapT(GLenum mode) override;
    // Texture coordinates (0, 0), (width, 0), (width, height), (0, height).
    bool DrawVertices(const float* vertices) override;
    // Always uploads with glTexImage2D: GLU's mipmap builder refuses the rectangle target.
    bool Create(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
                GLenum internal_format, bool mipmap) override;
    // u and du count in widths, v and dv in heights of the texture, as on a 2D texture.
    void DrawPartScaled(float x, float y, float u, float v, float du, float dv, float sx, float sy) override;

private:
    static bool IsClampMode(GLenum mode);
};

}  // namespace qel
