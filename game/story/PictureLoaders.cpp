/*
 * Four loaders build an object straight from one of two archives. Each passes that archive's raw
 * pointer, which is null when the archive is absent.
 */
#include "game/story/PictureLoaders.h"

#include "game/story/GameData.h"

namespace avg {

std::unique_ptr<qel::Texture2D> LoadTexture2D(const char16_t* name, GLenum internal_format) {
    return std::make_unique<qel::Texture2D>(DataArchive.get(), name, internal_format, false);
}

std::unique_ptr<qel::Texture2D> LoadLocalTexture2D(const char16_t* name, GLenum internal_format) {
    return std::make_unique<qel::Texture2D>(LocalArchive.get(), name, internal_format, false);
}

std::unique_ptr<qel::KPT> LoadKPT(const char16_t* name) {
    return std::make_unique<qel::KPT>(DataArchive.get(), name, 0, true);
}

std::unique_ptr<qel::KPT> LoadLocalKPT(const char16_t* name) {
    return std::make_unique<qel::KPT>(LocalArchive.get(), name, 0, true);
}

}  // namespace avg
