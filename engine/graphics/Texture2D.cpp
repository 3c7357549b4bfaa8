/*
 * Builds two-dimensional and rectangle textures and draws them as textured quads. Every creation
 * path ends in FinishCreate, which records the size, the pixel format and the texture-coordinate
 * extents used for drawing: 1 x 1 for normalised GL_TEXTURE_2D, width x height for rectangle
 * textures addressed in texels. Loading reads a picture through ReadPicture and hands it to
 * CreateFromPicture, which also sets blending from the colour type. Draw reuses a buffer quad
 * built on its first call after a creation. The other draws pass corner arrays from the stack to
 * the client-array path. The PBO variants bind the unpack buffer around the upload.
 */
#include "engine/graphics/Texture2D.h"

#include <GL/glu.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/core/KAR.h"
#include "engine/core/Stream.h"
#include "engine/core/TDFNode.h"
#include "engine/graphics/DrawArray.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/PBO.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/TEXPicture.h"

namespace qel {

namespace {

// Four corners as x, y pairs, in the order (left, top), (right, top), (right, bottom),
// (left, bottom).
struct Corners {
    float xy[8];
};

// Example: MakeCorners(10, 20, 30, 40) gives (10,20), (40,20), (40,60), (10,60). Texture corners
// are made the same way, so the fan maps the texture's first corner to the screen's first corner.
Corners MakeCorners(float left, float top, float width, float height) {
    const float right = left + width, bottom = top + height;
    return {{left, top, right, top, right, bottom, left, bottom}};
}

// Two float vertex coordinates and two float texture coordinates per point.
constexpr DrawArrayFlags kQuadFlags = DrawArrayVertex2f | DrawArrayTexCoord2f;

// A textured triangle fan of 4 points from the caller's memory.
void DrawFan(const float* vertices, const float* texcoords) {
    DrawClientArrays(GL_TRIANGLE_FAN, vertices, texcoords, nullptr, nullptr, kQuadFlags, 4);
}

// What the picture reader gave.
struct PictureRead {
    std::unique_ptr<std::uint8_t[]> pixels;
    std::uint32_t internal_format = 0;
    std::int32_t width = 0, height = 0;
    ColorType type = ColorTypeNone;
};

// A picture from any source the reader takes (a node or a file).
template <class Source>
PictureRead ReadTEX(Source source, GLenum internal_format) {
    PictureRead picture;
    picture.internal_format = internal_format;
    picture.pixels = ReadPicture(source, picture.internal_format, picture.width, picture.height, picture.type);
    return picture;
}

}  // namespace

Texture2D::Texture2D() : Texture2D(GL_TEXTURE_2D) {}

// Only this constructor binds the Texture2D properties; every other constructor delegates to it,
// TextureRect's through the protected target form.
Texture2D::Texture2D(GLenum target) : Texture(target) { BindProperties(); }

Texture2D::Texture2D(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap)
    : Texture2D() {
    LoadFromKAR(archive, entry_name, internal_format, mipmap);
}

Texture2D::Texture2D(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
                     GLenum internal_format, bool mipmap)
    : Texture2D() {
    Create(pixels, width, height, pixel_format, internal_format, mipmap);
}

Texture2D::Texture2D(std::int32_t width, std::int32_t height, GLenum internal_format, bool mipmap)
    : Texture2D() {
    Create(nullptr, width, height, GL_RGB, internal_format, mipmap);
}

// After this, the base destructor finds the name already 0 and does nothing.
Texture2D::~Texture2D() { Texture2D::Clear(); }

void Texture2D::BindProperties() {
    ColorType.Bind<&Texture2D::GetColorType>(this);
    Width.Bind<&Texture2D::GetWidth>(this);
    Height.Bind<&Texture2D::GetHeight>(this);
    WrapS.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&Texture2D::SetWrapS>(this));
    WrapT.Bind(Property<GLenum>::Getter(), Property<GLenum>::Setter::Bind<&Texture2D::SetWrapT>(this));
}

void Texture2D::SetWrap(GLenum mode) {
    SetWrapS(mode);
    SetWrapT(mode);
}

void Texture2D::SetWrapS(GLenum mode) {
    Bind();
    glTexParameteri(GetTarget(), GL_TEXTURE_WRAP_S, GLint(mode));
}

void Texture2D::SetWrapT(GLenum mode) {
    Bind();
    glTexParameteri(GetTarget(), GL_TEXTURE_WRAP_T, GLint(mode));
}

