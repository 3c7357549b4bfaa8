#include "game/story/PictureLoaders.h"

#include "game/story/GameData.h"

namespace avg {
namespace {

std::unique_ptr<qel::Texture2D> LoadTextureFrom(qel::KAR* archive, const char16_t* name, GLenum internal_format) {
    auto texture = std::make_unique<qel::Texture2D>();
    if (archive != nullptr && name != nullptr) texture->LoadFromKAR(archive, name, internal_format, false);
    return texture;
}

std::unique_ptr<qel::KPT> LoadKPTFrom(qel::KAR* archive, const char16_t* name) {
    return std::make_unique<qel::KPT>(archive, name, 0, true);
}

}  // namespace

std::unique_ptr<qel::Texture2D> LoadTexture2D(const char16_t* name, GLenum internal_format) {
    return LoadTextureFrom(DataArchive.get(), name, internal_format);
}

std::unique_ptr<qel::Texture2D> LoadLocalTexture2D(const char16_t* name, GLenum internal_format) {
    return LoadTextureFrom(LocalArchive.get(), name, internal_format);
}

std::unique_ptr<qel::KPT> LoadKPT(const char16_t* name) {
    return LoadKPTFrom(DataArchive.get(), name);
}

std::unique_ptr<qel::KPT> LoadLocalKPT(const char16_t* name) {
    return LoadKPTFrom(LocalArchive.get(), name);
}

}  // namespace avg
