// soundgen DESCRIPTION OUT.ogg: synthesises the sound of a text description (notes of
// instruments, clicks, chimes, voiced syllables; see tools/genlib/SoundSynth.h) and writes it as
// Ogg Vorbis. Exit status 0 on success; otherwise a message on standard error and status 1 (2 for
// a wrong command line).
#include <cstdio>
#include <string>

#include "tools/genlib/Description.h"
#include "tools/genlib/SoundSynth.h"
#include "tools/genlib/ToolConsole.h"

int main(int argc, char** argv) {
    gen::StartToolConsole("soundgen");
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen DESCRIPTION OUT.ogg\n");
        return 2;
    }
    gen::Description description;
    gen::SoundSynth synth;
    std::string error;
    if (!description.Load(argv[1], error) || !synth.Load(description, error)) return gen::Fail(error);
    std::vector<uint8_t> ogg = synth.Encode();
    if (ogg.empty()) return gen::Fail("the encoder refused the sound's format");
    if (!gen::WriteHostFile(argv[2], ogg)) return gen::Fail(std::string("cannot write ") + argv[2]);
    return 0;
}
