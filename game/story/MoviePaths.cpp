/*
 * Builds a movie's video path from a quality folder and its sound-track path, treating a null name
 * as empty.
 */
#include "game/story/MoviePaths.h"

#include "game/story/Config.h"

namespace avg {
namespace {

// With a null name the paths still have their shape, e.g. "BGM\\.ogg".
const char16_t* OrEmpty(const char16_t* text) { return text != nullptr ? text : u""; }

const char16_t* MovieFolder(int quality) {
    switch (quality) {
        case 1: return u"1mb\\";
        case 2: return u"2mb\\";
        case 3: return u"4mb\\";
        default: return u"";
    }
}

}  // namespace

qel::String MovieVideoPath(const char16_t* name, int quality) {
    qel::String path(u"Movie\\");
    path += MovieFolder(quality);
    path += OrEmpty(name);
    path += u".ogv";
    return path;
}

qel::String MovieVideoPath(const char16_t* name) {
    // Reads the setting on every call, so a change applies to the next movie.
    return MovieVideoPath(name, ConfigGlobals.graphics.movie_quality);
}

qel::String MovieSoundPath(const char16_t* name) {
    qel::String path(u"BGM\\");
    path += OrEmpty(name);
    path += u".ogg";
    return path;
}

}  // namespace avg
