/*
 * Renders a described sound to PCM and encodes it as Ogg Vorbis. Load reads the lines, copies the
 * events of each repeat block at its step and then seeds each event. ParseLine handles settings
 * and instruments, and ParseEvent handles the timed events. Render sizes a mix buffer from length_
 * or from the latest event end, renders each event alone with RenderEvent, pans it and adds it in.
 * For a looping sound, samples past the end wrap to the start. A cut sound fades out, and the mix
 * is then scaled by gain_ and clamped. Encode passes the result to EncodeVorbis.
 */
#include "tools/genlib/SoundSynth.h"

#include <algorithm>
#include <cmath>

#include "tools/genlib/VorbisEncoder.h"

namespace gen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The upper bound for event times, lengths and repeat steps.
constexpr double kMaxSeconds = 600;
constexpr int kMaxRepeat = 10000;

// A fixed pseudo-random generator, so that noise is the same on every run.
struct Noise {
    uint32_t state;
    double Next() {
        // A linear congruential step; uint32_t arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23, minus 1, give -1 up to just under 1. For example, 0
        // maps to -1 and 2^24-1 maps to about 0.99999988.
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

// A two-pole band-pass filter (constant peak gain) at a centre frequency.
struct BandPass {
    // This band-pass form has a zero b1, so only b0 and b2 are kept. x1 and x2 are the past inputs
    // and y1 and y2 the past outputs.
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double frequency, double bandwidth, double rate) {
        double w = 2 * kPi * frequency / rate;
        double alpha = std::sin(w) * std::sinh(std::log(2.0) / 2 * bandwidth * w / std::sin(w));
        // Dividing every coefficient by a0 normalises it to 1, so Step needs no division.
        double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double Step(double x) {
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The wave number follows the Wave order: 1 square, 2 triangle, 3 saw, 4 noise, and anything else
// sine. Only the fractional phase is used, so the phase may grow without limit.
double WaveValue(int wave, double phase, Noise& noise) {
    double t = phase - std::floor(phase);
    switch (wave) {
        case 1: return t < 0.5 ? 0.6 : -0.6;
        // The triangle is 1 at t=0, -1 at t=0.5 and back to 1 at t=1.
        case 2: return 4 * std::abs(t - 0.5) - 1;
        case 3: return 0.7 * (2 * t - 1);
        case 4: return noise.Next() * 0.6;
        default: return std::sin(2 * kPi * t);
    }
}

// The formants (Hz) of the five vowels.
const double* Formants(char vowel) {
    static const double kTable[5][3] = {
        {800, 1150, 2900}, {400, 2000, 2600}, {300, 2300, 3000}, {450, 800, 2830}, {325, 700, 2530}};
    const char* order = "aeiou";
    const char* at = std::find(order, order + 5, vowel);
    // The row is the vowel's position in "aeiou"; for example, 'i' is row 2, giving 300, 2300 and
    // 3000 Hz. ParseEvent lets through only these five letters.
    return kTable[at - order];
}

}  // namespace

double ParsePitch(const std::string& word) {
    if (word.empty()) return 0;
    // Indexed by letter minus 'A', giving semitones above C.
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G above C
    char letter = word[0];
    if (letter >= 'A' && letter <= 'G') {
        int semitone = kSteps[letter - 'A'];
        size_t at = 1;
        if (at < word.size() && (word[at] == '#' || word[at] == 'b')) semitone += word[at++] == '#' ? 1 : -1;
        // Exactly one octave digit, 0 to 8, must end the word.
        if (at + 1 != word.size() || word[at] < '0' || word[at] > '8') return 0;
        int octave = word[at] - '0';
        // For example, C#5 gives semitone 1 and octave 5, so (5-4)*12+1-9 = 4, and 440·2^(4/12) ≈
        // 554.37 Hz. A4 gives 0, which is 440 Hz.
        int from_a4 = (octave - 4) * 12 + semitone - 9;
        return 440.0 * std::pow(2.0, from_a4 / 12.0);
    }
    char* end = nullptr;
    double hz = std::strtod(word.c_str(), &end);
    // Otherwise the whole word must be a number from 20 to 20000 Hz; trailing text gives 0.
    return *end == 0 && hz >= 20 && hz <= 20000 ? hz : 0;
}

double SoundSynth::Event::End(const std::vector<Instrument>& instruments) const {
    // A note sounds on through its instrument's release, so its end comes later than time plus
    // length.
    if (kind == Kind::Note) return time + length + instruments[static_cast<size_t>(instrument)].release;
    return time + length;
}

bool SoundSynth::Load(const Description& description, std::string& error) {
    const auto& lines = description.Lines();
    // The stack of open repeat blocks: where each starts, its count and step.
    struct Block {
        size_t first;
        int count;
        double step;
    };
    std::vector<Block> blocks;
    std::vector<Event> events;
    for (size_t i = 0; i < lines.size(); ++i) {
        WordReader words(description, lines[i]);
        const std::string& command = words.Command();
        if (command == "repeat") {
            int count = static_cast<int>(words.Int("count", 1, kMaxRepeat));
            double step = words.Number("step", 0, kMaxSeconds);
            words.End();
            if (!words.Ok()) return error = words.Error(), false;
            // first is the index of the block's first event, so the block's body is everything
            // appended after it.
            blocks.push_back({events.size(), count, step});
            continue;
        }
        if (command == "end") {
            words.End();
            if (blocks.empty()) words.Fail("no repeat to end");
            if (!words.Ok()) return error = words.Error(), false;
            Block block = blocks.back();
            blocks.pop_back();
            // The body is copied before events grows, because appending may move the vector's
            // storage.
            std::vector<Event> body(events.begin() + static_cast<std::ptrdiff_t>(block.first), events.end());
            // This caps body size times count at 100000 events, so that nested repeats cannot
            // multiply without bound.
            if (body.size() * static_cast<size_t>(block.count) > 100000) {
                error = description.Name() + ":" + std::to_string(lines[i].number) + ": end: too many events";
                return false;
            }
            // The original events serve as copy 0, and copies 1 to count-1 are added. For example,
            // "repeat 3 0.5" around a note at 1 s gives notes at 1, 1.5 and 2 s. An inner block's
            // copies become part of its outer block's body.
            for (int k = 1; k < block.count; ++k) {
                for (Event event : body) {
                    event.time += block.step * k;
                    events.push_back(event);
                }
            }
            continue;
        }
        if (!ParseLine(words, events)) return error = words.Error(), false;
    }
    if (!blocks.empty()) {
        error = description.Name() + ": a repeat has no end";
        return false;
    }
    if (loop_ && length_ <= 0) {
        error = description.Name() + ": a looping sound needs a length";
        return false;
    }
    // Seeds are given after expansion, so each copy of a repeated event gets its own noise, and
    // the same description always gets the same seeds.
    for (size_t i = 0; i < events.size(); ++i) events[i].seed = static_cast<uint32_t>(i * 2654435761u + 1);
    events_ = std::move(events);
    return true;
}

// Each setting line overwrites the last value. An instrument is added only if its line parsed, and
// notes find instruments at parse time, so an instrument must come above the notes that use it.
bool SoundSynth::ParseLine(WordReader& words, std::vector<Event>& into) {
    const std::string& command = words.Command();
    if (command == "rate") {
        rate_ = static_cast<int>(words.Int("rate", 8000, 96000));
    } else if (command == "channels") {
        channels_ = static_cast<int>(words.Int("channels", 1, 2));
    } else if (command == "quality") {
        quality_ = static_cast<float>(words.Number("quality", -0.1, 1));
    } else if (command == "gain") {
        gain_ = words.Number("gain", 0, 10);
    } else if (command == "length") {
        length_ = words.Number("length", 0.001, kMaxSeconds);
    } else if (command == "loop") {
        loop_ = words.Flag("loop");
    } else if (command == "instrument") {
        Instrument instrument;
        instrument.name = words.Word("name");
        std::string wave = words.Word("wave");
        const char* waves[] = {"sine", "square", "triangle", "saw", "noise"};
        auto found = std::find(std::begin(waves), std::end(waves), wave);
        if (found == std::end(waves)) words.Fail("unknown wave \"" + wave + "\"");
        instrument.wave = static_cast<Wave>(found - std::begin(waves));
        std::string key;
        while (words.NextKey(key)) {
            if (key == "attack") instrument.attack = words.Number("attack", 0, 10);
            else if (key == "decay") instrument.decay = words.Number("decay", 0, 10);
            else if (key == "sustain") instrument.sustain = words.Number("sustain", 0, 1);
            else if (key == "release") instrument.release = words.Number("release", 0, 10);
            else if (key == "vibrato") {
                instrument.vibrato_rate = words.Number("vibrato rate", 0, 50);
                instrument.vibrato_depth = words.Number("vibrato depth", 0, 0.1);
            } else words.Fail("unknown setting \"" + key + "\"");
        }
        if (words.Ok()) instruments_.push_back(instrument);
    } else {
        return ParseEvent(words, into);
    }
    words.End();
    return words.Ok();
}

// Every event starts with its time. The kind then decides the fixed words, and gain, pan and, for
// clicks and chimes, length are optional keys.
bool SoundSynth::ParseEvent(WordReader& words, std::vector<Event>& into) {
    const std::string& command = words.Command();
    Event event;
    event.time = words.Number("time", 0, kMaxSeconds);
    auto pitch = [&words]() {
        std::string word = words.Word("pitch");
        double hz = ParsePitch(word);
        // A missing word already failed the reader, so only a word that was read but not
        // understood is reported as a bad pitch.
        if (words.Ok() && hz <= 0) words.Fail("bad pitch \"" + word + "\"");
        return hz;
    };
    if (command == "note") {
        event.kind = Kind::Note;
        event.length = words.Number("length", 0.001, kMaxSeconds);
        event.pitch = pitch();
        std::string name = words.Word("instrument");
        auto found = std::find_if(instruments_.begin(), instruments_.end(),
                                  [&name](const Instrument& i) { return i.name == name; });
        if (words.Ok() && found == instruments_.end()) words.Fail("no instrument \"" + name + "\" above");
        // The index is used only when the line is accepted, and then the name was found.
        event.instrument = static_cast<int>(found - instruments_.begin());
    } else if (command == "click") {
        event.kind = Kind::Click;
        event.length = 0.03;
    } else if (command == "chime") {
        event.kind = Kind::Chime;
        event.pitch = pitch();
        event.length = 1.2;
    } else if (command == "syllable") {
        event.kind = Kind::Syllable;
        event.length = words.Number("length", 0.02, 5);
        event.pitch = pitch();
        std::string vowel = words.Word("vowel");
        if (words.Ok() && (vowel.size() != 1 || std::string("aeiou").find(vowel[0]) == std::string::npos)) {
            words.Fail("vowel must be a, e, i, o or u");
        }
        if (words.Ok()) event.vowel = vowel[0];
    } else {
        words.Fail("unknown command");
        return false;
    }
    std::string key;
    while (words.NextKey(key)) {
        if (key == "gain") event.gain = words.Number("gain", 0, 10);
        else if (key == "pan") event.pan = words.Number("pan", -1, 1);
        else if (key == "length" && (event.kind == Kind::Click || event.kind == Kind::Chime)) {
            event.length = words.Number("length", 0.005, 30);
        } else words.Fail("unknown setting \"" + key + "\"");
    }
    words.End();
    // The event is added only when the whole line parsed.
    if (words.Ok()) into.push_back(event);
    return words.Ok();
}

void SoundSynth::RenderEvent(const Event& event, std::vector<double>& out) const {
    const double rate = rate_;
    // The buffer covers the event from its start to its end. For example, a note of 0.5 s with a
    // 0.2 s release at 22050 Hz needs ceil(0.7 × 22050) = 15435 frames.
    const size_t frames = static_cast<size_t>(std::ceil(event.End(instruments_) * rate - event.time * rate));
    out.assign(frames, 0.0);
    Noise noise{event.seed};
    switch (event.kind) {
        case Kind::Note: {
            const Instrument& in = instruments_[static_cast<size_t>(event.instrument)];
            double phase = 0;
            double held_level = 0;
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / rate;
                double level;
                // While held, the level rises linearly over the attack, falls to sustain over the
                // decay and then holds. After the length, it falls linearly from the level last
                // held to 0 over the release.
                if (t < event.length) {
                    if (t < in.attack) level = t / in.attack;
                    else if (t < in.attack + in.decay) level = 1 - (1 - in.sustain) * (t - in.attack) / in.decay;
                    else level = in.sustain;
                    held_level = level;
                } else {
                    level = in.release > 0 ? held_level * std::max(0.0, 1 - (t - event.length) / in.release) : 0;
                }
                // Vibrato scales the frequency by up to ±depth. The phase accumulates the
                // frequency, so pitch changes do not break the waveform.
                double hz = event.pitch * (1 + in.vibrato_depth * std::sin(2 * kPi * in.vibrato_rate * t));
                out[i] = level * WaveValue(static_cast<int>(in.wave), phase, noise);
                phase += hz / rate;
            }
            break;
        }
        case Kind::Click: {
            double previous = 0;
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / rate;
                double n = noise.Next();
                // The difference of successive noise values keeps the click bright.
                double bright = n - previous;
                previous = n;
                // The time constant is a sixth of the length, so the click has fallen to e^-6,
                // about 0.25%, by its end.
                out[i] = std::exp(-t / (event.length / 6)) * (0.5 * bright + 0.4 * std::sin(2 * kPi * 1800 * t));
            }
            break;
        }
        case Kind::Chime: {
            static const double kRatios[4] = {1, 2.76, 5.4, 8.93};
            static const double kLevels[4] = {0.6, 0.3, 0.15, 0.08};
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / rate;
                double value = 0;
                for (int p = 0; p < 4; ++p) {
                    double hz = event.pitch * kRatios[p];
                    // Partials at or above half the rate are skipped, since they cannot be
                    // represented at that rate.
                    if (hz >= rate / 2) continue;
                    // The decay rates are 3, 5, 7 and 9 over the length, so higher partials die
                    // away sooner.
                    value += kLevels[p] * std::exp(-t * (3 + 2 * p) / event.length) * std::sin(2 * kPi * hz * t);
                }
                // A 2 ms attack keeps the strike from clicking.
                out[i] = value * std::min(1.0, t / 0.002);
            }
            break;
        }
        case Kind::Syllable: {
            const double* formants = Formants(event.vowel);
            BandPass filters[3] = {{formants[0], 0.3, rate}, {formants[1], 0.25, rate}, {formants[2], 0.2, rate}};
            const double gains[3] = {1.0, 0.6, 0.3};
            double phase = 0;
            for (size_t i = 0; i < frames; ++i) {
                double t = static_cast<double>(i) / rate;
                double progress = t / event.length;
                // The voice falls a little over the syllable, as speech does.
                double hz = event.pitch * (1.05 - 0.1 * progress);
                // The pulse is 1 for a tenth of each period and -0.11 for the rest, so its mean is
                // 0.1 - 0.099 = 0.001, close to zero.
                double pulse = phase - std::floor(phase) < 0.1 ? 1.0 : -0.11;
                phase += hz / rate;
                double source = pulse + 0.05 * noise.Next();
                double value = 0;
                for (int f = 0; f < 3; ++f) value += gains[f] * filters[f].Step(source);
                // The envelope rises over the first 20 ms and falls over the last 60 ms; past the
                // length it goes negative and is clamped to 0 below.
                double envelope = std::min({1.0, t / 0.02, (event.length - t) / 0.06});
                out[i] = std::max(envelope, 0.0) * value * 1.5;
            }
            break;
        }
    }
}

