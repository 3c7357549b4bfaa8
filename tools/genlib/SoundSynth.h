#pragma once
// The sound generator's synthesiser: sounds described as timed events, rendered to PCM and
// encoded as Ogg Vorbis. Music is notes of instruments (a waveform with an attack, decay, sustain
// and release envelope), effects and system sounds are clicks and chimes, voices are short
// voiced syllables (a pulse train through vowel formants). Rendering is deterministic: noise comes
// from a fixed generator seeded per event.
//
// Description (times and lengths in seconds, pitches as note names "A4", "C#5", "Eb3" or in Hz):
//   rate HZ | channels 1|2 | quality Q | gain G | length SECONDS | loop yes|no
//   instrument NAME sine|square|triangle|saw|noise [attack S] [decay S] [sustain LEVEL]
//              [release S] [vibrato HZ DEPTH]
//   note TIME LENGTH PITCH INSTRUMENT [gain G] [pan P]
//   click TIME [gain G] [pan P] [length S]
//   chime TIME PITCH [gain G] [pan P] [length S]
//   syllable TIME LENGTH PITCH a|e|i|o|u [gain G] [pan P]
//   repeat COUNT STEP ... end      (the lines between, COUNT times, each STEP seconds later)
// Without a length the sound ends when its last event has died away. A looping sound needs a
// length: what sounds past the end is carried round to the start, so that the end joins the
// start without a step.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/genlib/Description.h"

namespace gen {

class SoundSynth {
public:
    bool Load(const Description& description, std::string& error);

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    float Quality() const { return quality_; }
    bool Loops() const { return loop_; }

    // Interleaved samples in -1..1.
    std::vector<float> Render() const;
    // The rendered sound as an Ogg Vorbis file; empty when the encoder refuses the format.
    std::vector<uint8_t> Encode() const;

private:
    enum class Wave { Sine, Square, Triangle, Saw, Noise };
    struct Instrument {
        std::string name;
        Wave wave = Wave::Sine;
        double attack = 0.01, decay = 0.1, sustain = 0.7, release = 0.2;
        double vibrato_rate = 0, vibrato_depth = 0;
    };
    enum class Kind { Note, Click, Chime, Syllable };
    struct Event {
        Kind kind = Kind::Note;
        double time = 0, length = 0, pitch = 0, gain = 1, pan = 0;
        int instrument = 0;
        char vowel = 'a';
        uint32_t seed = 1;
        double End(const std::vector<Instrument>& instruments) const;
    };

    bool ParseLine(WordReader& words, std::vector<Event>& into);
    bool ParseEvent(WordReader& words, std::vector<Event>& into);
    void RenderEvent(const Event& event, std::vector<double>& mono) const;

    int rate_ = 22050;
    int channels_ = 1;
    float quality_ = 0.4f;
    double gain_ = 1;
    double length_ = 0;
    bool loop_ = false;
    std::vector<Instrument> instruments_;
    std::vector<Event> events_;
};

// Parses a pitch word: a note name (A4 = 440 Hz, equal temperament) or a frequency; 0 when bad.
double ParsePitch(const std::string& word);

}  // namespace gen