void Texture2D::Clear() {
    Texture::Clear();
    // Dropping the quad makes the next Draw rebuild it with the new size and extents; created_
    // false keeps Draw idle until a creation finishes.
    created_ = false;
    quad_.reset();
}

// ---- creation and loading -----------------------------------------------------------------------

bool Texture2D::Create(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
                       GLenum internal_format, bool mipmap) {
    Clear();
    // At most 1 level is asked for, so wanted mipmaps come from gluBuild2DMipmaps below, not from
    // automatic generation.
    CreateName(mipmap ? 1 : 0);
    const GLint internal = TextureInternalFormat(internal_format, pixel_format);
    if (pixels != nullptr) {
        // With pixels, GLU builds all levels when mipmaps are asked for or the driver cannot
        // generate them; otherwise a single level is uploaded.
        if (mipmap || !IsAutoMipmapSupported())
            gluBuild2DMipmaps(GetTarget(), internal, width, height, pixel_format, GL_UNSIGNED_BYTE, pixels);
        else
            glTexImage2D(GetTarget(), 0, internal, width, height, 0, pixel_format, GL_UNSIGNED_BYTE, pixels);
    } else if (OpenGLVendor == 15 && width > 0 && height > 0) {
        // These drivers want an image to allocate the storage; a cleared one is as good as any.
        std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[std::size_t(width) * height]());
        // scratch holds width x height single bytes, one per GL_LUMINANCE pixel, value-initialised
        // to 0. If that allocation fails, the upload gets null and only reserves storage.
        glTexImage2D(GetTarget(), 0, internal, width, height, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, scratch.get());
    } else {
        // Null here reserves storage only, or, while CreateFromPBO has an unpack buffer bound,
        // reads from offset 0 of that buffer.
        glTexImage2D(GetTarget(), 0, internal, width, height, 0, pixel_format, GL_UNSIGNED_BYTE, nullptr);
    }
    // Extents of 1 because normalised coordinates span 0..1 whatever the size.
    FinishCreate(width, height, pixel_format, 1, 1);
    return true;
}

void Texture2D::FinishCreate(std::int32_t width, std::int32_t height, GLenum pixel_format, float s_extent,
                             float t_extent) {
    width_ = width;
    height_ = height;
    // Set through the property, so a TextureRect's filtered SetWrap sees the default too; entry 1
    // is among the modes it accepts, so the default applies to rectangle textures as well.
    Wrap = TextureWrapTable[1];
    Filter = TextureFilterTable[1];
    pixel_format_ = pixel_format;
    s_extent_ = s_extent;
    t_extent_ = t_extent;
    created_ = true;
}

bool Texture2D::CreateFromPicture(const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                                  qel::ColorType type, GLenum internal_format, bool mipmap) {
    // The type is stored before Create, so GetColorType already reports it during the upload.
    color_type_ = type;
    Create(pixels, width, height, ColorTypeFormat[type], internal_format, mipmap);
    blend.Set(1);
    // Blending is switched on only for layouts whose ColorTypeHasAlpha entry is non-zero, so a
    // picture without alpha draws opaque.
    blend.enabled = ColorTypeHasAlpha[type] != 0;
    return true;
}

bool Texture2D::LoadNode(const TDFNode* node, GLenum internal_format, bool mipmap) {
    PictureRead picture = ReadTEX(node, internal_format);
    // A failed read returns false before Create runs, leaving the existing texture as it was.
    return picture.pixels && CreateFromPicture(picture.pixels.get(), picture.width, picture.height, picture.type,
                                               picture.internal_format, mipmap);
}

bool Texture2D::LoadStream(Stream* stream, GLenum internal_format, bool mipmap) {
    if (stream == nullptr) return false;
    TDFNode root;
    // The tree reader logs why a damaged tree was refused.
    if (!root.LoadFromStream(stream)) return false;
    return LoadNode(&root, internal_format, mipmap);
}

bool Texture2D::LoadFile(const char16_t* file_name, GLenum internal_format, bool mipmap) {
    // The name is recorded before reading, so it names the file even when the load fails;
    // LoadFromKAR does the same with the entry name.
    name = String(file_name);
    PictureRead picture = ReadTEX(file_name, internal_format);
    return picture.pixels && CreateFromPicture(picture.pixels.get(), picture.width, picture.height, picture.type,
                                               picture.internal_format, mipmap);
}