std::vector<float> SoundSynth::Render() const {
    double end = length_;
    if (end <= 0) {
        for (const Event& event : events_) end = std::max(end, event.End(instruments_));
    }
    // At least one frame is always produced, even when there are no events.
    const size_t frames = std::max<size_t>(1, static_cast<size_t>(std::llround(end * rate_)));
    std::vector<double> mix(frames * static_cast<size_t>(channels_), 0.0);
    std::vector<double> one;
    for (const Event& event : events_) {
        RenderEvent(event, one);
        // Constant-power panning. Pan 0 gives an angle of π/4, so both sides are √½·√2 = 1 and the
        // level is unchanged. Pan -1 gives √2 on the left and 0 on the right.
        double angle = (event.pan + 1) * kPi / 4;
        double sides[2] = {std::cos(angle) * std::sqrt(2.0), std::sin(angle) * std::sqrt(2.0)};
        size_t start = static_cast<size_t>(std::llround(event.time * rate_));
        for (size_t i = 0; i < one.size(); ++i) {
            size_t at = start + i;
            // A non-looping sound drops whatever falls past the end. A looping one wraps it; for
            // example, with 44100 frames, frame 44200 lands on frame 100.
            if (at >= frames) {
                if (!loop_) break;
                at %= frames;
            }
            for (int c = 0; c < channels_; ++c) {
                mix[at * channels_ + c] += one[i] * event.gain * (channels_ == 2 ? sides[c] : 1.0);
            }
        }
    }
    if (!loop_ && length_ > 0) {
        // A sound cut at its length fades over its last 5 ms instead of stopping with a click.
        size_t fade = std::min(frames, static_cast<size_t>(rate_ / 200));
        for (size_t i = 0; i < fade; ++i) {
            for (int c = 0; c < channels_; ++c) {
                mix[(frames - 1 - i) * channels_ + c] *= static_cast<double>(i) / static_cast<double>(fade);
            }
        }
    }
    std::vector<float> samples(mix.size());
    // gain_ scales the whole mix before clamping, so overlapping events can still reach the
    // limits.
    for (size_t i = 0; i < mix.size(); ++i) samples[i] = static_cast<float>(std::clamp(mix[i] * gain_, -1.0, 1.0));
    return samples;
}

std::vector<uint8_t> SoundSynth::Encode() const {
    std::vector<float> samples = Render();
    // The frame count is the number of samples per channel, since the samples are interleaved.
    return EncodeVorbis(samples.data(), samples.size() / static_cast<size_t>(channels_), channels_, rate_, quality_);
}

}  // namespace gen
