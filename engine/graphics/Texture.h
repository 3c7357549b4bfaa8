#pragma once
// qel::Texture, the base of the texture classes: one OpenGL texture object with the state the
// engine draws it with (filters, anisotropy, a colour and a blend mode), plus the tables of
// targets and filters that the texture classes share.
//
// A texture exists without an OpenGL object until a subclass creates or loads one; Clear and the
// destructor delete it through the render-state cache, so no texture unit keeps a stale binding.
// Filters, wrap and anisotropy are parameters of the OpenGL object: creation sets the defaults
// again. Main thread only, with the context current and the capability probe run.
#include <GL/glew.h>

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/DataObject.h"
#include "engine/core/Property.h"
#include "engine/graphics/BlendMode.h"

namespace qel {

// GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_RECTANGLE, GL_TEXTURE_CUBE_MAP,
// GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D_ARRAY.
extern const std::uint32_t TextureTargetTable[7];
// GL_NEAREST, GL_LINEAR and the four mipmap filters; entry 1 is every texture's default.
extern const std::uint32_t TextureFilterTable[6];

// Automatic mipmap generation: decided when the first Texture is constructed (OpenGL 1.4 or
// GL_SGIS_generate_mipmap), so the first texture is made only after the extension loader is
// initialised on the current context. Read through IsAutoMipmapSupported.
struct TextureAutoMipmapRecord {
    bool decided;
    bool supported;
};
inline TextureAutoMipmapRecord TextureAutoMipmap{};
bool IsAutoMipmapSupported();

class Texture : public DataObject {
public:
    Texture();
    // Deletes the OpenGL texture (Clear).
    ~Texture() override;

    virtual void SetMinFilter(GLenum filter);
    virtual void SetMagFilter(GLenum filter);
    // Both filters, magnification first.
    virtual void SetFilter(GLenum filter);
    // Nothing at all without anisotropic filtering; a level below 0 or above the driver's maximum
    // becomes the maximum.
    virtual void SetAnisotropy(std::int32_t level);
    virtual void SetWrap(GLenum mode) = 0;
    // Binds on the active texture unit through the render-state cache.
    virtual void Bind();
    // Bind, then the blend mode and the colour.
    virtual void Use();
    // Deletes the OpenGL texture when there is one.
    virtual void Clear();

    GLuint GetGLName() const { return gl_name_; }
    GLenum GetTarget() const { return target_; }
    std::int32_t GetMipLevels() const { return mip_levels_; }
    GLenum GetMinFilter() const { return min_filter_; }
    GLenum GetMagFilter() const { return mag_filter_; }
    std::int32_t GetAnisotropy() const { return anisotropy_; }
    // The pixel format of the last full upload, the default of the sub-image updates.
    GLenum GetPixelFormat() const { return pixel_format_; }

    Property<const GLuint> GLName;
    Property<const GLenum> Target;
    Property<const std::int32_t> MipLevels;
    Property<GLenum> MinFilter;
    Property<GLenum> MagFilter;
    Property<std::int32_t> Anisotropy;
    Property<GLenum> Filter;  // write-only
    Property<GLenum> Wrap;    // write-only

    Color4f color{1, 1, 1, 1};
    BlendMode blend;

protected:
    explicit Texture(GLenum target);

    // A new OpenGL texture, bound. A level count above 1 switches automatic generation on where the
    // driver has it; the texture classes pass 0 or 1, so their mipmaps come from GLU.
    void CreateName(std::int32_t level_count);

    GLenum pixel_format_ = 0;

private:
    void BindProperties();

    GLuint gl_name_ = 0;
    GLenum min_filter_ = GL_LINEAR;
    GLenum mag_filter_ = GL_LINEAR;
    std::int32_t anisotropy_ = 1;
    GLenum target_ = GL_TEXTURE_2D;
    std::int32_t mip_levels_ = 1;
};

// The internal format a creation hands to OpenGL: 0 takes the pixel format, and GL_BGR and
// GL_BGRA, which name pixel formats only and which drivers refuse as internal formats (the texture
// would come out 0 x 0), store as GL_RGB and GL_RGBA.
GLint TextureInternalFormat(GLenum internal_format, GLenum pixel_format);

}  // namespace qel
