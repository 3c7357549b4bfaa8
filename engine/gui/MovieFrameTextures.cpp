/*
 * Puts decoded movie frames into OpenGL textures and draws them scaled into the canvas. Fit fixes
 * the placement. Upload sends each frame either to one RGB texture or to three luminance plane
 * textures; the first upload of a kind makes the textures, the texture-coordinate rectangle of the
 * picture (view_x, view_y, view_w, view_h) and, where supported, pixel buffers. Draw combines that
 * rectangle with the placement: it uses the RGB texture when one exists, and otherwise the planes
 * through the fragment program, which PrepareShader must have compiled beforehand.
 */
#include "engine/gui/MovieFrameTextures.h"

#include <GL/glew.h>

#include "engine/core/LogFrontEnds.h"
#include "engine/graphics/GLSL.h"
#include "engine/graphics/OpenGLCaps.h"
#include "engine/graphics/PBO.h"
#include "engine/graphics/RenderState.h"
#include "engine/graphics/Texture2D.h"
#include "engine/graphics/TextureSize.h"
#include "engine/gui/MovieDecode.h"

namespace qel {

namespace {

// A texture that the driver could not make shows as no name, or is larger than it takes.
bool IsMade(const Texture2D& texture, int32_t texture_width, int32_t texture_height) {
    // Returns false both for a texture the driver gave no name and for one whose requested size
    // exceeds the driver's maximum, so callers treat either case as a texture that could not be
    // made.
    return texture.GetGLName() != 0 && texture_width <= OpenGLCaps.max_texture_size &&
           texture_height <= OpenGLCaps.max_texture_size;
}

}  // namespace

// Studio-range Y'CbCr to RGB by BT.601; a texel whose Cb and Cr are both exactly 0 is black.
const char MovieFrameTextures::kFragmentProgram[] =
    "uniform sampler2D tex_y;\n"
    "uniform sampler2D tex_u;\n"
    "uniform sampler2D tex_v;\n"
    "void main()\n"
    "{\n"
    "\tfloat y = texture2D( tex_y, gl_TexCoord[0].xy ).r;\n"
    "\tfloat u = texture2D( tex_u, gl_TexCoord[1].xy ).r;\n"
    "\tfloat v = texture2D( tex_v, gl_TexCoord[2].xy ).r;\n"
    "\tif(u == 0.0 && v == 0.0)\n"
    "\t\ty = 0.0;\n"
    "\ty=1.1643*(y-0.0625);\n"
    "\tu=u-0.5;\n"
    "\tv=v-0.5;\n"
    "\tgl_FragColor=vec4(\ty+1.5958*v,\n"
    "\t\t\t\t\t\ty-0.39173*u-0.81290*v,\n"
    "\t\t\t\t\t\ty+2.017*u,\n"
    "\t\t\t\t\t\t1.0);\n"
    "}\n";

MovieFrameTextures::MovieFrameTextures(int32_t movie_width, int32_t movie_height)
    : width(movie_width), height(movie_height) {}

MovieFrameTextures::~MovieFrameTextures() = default;

void MovieFrameTextures::Fit(int canvas_width, int canvas_height) {
    // Fits by width first and switches to fitting by height when the scaled height would overflow.
    // Example: a 640 x 480 movie on an 800 x 400 canvas gives 1.25, then 600 > 400, so the scale
    // becomes 400 / 480 = 0.833; the picture is 533.3 x 400 at left 133.3, top 0.
    scale = float(canvas_width) / float(width);
    if (float(canvas_height) < float(height) * scale) scale = float(canvas_height) / float(height);
    draw_width = float(width) * scale;
    draw_height = float(height) * scale;
    left = (float(canvas_width) - draw_width) * 0.5f;
    top = (float(canvas_height) - draw_height) * 0.5f;
    view_x = 0;
    view_y = 0;
}

// Gives 0 until an RGB texture exists; after that it gives the target the texture reports, which
// tells a rectangle texture from a two-dimensional one.
unsigned MovieFrameTextures::GetRGBTarget() const { return rgb_texture != nullptr ? rgb_texture->GetTarget() : 0; }

bool MovieFrameTextures::Upload(const MovieFrame& frame) {
    bool made = true;
    // The RGB pointer wins when both are set. A frame with neither pointer uploads nothing, but it
    // still counts as made and raises the count.
    if (frame.rgb != nullptr) made = UploadRGB(frame);
    else if (frame.planes != nullptr) made = UploadPlanes(frame);
    if (made) ++uploads;
    return made;
}

bool MovieFrameTextures::UploadRGB(const MovieFrame& frame) {
    if (rgb_texture == nullptr) {
        int32_t texture_width = width, texture_height = height;
        // Texture kinds in order of preference: a 2D texture of any size, then a rectangle
        // texture, then a 2D texture with each side rounded up to a power of two. For example 640
        // x 480 becomes 1024 x 512, and the picture then covers view_w 0.625 and view_h 0.9375 of
        // it.
        if (OpenGLCaps.texture_npot) {
            rgb_texture = std::make_unique<Texture2D>(width, height, GL_RGB, false);
        } else if (OpenGLCaps.texture_rectangle) {
            rgb_texture = std::make_unique<TextureRect>(width, height, GL_RGB, false);
        } else {
            texture_width = RoundUpPowerOfTwo(width);
            texture_height = RoundUpPowerOfTwo(height);
            rgb_texture = std::make_unique<Texture2D>(texture_width, texture_height, GL_RGB, false);
        }
        // A failed texture is dropped, so the next Upload tries to make it again.
        if (!IsMade(*rgb_texture, texture_width, texture_height)) {
            LogError(u"创建影片贴图<%d x %d>失败！", texture_width, texture_height);
            rgb_texture.reset();
            return false;
        }
        rgb_texture->SetFilter(TextureFilterTable[1]);
        view_x = 0;
        view_y = 0;
        view_w = float(width) / float(texture_width);
        view_h = float(height) / float(texture_height);
        // The buffer is filled with this first frame before the copy below, so the first frame
        // shows at once. From then on, each call copies the buffer's previous contents into the
        // texture and only then refills the buffer with the new frame.
        if (OpenGLCaps.pbo) {
            rgb_pbo = std::make_unique<PBO>();
            rgb_pbo->Upload(frame.rgb, frame.rgb_size);
        }
    }
    // Rows are width x 3 bytes with no padding: the uploads rely on the unpack alignment of 1 that
    // ResetRenderState sets (at 4, OpenGL would read past the end of a row of 966 bytes).
    if (rgb_pbo != nullptr) {
        rgb_texture->SubImageFromPBO(rgb_pbo.get(), 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE);
        rgb_pbo->Upload(frame.rgb, frame.rgb_size);
    } else {
        rgb_texture->SubImage(frame.rgb, 0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE);
    }
    return true;
}

bool MovieFrameTextures::UploadPlanes(const MovieFrame& frame) {
    // Made once, from the first frame's plane records. Later uploads reuse these textures and
    // write stride x height texels, so every later frame must keep the first frame's strides and
    // heights.
    if (plane_textures[0] == nullptr) {
        for (int p = 0; p < 3; ++p) {
            const MoviePlane& plane = frame.planes[p].record;
            // Each texture spans the whole stored plane, padding columns included (stride, not
            // picture width); the view rectangle set below cuts the picture out of it.
            int32_t texture_width = plane.stride, texture_height = plane.height;
            if (!OpenGLCaps.texture_npot) {
                texture_width = RoundUpPowerOfTwo(texture_width);
                texture_height = RoundUpPowerOfTwo(texture_height);
            }
            plane_textures[p] = std::make_unique<Texture2D>(texture_width, texture_height, GL_LUMINANCE8, false);
            if (!IsMade(*plane_textures[p], texture_width, texture_height)) {
                LogError(u"创建影片贴图<%d x %d>失败！", texture_width, texture_height);
                // Any failure drops all three textures, so a set plane_textures[0] means all three
                // exist, which Draw and the next Upload rely on.
                for (auto& texture : plane_textures) texture.reset();
                return false;
            }
            plane_textures[p]->SetFilter(TextureFilterTable[1]);
            plane_textures[p]->SetWrap(TextureWrapTable[1]);
        }
        const Texture2D& luma = *plane_textures[0];
        // The view rectangle is in the luma texture's normalised coordinates. DrawPlanes gives the
        // same coordinates to all three units, so each chroma texture is sampled at the same
        // fraction of its own size. Example: picture_x 8 in a 1024-wide luma texture gives view_x
        // 0.0078.
        view_x = float(frame.picture_x) / float(luma.GetWidth());
        view_y = float(frame.picture_y) / float(luma.GetHeight());
        view_w = float(width) / float(luma.GetWidth());
        view_h = float(height) / float(luma.GetHeight());
        // Same pattern as the RGB path: each buffer is filled with the first frame, later calls
        // copy before they refill, and the picture runs one frame behind.
        if (OpenGLCaps.pbo) {
            for (int p = 0; p < 3; ++p) {
                plane_pbos[p] = std::make_unique<PBO>();
                plane_pbos[p]->Upload(frame.planes[p].bytes.get(), frame.planes[p].size);
            }
        }
    }
    // Plane rows are stride bytes, any number: the uploads rely on the unpack alignment of 1 that
    // ResetRenderState sets.
    for (int p = 0; p < 3; ++p) {
        const MovieFramePlane& plane = frame.planes[p];
        if (plane_pbos[p] != nullptr) {
            plane_textures[p]->SubImageFromPBO(plane_pbos[p].get(), 0, 0, plane.record.stride, plane.record.height,
                                               GL_LUMINANCE, GL_UNSIGNED_BYTE);
            plane_pbos[p]->Upload(plane.bytes.get(), plane.size);
        } else {
            plane_textures[p]->SubImage(plane.bytes.get(), 0, 0, plane.record.stride, plane.record.height, GL_LUMINANCE,
                                        GL_UNSIGNED_BYTE);
        }
    }
    return true;
}

// The RGB texture takes precedence. The planes are drawn only when a program compiled; otherwise
// nothing is drawn.
void MovieFrameTextures::Draw() {
    if (rgb_texture != nullptr) {
        rgb_texture->DrawPartScaled(left, top, view_x, view_y, view_w, view_h, scale, scale);
    } else if (plane_textures[0] != nullptr && HasShader()) {
        DrawPlanes();
    }
}

// Three units are needed because the program samples the three planes at once.
bool MovieFrameTextures::CanUseShader() { return OpenGLCaps.texture_units >= 3 && OpenGLCaps.glsl; }

bool MovieFrameTextures::PrepareShader(const char* source) {
    if (!CanUseShader()) return false;
    shader = std::make_unique<GLSL>();
    // A failed compile leaves no shader, so HasShader turns false and Draw skips the planes.
    if (!shader->CompileFragment(source)) shader.reset();
    return shader != nullptr;
}

void MovieFrameTextures::DrawPlanes() {
    // Unbinds everything before and after, so the plane textures are bound only while this quad is
    // drawn.
    UnbindAllTextures();
    BindTextureUnit(2, plane_textures[2].get());
    BindTextureUnit(1, plane_textures[1].get());
    BindTextureUnit(0, plane_textures[0].get());
    shader->Use();
    // The sampler uniforms name the units the planes were bound to just above: Y' to 0, Cb to 1,
    // Cr to 2.
    shader->SetUniform1i("tex_y", 0);
    shader->SetUniform1i("tex_u", 1);
    shader->SetUniform1i("tex_v", 2);
    const float s0 = view_x, t0 = view_y, s1 = view_x + view_w, t1 = view_y + view_h;
    // Each corner holds texture s, t followed by screen x, y: the view rectangle is mapped onto
    // the fitted picture rectangle placed at left, top.
    const float corners[4][4] = {
        {s0, t0, left, top},
        {s1, t0, left + draw_width, top},
        {s1, t1, left + draw_width, top + draw_height},
        {s0, t1, left, top + draw_height},
    };
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) glMultiTexCoord2f(unit, corner[0], corner[1]);
        glVertex2f(corner[2], corner[3]);
    }
    glEnd();
    shader->End();
    UnbindAllTextures();
}

}  // namespace qel
