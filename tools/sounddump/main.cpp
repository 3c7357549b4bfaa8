// sounddump FILE OUT.wav [--stream]: decodes a sound file through the engine's decoder plug-ins
// (the Plug-Ins folder beside the tool) and writes what they give as a PCM WAV of the decoded
// format and rate. FILE is a .ogg or .wav file, or ARCHIVE:ENTRY for a file inside an archive (or
// a folder in an archive's place). Without --stream the whole-file path decodes it (as sound
// buffers do); with --stream it is opened and read in the streaming player's chunks until the
// decoder gives nothing more. Exits non-zero, with a message on standard error, for a missing,
// damaged or unsupported file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/KAR.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

namespace {

struct Sound {
    int32_t format = 0;
    int32_t frequency = 0;
    std::vector<uint8_t> pcm;
};

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

std::vector<uint8_t> MakeWave(const Sound& sound) {
    uint32_t channels = sound.format == qel::AL_FORMAT_STEREO8 || sound.format == qel::AL_FORMAT_STEREO16 ? 2 : 1;
    uint32_t frame = static_cast<uint32_t>(qel::GetAudioFrameSize(sound.format));
    uint32_t bits = frame / channels * 8;
    uint32_t size = static_cast<uint32_t>(sound.pcm.size());
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutU32(out, 36 + size + (size & 1));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, channels);
    PutU32(out, static_cast<uint32_t>(sound.frequency));
    PutU32(out, static_cast<uint32_t>(sound.frequency) * frame);
    PutU16(out, frame);
    PutU16(out, bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, size);
    out.insert(out.end(), sound.pcm.begin(), sound.pcm.end());
    if (size & 1) out.push_back(0);
    return out;
}

// The bytes of the sound file, held once, as the file or the archive gave them.
struct Input {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
};

// The file's bytes: a plain file, else ARCHIVE:ENTRY. The name whose extension tells the type.
// False also for a file past what the decoders take (their sizes are 32-bit).
bool ReadInput(const std::string& argument, Input* input, std::u16string* name) {
    std::u16string path = qel::platform::DecodeUtf8(argument);
    qel::platform::FileStatus status;
    if (qel::platform::GetFileStatus(path, &status) && !status.is_folder) {
        std::size_t size = 0;
        if (qel::platform::ReadWholeFile(path, &input->bytes, &size) != qel::platform::ReadFileResult::Read ||
            size > INT32_MAX) {
            return false;
        }
        input->size = static_cast<int32_t>(size);
        *name = path;
        return true;
    }
    std::size_t colon = path.rfind(u':');
    if (colon == std::u16string::npos || colon == 0 || colon + 1 == path.size()) return false;
    std::unique_ptr<qel::KAR> archive = qel::OpenKAR(path.substr(0, colon).c_str());
    if (archive == nullptr) return false;
    *name = path.substr(colon + 1);
    return archive->LoadFile(name->c_str(), input->bytes, input->size) && input->size >= 0;
}

bool DecodeWhole(const qel::AudioPlugInInterface* decoder, const Input& file, Sound* sound) {
    void* pcm = nullptr;
    int32_t pcm_size = 0;
    uint8_t loop = 0;
    decoder->Load(file.bytes.get(), file.size, &sound->format, &pcm, &pcm_size, &sound->frequency, &loop);
    if (pcm == nullptr) return false;
    if (pcm_size > 0) sound->pcm.assign(static_cast<uint8_t*>(pcm), static_cast<uint8_t*>(pcm) + pcm_size);
    decoder->Clear(sound->format, pcm, pcm_size, sound->frequency);
    return pcm_size > 0;
}

bool DecodeStreamed(const qel::AudioPlugInInterface* decoder, const Input& file, Sound* sound) {
    double length = 0.0;
    void* handle = decoder->Open(file.bytes.get(), file.size, &sound->format, &sound->frequency, &length);
    if (handle == nullptr) return false;
    // The player's chunk: a tenth of a second in whole frames.
    int64_t frame = qel::GetAudioFrameSize(sound->format);
    int64_t chunk = frame > 0 && sound->frequency > 0 ? (int64_t{sound->frequency} * frame + 9) / 10 : 0;
    if (frame > 0) chunk = (chunk + frame - 1) / frame * frame;
    if (chunk <= 0 || chunk > (1 << 24)) {
        decoder->Close(handle);
        return false;
    }
    std::vector<uint8_t> buffer(static_cast<std::size_t>(chunk));
    for (int32_t got; (got = decoder->Read(handle, buffer.data(), static_cast<int32_t>(chunk))) > 0;) {
        if (got > chunk) got = static_cast<int32_t>(chunk);
        sound->pcm.insert(sound->pcm.end(), buffer.begin(), buffer.begin() + got);
    }
    decoder->Close(handle);
    return !sound->pcm.empty();
}

int Fail(const char* message, const char* argument) {
    std::fprintf(stderr, "sounddump: %s: %s\n", argument, message);
    qel::UnloadAllPlugIns();
    qel::FreeSystemStrings();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool stream = argc == 4 && std::strcmp(argv[3], "--stream") == 0;
    if (argc != 3 && !stream) {
        std::fprintf(stderr, "usage: sounddump FILE OUT.wav [--stream]\n");
        return 2;
    }
    std::u16string program = qel::GetProgramFileName();
    std::u16string plug_ins = program.substr(0, program.find_last_of(u"\\/") + 1) + u"Plug-Ins";
    qel::SetSystemString(qel::PlugInsFolder, plug_ins.c_str());

    Input file;
    std::u16string name;
    if (!ReadInput(argv[1], &file, &name)) return Fail("cannot be read", argv[1]);
    int32_t type = qel::ResolveAudioFileType(qel::AudioFileByName, name.c_str());
    if (type == qel::AudioFileByName) return Fail("is neither .ogg nor .wav", argv[1]);
    const qel::AudioPlugInInterface* decoder = qel::GetAudioPlugIn(qel::GetAudioDecoderName(type));
    if (decoder == nullptr) return Fail("no decoder plug-in for this type", argv[1]);
    Sound sound;
    if (!(stream ? DecodeStreamed(decoder, file, &sound) : DecodeWhole(decoder, file, &sound)) ||
        qel::GetAudioFrameSize(sound.format) == 0 || sound.frequency <= 0) {
        return Fail("is damaged or not a sound the decoder supports", argv[1]);
    }
    std::vector<uint8_t> wave = MakeWave(sound);
    std::FILE* out = std::fopen(argv[2], "wb");
    bool written = out != nullptr && std::fwrite(wave.data(), 1, wave.size(), out) == wave.size();
    if (out != nullptr && std::fclose(out) != 0) written = false;
    if (!written) return Fail("cannot be written", argv[2]);
    qel::UnloadAllPlugIns();
    qel::FreeSystemStrings();
    return 0;
}
