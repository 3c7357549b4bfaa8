#pragma once
// Single pictures read from the game's archives: textures (TEX pictures) and layered pictures,
// from the data archive or the local archive. The caller owns the result. A missing file (or a
// missing archive) gives an empty object, which draws nothing. Main thread only: loading makes
// textures.
#include <GL/glew.h>

#include <memory>

#include "engine/graphics/KPT.h"
#include "engine/graphics/Texture2D.h"

namespace avg {

// A texture with that internal format (0: chosen by the colour type), without mipmaps.
std::unique_ptr<qel::Texture2D> LoadTexture2D(const char16_t* name, GLenum internal_format);
std::unique_ptr<qel::Texture2D> LoadLocalTexture2D(const char16_t* name, GLenum internal_format);

// A layered picture with the internal format chosen by its colour type, with mipmaps.
std::unique_ptr<qel::KPT> LoadKPT(const char16_t* name);
std::unique_ptr<qel::KPT> LoadLocalKPT(const char16_t* name);

}  // namespace avg
