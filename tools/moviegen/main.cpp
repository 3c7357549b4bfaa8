// moviegen DESCRIPTION OUT.ogv: renders the frames of a text description (a title fading in,
// moving shapes; see tools/moviegen/MovieScript.h) and encodes them as Ogg Theora. When the
// description names a sound, its Ogg Vorbis track is written beside the movie with the same base
// name and ".ogg", where the movie player looks for it. Exit status 0 on success; otherwise a
// message on standard error and status 1 (2 for a wrong command line).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/genlib/Description.h"
#include "tools/genlib/SoundSynth.h"
#include "tools/genlib/ToolConsole.h"
#include "tools/moviegen/MovieScript.h"

int main(int argc, char** argv) {
    gen::StartToolConsole("moviegen");
    if (argc != 3) {
        std::fprintf(stderr, "usage: moviegen DESCRIPTION OUT.ogv\n");
        return 2;
    }
    const std::string output = argv[2];
    gen::Description description;
    moviegen::MovieScript movie;
    std::string error;
    if (!description.Load(argv[1], error) || !movie.Load(description, error)) return gen::Fail(error);
    gen::Bytes sound;
    if (!movie.SoundPath().empty()) {
        gen::Description sound_description;
        gen::SoundSynth synth;
        if (!sound_description.Load(movie.SoundPath(), error) || !synth.Load(sound_description, error)) {
            return gen::Fail(error);
        }
        sound = synth.Encode();
        if (sound.empty()) return gen::Fail("the encoder refused the sound's format");
    }
    gen::Bytes video = movie.Encode();
    if (video.empty()) return gen::Fail("the encoder refused the movie's settings");
    if (!gen::WriteHostFile(output, video)) return gen::Fail("cannot write " + output);
    if (!sound.empty()) {
        std::string track = std::filesystem::path(output).replace_extension(".ogg").string();
        if (track == output || !gen::WriteHostFile(track, sound)) return gen::Fail("cannot write " + track);
    }
    return 0;
}
