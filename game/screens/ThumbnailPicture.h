#pragma once
// The thumbnail of a saved game as the save and load screens read it: a picture no larger than the
// thumbnails the game writes (kThumbnailWidth wide, and no taller than wide on any canvas the game
// opens), so that a damaged or planted "<name>.kpt" cannot make the screens unpack more.
#include "engine/graphics/KPT.h"
#include "game/story/SaveGame.h"

namespace avg {

class ThumbnailPicture : public qel::KPT {
public:
    // Bytes of the largest thumbnail, at four bytes a pixel.
    static constexpr std::int64_t kMaxBytes = std::int64_t{kThumbnailWidth} * kThumbnailWidth * 4;

    ThumbnailPicture() { SetSizeLimit(kThumbnailWidth, kMaxBytes); }
};

}  // namespace avg
