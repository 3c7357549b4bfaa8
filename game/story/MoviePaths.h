#pragma once
// The archive paths of a movie and its sound track, shared by the story's movies and the movie
// list. Names stay archive lookups: the archive layer keeps them inside the archive.
#include "engine/core/String.h"

namespace avg {

// "Movie\" + the folder of the MovieQuality setting (1 "1mb\", 2 "2mb\", 3 "4mb\", none for any
// other value) + name + ".ogv".
qel::String MovieVideoPath(const char16_t* name);
// The same path for a given quality.
qel::String MovieVideoPath(const char16_t* name, int quality);
// "BGM\" + name + ".ogg".
qel::String MovieSoundPath(const char16_t* name);

}  // namespace avg