bool Texture2D::LoadFromKAR(KAR* archive, const char16_t* entry_name, GLenum internal_format, bool mipmap) {
    std::unique_ptr<Stream> stream;
    if (archive != nullptr && entry_name != nullptr) stream = archive->OpenFile(entry_name, false);
    name = String(entry_name);
    if (!stream) return false;
    return LoadStream(stream.get(), internal_format, mipmap);
}

// ---- updates ------------------------------------------------------------------------------------

void Texture2D::SubImage(const void* pixels, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, GLenum pixel_format, GLenum pixel_type) {
    if (pixels == nullptr) return;
    Bind();
    // A pixel_format of 0 means the format of the last full upload, as stored by Create or
    // FinishCreate.
    glTexSubImage2D(GetTarget(), 0, x, y, width, height, pixel_format != 0 ? pixel_format : pixel_format_,
                    pixel_type, pixels);
}

void Texture2D::SubImageAll(const void* pixels, GLenum pixel_format, GLenum pixel_type) {
    // Covers the whole texture by its stored size; pixels must hold width_ x height_ pixels of
    // that format and type.
    SubImage(pixels, 0, 0, width_, height_, pixel_format, pixel_type);
}

bool Texture2D::CreateFromPBO(const PBO* pbo, std::int32_t width, std::int32_t height, GLenum pixel_format,
                              GLenum internal_format, bool mipmap) {
    // Nothing happens without buffer-object support in the caps or without a buffer.
    if (!OpenGLCaps.pbo || pbo == nullptr) return false;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo->GetBufferName());
    bool result = Create(nullptr, width, height, pixel_format, internal_format, mipmap);
    // Unbinding is needed because, while a buffer is bound to GL_PIXEL_UNPACK_BUFFER, every later
    // upload would treat its pointer as an offset into that buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    return result;
}

void Texture2D::SubImageFromPBO(const PBO* pbo, std::int32_t x, std::int32_t y, std::int32_t width,
                                std::int32_t height, GLenum pixel_format, GLenum pixel_type) {
    if (!OpenGLCaps.pbo || pbo == nullptr) return;
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pbo->GetBufferName());
    Bind();
    // With a pixel buffer bound, the data pointer is an offset into it.
    glTexSubImage2D(GetTarget(), 0, x, y, width, height, pixel_format != 0 ? pixel_format : pixel_format_,
                    pixel_type, nullptr);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void Texture2D::SubImageAllFromPBO(const PBO* pbo, GLenum pixel_format, GLenum pixel_type) {
    SubImageFromPBO(pbo, 0, 0, width_, height_, pixel_format, pixel_type);
}

// ---- drawing ------------------------------------------------------------------------------------

void Texture2D::Draw(float x, float y, float sx, float sy) {
    if (!created_) return;
    if (!quad_) {
        // Built once, in a static buffer: drawing the whole texture is one draw of it.
        quad_ = std::make_unique<DrawArray>(GL_STATIC_DRAW, GL_TRIANGLE_FAN, 4, kQuadFlags);
        quad_->Begin(GL_WRITE_ONLY);
        quad_->tex_coord->WriteRect(0.0f, 0.0f, s_extent_, t_extent_);
        quad_->vertex->WriteRect(0.0f, 0.0f, float(width_), float(height_));
        quad_->End();
    }
    // The common case, with no move and no scale, skips the matrix push.
    if (x == 0 && y == 0 && sx == 1 && sy == 1) {
        quad_->Draw();
        return;
    }
    // Translating before scaling puts x and y in the current units, while sx and sy scale the quad
    // about its own top-left corner.
    PushMatrix(GL_MODELVIEW);
    if (x != 0 || y != 0) glTranslatef(x, y, 0);
    if (sx != 1 || sy != 1) glScalef(sx, sy, 1);
    quad_->Draw();
    PopMatrix(GL_MODELVIEW);
}

bool Texture2D::DrawVertices(const float* vertices) {
    // The unit square maps the whole normalised texture, corner for corner with the caller's four
    // x, y pairs. This draw does not call Use; UseDrawVertices does.
    static const Corners unit = MakeCorners(0, 0, 1, 1);
    DrawFan(vertices, unit.xy);
    return true;
}

void Texture2D::UseDraw(float x, float y, float sx, float sy) {
    // A zero scale draws nothing, so Use is skipped as well.
    if (sx == 0 || sy == 0) return;
    Use();
    Draw(x, y, sx, sy);
}

