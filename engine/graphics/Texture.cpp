/*
 * Implements the shared texture base: the target and filter tables, a one-time probe for automatic
 * mipmap generation, and the internal-format mapping used by creations. Each Texture binds its
 * property objects to its accessors at construction. Its filter and anisotropy setters, and the
 * wrap setters of its subclasses, bind the texture before setting the OpenGL parameter. Subclasses
 * call CreateName to get a bound object, then upload and set defaults.
 */
#include "engine/graphics/Texture.h"

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/RenderState.h"

namespace qel {

const std::uint32_t TextureTargetTable[7] = {
    GL_TEXTURE_1D,       GL_TEXTURE_2D,       GL_TEXTURE_3D,       GL_TEXTURE_RECTANGLE,
    GL_TEXTURE_CUBE_MAP, GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D_ARRAY,
};

const std::uint32_t TextureFilterTable[6] = {
    GL_NEAREST,
    GL_LINEAR,
    GL_NEAREST_MIPMAP_NEAREST,
    GL_NEAREST_MIPMAP_LINEAR,
    GL_LINEAR_MIPMAP_NEAREST,
    GL_LINEAR_MIPMAP_LINEAR,
};

namespace {

void DecideAutoMipmap() {
    // The decided flag makes the probe run once per process, whatever context is current later.
    if (TextureAutoMipmap.decided) return;
    TextureAutoMipmap.decided = true;
    TextureAutoMipmap.supported = GLEW_VERSION_1_4 || GLEW_SGIS_generate_mipmap;
}

}  // namespace

bool IsAutoMipmapSupported() { return TextureAutoMipmap.supported; }

GLint TextureInternalFormat(GLenum internal_format, GLenum pixel_format) {
    // Example: (0, GL_BGRA) takes GL_BGRA from the pixel format and returns GL_RGBA; (GL_RGB8,
    // GL_BGR) keeps GL_RGB8.
    GLenum format = internal_format != 0 ? internal_format : pixel_format;
    if (format == GL_BGR) return GL_RGB;
    if (format == GL_BGRA) return GL_RGBA;
    return GLint(format);
}

Texture::Texture() : Texture(GL_TEXTURE_2D) {}

Texture::Texture(GLenum target) : target_(target) {
    DecideAutoMipmap();
    BindProperties();
}

Texture::~Texture() { Texture::Clear(); }

void Texture::BindProperties() {
    GLName.Bind<&Texture::GetGLName>(this);
    Target.Bind<&Texture::GetTarget>(this);
    MipLevels.Bind<&Texture::GetMipLevels>(this);
    MinFilter.Bind<&Texture::GetMinFilter, &Texture::SetMinFilter>(this);
    MagFilter.Bind<&Texture::GetMagFilter, &Texture::SetMagFilter>(this);
    Anisotropy.Bind<&Texture::GetAnisotropy, &Texture::SetAnisotropy>(this);
    // Filter and Wrap bind only a setter, which is what makes them write-only; SetWrap is virtual,
    // so Wrap reaches the subclass's version.
    Filter.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&Texture::SetFilter>(this));
    Wrap.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&Texture::SetWrap>(this));
}

void Texture::CreateName(std::int32_t level_count) {
    glGenTextures(1, &gl_name_);
    if (gl_name_ == 0) LogInfo(u"glGenTextures Error=%X", unsigned(glGetError()));
    Bind();
    // The maximum level is the count itself, and the generation flag is set after the level range.
    // With the 0 or 1 that the texture classes pass, this branch is skipped and mip_levels_ stays
    // 1.
    if (level_count > 1 && IsAutoMipmapSupported()) {
        glTexParameteri(target_, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, level_count);
        mip_levels_ = level_count;
        glTexParameteri(target_, GL_GENERATE_MIPMAP, 1);
        return;
    }
    mip_levels_ = 1;
    // Drivers without automatic generation do not know the parameter at all.
    if (IsAutoMipmapSupported()) glTexParameteri(target_, GL_GENERATE_MIPMAP, 0);
}

void Texture::SetMinFilter(GLenum filter) {
    min_filter_ = filter;
    Bind();
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, GLint(filter));
}

void Texture::SetMagFilter(GLenum filter) {
    mag_filter_ = filter;
    Bind();
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GLint(filter));
}

void Texture::SetFilter(GLenum filter) {
    min_filter_ = mag_filter_ = filter;
    Bind();
    glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, GLint(filter));
}

void Texture::SetAnisotropy(std::int32_t level) {
    if (!GLEW_EXT_texture_filter_anisotropic) return;
    // Example: with a driver maximum of 16, a request of -1 or 32 stores and sets 16, while 8
    // stays 8.
    if (level < 0 || level > OpenGLCaps.max_anisotropy) level = OpenGLCaps.max_anisotropy;
    anisotropy_ = level;
    Bind();
    glTexParameteri(target_, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
}

void Texture::Bind() { BindTexture(this); }

void Texture::Use() {
    Bind();
    // Use sets binding, blending and colour together, so drawing code that calls it gets this
    // texture's tint and blend mode with its pixels.
    ApplyBlendMode(&blend);
    glColor4f(color.r, color.g, color.b, color.a);
}

void Texture::Clear() {
    if (gl_name_ == 0) return;
    DeleteTexture(this);
    // Zeroing the name makes a second Clear, such as the destructor's after an explicit one,
    // return at once.
    gl_name_ = 0;
}

}  // namespace qel
