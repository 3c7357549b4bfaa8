#include "engine/gui/MovieFrameTextures.h"

#include <GL/glew.h>

#include "engine/core/LogFrontEnds.h"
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
    return texture.GetGLName() != 0 && texture_width <= OpenGLCaps.max_texture_size &&
           texture_height <= OpenGLCaps.max_texture_size;
}

}  // namespace

MovieFrameTextures::MovieFrameTextures(int32_t movie_width, int32_t movie_height)
    : width(movie_width), height(movie_height) {}

MovieFrameTextures::~MovieFrameTextures() = default;

void MovieFrameTextures::Fit(int canvas_width, int canvas_height) {
    scale = float(canvas_width) / float(width);
    if (float(canvas_height) < float(height) * scale) scale = float(canvas_height) / float(height);
    draw_width = float(width) * scale;
    draw_height = float(height) * scale;
    left = (float(canvas_width) - draw_width) * 0.5f;
    top = (float(canvas_height) - draw_height) * 0.5f;
    view_x = 0;
    view_y = 0;
}

unsigned MovieFrameTextures::GetRGBTarget() const { return rgb_texture != nullptr ? rgb_texture->GetTarget() : 0; }

bool MovieFrameTextures::Upload(const MovieFrame& frame) {
    bool made = true;
    if (frame.rgb != nullptr) made = UploadRGB(frame);
    else if (frame.planes != nullptr) made = UploadPlanes(frame);
    if (made) ++uploads;
    return made;
}

bool MovieFrameTextures::UploadRGB(const MovieFrame& frame) {
    if (rgb_texture == nullptr) {
        int32_t texture_width = width, texture_height = height;
        if (OpenGLCaps.texture_npot) {
            rgb_texture = std::make_unique<Texture2D>(width, height, GL_RGB, false);
        } else if (OpenGLCaps.texture_rectangle) {
            rgb_texture = std::make_unique<TextureRect>(width, height, GL_RGB, false);
        } else {
            texture_width = RoundUpPowerOfTwo(width);
            texture_height = RoundUpPowerOfTwo(height);
            rgb_texture = std::make_unique<Texture2D>(texture_width, texture_height, GL_RGB, false);
        }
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
    if (plane_textures[0] == nullptr) {
        for (int p = 0; p < 3; ++p) {
            const MoviePlane& plane = frame.planes[p].record;
            int32_t texture_width = plane.stride, texture_height = plane.height;
            if (!OpenGLCaps.texture_npot) {
                texture_width = RoundUpPowerOfTwo(texture_width);
                texture_height = RoundUpPowerOfTwo(texture_height);
            }
            plane_textures[p] = std::make_unique<Texture2D>(texture_width, texture_height, GL_LUMINANCE8, false);
            if (!IsMade(*plane_textures[p], texture_width, texture_height)) {
                LogError(u"创建影片贴图<%d x %d>失败！", texture_width, texture_height);
                for (auto& texture : plane_textures) texture.reset();
                return false;
            }
            plane_textures[p]->SetFilter(TextureFilterTable[1]);
            plane_textures[p]->SetWrap(TextureWrapTable[1]);
        }
        const Texture2D& luma = *plane_textures[0];
        view_x = float(frame.picture_x) / float(luma.GetWidth());
        view_y = float(frame.picture_y) / float(luma.GetHeight());
        view_w = float(width) / float(luma.GetWidth());
        view_h = float(height) / float(luma.GetHeight());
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

void MovieFrameTextures::Draw() {
    if (rgb_texture != nullptr) {
        rgb_texture->DrawPartScaled(left, top, view_x, view_y, view_w, view_h, scale, scale);
    } else if (plane_textures[0] != nullptr && HasShader()) {
        DrawPlanes();
    }
}

bool MovieFrameTextures::PrepareShader() { return false; }

void MovieFrameTextures::DrawPlanes() {}

}  // namespace qel