bool Texture2D::UseDrawVertices(const float* vertices) {
    Use();
    return DrawVertices(vertices);
}

void Texture2D::DrawPart(float x, float y, float width, float height, std::int32_t s, std::int32_t t) {
    Use();
    const Corners vertices = MakeCorners(x, y, width, height);
    // For a GL_TEXTURE_2D texture, s and t are whole counts of texture spans: 1, 1 shows it once
    // over the rectangle, and larger values reach past 1, where the wrap mode decides what is
    // shown.
    const Corners texcoords = MakeCorners(0, 0, float(s), float(t));
    DrawFan(vertices.xy, texcoords.xy);
}

void Texture2D::DrawPartScaled(float x, float y, float u, float v, float du, float dv, float sx, float sy) {
    DrawPartScaledBy(1, 1, x, y, u, v, du, dv, sx, sy);
}

void Texture2D::DrawPartScaledBy(float s_scale, float t_scale, float x, float y, float u, float v, float du,
                                 float dv, float sx, float sy) {
    if (sx == 0 || sy == 0) return;
    Use();
    // Example: width_ 256, du 0.5 and sx 2 give a quad 256 units wide that shows half the texture
    // at double size.
    const Corners vertices = MakeCorners(x, y, float(width_) * du * sx, float(height_) * dv * sy);
    // u, v, du and dv are fractions of the texture; the scales turn them into the target's
    // coordinates: 1 for normalised textures, the size in texels for rectangle ones, so on a
    // 200-wide rectangle u 0.25 becomes s 50.
    const Corners texcoords = MakeCorners(u * s_scale, v * t_scale, du * s_scale, dv * t_scale);
    DrawFan(vertices.xy, texcoords.xy);
}

// ---- rectangle textures -------------------------------------------------------------------------

TextureRect::TextureRect() : Texture2D(GL_TEXTURE_RECTANGLE) {}

TextureRect::TextureRect(std::int32_t width, std::int32_t height, GLenum internal_format, bool mipmap)
    : TextureRect() {
    Create(nullptr, width, height, GL_RGB, internal_format, mipmap);
}

TextureRect::~TextureRect() = default;

bool TextureRect::IsClampMode(GLenum mode) {
    // Only the first three entries of TextureWrapTable pass; the setters below drop any other mode
    // silently, leaving the current one.
    return mode == TextureWrapTable[0] || mode == TextureWrapTable[1] || mode == TextureWrapTable[2];
}

// Both axes go through the filter, so a mode that is not accepted changes neither.
void TextureRect::SetWrap(GLenum mode) {
    SetWrapS(mode);
    SetWrapT(mode);
}

void TextureRect::SetWrapS(GLenum mode) {
    if (IsClampMode(mode)) Texture2D::SetWrapS(mode);
}

void TextureRect::SetWrapT(GLenum mode) {
    if (IsClampMode(mode)) Texture2D::SetWrapT(mode);
}

bool TextureRect::Create(const void* pixels, std::int32_t width, std::int32_t height, GLenum pixel_format,
                         GLenum internal_format, bool mipmap) {
    Clear();
    CreateName(mipmap ? 1 : 0);
    // Rows are read tightly packed, without padding to 4 bytes; the setting stays in effect for
    // later uploads on this context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A single level only: the mipmap flag reaches CreateName, but no further levels are built
    // here.
    glTexImage2D(GetTarget(), 0, TextureInternalFormat(internal_format, pixel_format), width, height, 0,
                 pixel_format, GL_UNSIGNED_BYTE, pixels);
    // The extents equal the size because rectangle textures are addressed in texels; the cached
    // quad then spans 0..width by 0..height in texture coordinates.
    FinishCreate(width, height, pixel_format, float(width), float(height));
    return true;
}

bool TextureRect::DrawVertices(const float* vertices) {
    // Coordinates in texels cover the whole texture, where the base class uses the unit square.
    const Corners texcoords = MakeCorners(0, 0, float(GetWidth()), float(GetHeight()));
    DrawFan(vertices, texcoords.xy);
    return true;
}

void TextureRect::DrawPartScaled(float x, float y, float u, float v, float du, float dv, float sx, float sy) {
    // Passing the size as the scale lets callers keep giving fractions of the texture, as with
    // normalised textures.
    DrawPartScaledBy(float(GetWidth()), float(GetHeight()), x, y, u, v, du, dv, sx, sy);
}

}  // namespace qel
