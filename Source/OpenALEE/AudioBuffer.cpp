#include "Source/OpenALEE/AudioBuffer.h"

#include <memory>
#include <vector>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

// A sound held whole is at most a minute long at its own rate and channels.
constexpr int64_t kMaxWholeSeconds = 60;
// The first block of a whole sound; it doubles as the sound goes on.
constexpr int64_t kFirstBlock = 65536;

// The decoded bytes of the valid buffers.
int64_t whole_sound_bytes = 0;

bool IsKnownType(int32_t type) { return type == AudioFileWave || type == AudioFileVorbisOGG; }

// The rest of the decoder's stream into pcm, in a block that grows with what really decodes up to
// bound bytes (whole frames); false when it gives nothing, or a frame more past the bound.
bool ReadWhole(const AudioPlugInInterface& decoder, void* handle, int64_t frame, int64_t bound,
               std::vector<uint8_t>& pcm) {
    int64_t used = 0;
    for (;;) {
        if (used == bound) {
            uint8_t probe[4];
            if (decoder.Read(handle, probe, static_cast<int32_t>(frame)) > 0) return false;
            break;
        }
        if (used == static_cast<int64_t>(pcm.size())) {
            const int64_t larger = pcm.empty() ? kFirstBlock : 2 * static_cast<int64_t>(pcm.size());
            pcm.resize(static_cast<std::size_t>(larger < bound ? larger : bound));
        }
        const int64_t room = static_cast<int64_t>(pcm.size()) - used;
        const int32_t got = decoder.Read(handle, pcm.data() + used, static_cast<int32_t>(room));
        if (got <= 0) break;
        used += got < room ? got : room;
    }
    pcm.resize(static_cast<std::size_t>(used));
    return used > 0;
}

}  // namespace

int64_t GetWholeSoundBytes() { return whole_sound_bytes; }

double FillAudioBuffer(ALuint buffer, int32_t type, const void* data, int32_t size, int32_t* decoded_size,
                       int64_t max_size) {
    *decoded_size = 0;
    if (AL.alBufferData == nullptr || max_size <= 0) return 0.0;
    const AudioPlugInInterface* decoder = GetAudioPlugIn(GetAudioDecoderName(type));
    if (decoder == nullptr || decoder->Open == nullptr || decoder->Read == nullptr || decoder->Close == nullptr) {
        return 0.0;
    }
    // A decoder that fails may leave its outputs alone: they start out empty.
    int32_t format = 0;
    int32_t frequency = 0;
    double claimed = 0.0;
    void* handle = decoder->Open(data, size, &format, &frequency, &claimed);
    // The decoder has logged why, when it says (GetAudioPlugIn).
    if (handle == nullptr) return 0.0;
    // The length the file claims is not believed: what is held is what really decodes.
    const int64_t frame = GetAudioFrameSize(format);
    std::vector<uint8_t> pcm;
    bool whole = false;
    if (frame > 0 && frequency > 0) {
        int64_t bound = kMaxWholeSeconds * frequency * frame;
        if (bound > max_size) bound = max_size;
        if (bound > INT32_MAX) bound = INT32_MAX;
        whole = ReadWhole(*decoder, handle, frame, bound - bound % frame, pcm);
    }
    decoder->Close(handle);
    if (!whole) return 0.0;
    const auto pcm_size = static_cast<int32_t>(pcm.size());
    {
        OpenALScope scope;
        AL.alBufferData(buffer, format, pcm.data(), pcm_size, frequency);
        if (QEL_CHECK_AL_ERROR() != nullptr) return 0.0;
    }
    *decoded_size = pcm_size;
    return GetAudioTime(pcm_size, format, frequency);
}

AudioBuffer::AudioBuffer(const char16_t* file_name, int32_t type) {
    if (file_name != nullptr) LoadFromFile(file_name, type);
}

AudioBuffer::~AudioBuffer() { Clear(); }

void AudioBuffer::Clear() {
    if (valid == 0) return;
    // Once OpenAL has closed, the AL buffer went with its device.
    if (AL.alDeleteBuffers != nullptr) {
        OpenALScope scope;
        AL.alDeleteBuffers(1, &index);
    }
    whole_sound_bytes -= size;
    valid = 0;
    length = 0.0;
    size = 0;
}

bool AudioBuffer::LoadFromMemory(const void* data, int32_t byte_count, int32_t type) {
    if (AL.alGenBuffers == nullptr || AL.alDeleteBuffers == nullptr) return false;
    Clear();
    ALuint buffer = 0;
    {
        OpenALScope scope;
        AL.alGenBuffers(1, &buffer);
        if (QEL_CHECK_AL_ERROR() != nullptr) return false;
    }
    if (!IsKnownType(type)) {
        LogError(u"未知的音频文件类型！AudioFileType:%d", type);
        OpenALScope scope;
        AL.alDeleteBuffers(1, &buffer);
        return false;
    }
    int32_t decoded = 0;
    double seconds = data != nullptr && byte_count > 0
                         ? FillAudioBuffer(buffer, type, data, byte_count, &decoded, kWholeSoundBudget - whole_sound_bytes)
                         : 0.0;
    if (seconds <= 0.0) {
        OpenALScope scope;
        AL.alDeleteBuffers(1, &buffer);
        return false;
    }
    index = buffer;
    length = seconds;
    size = decoded;
    valid = 1;
    whole_sound_bytes += size;
    return true;
}

bool AudioBuffer::LoadFromStream(Stream* stream, int32_t type) {
    if (!IsKnownType(type)) {
        LogError(u"未知的音频文件类型！AudioFileType:%d", type);
        Clear();
        return false;
    }
    if (stream == nullptr) return false;
    int64_t remaining = stream->GetRemaining();
    if (remaining <= 0 || remaining > INT32_MAX) return false;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<std::size_t>(remaining)]);
    if (block == nullptr || !stream->ReadAll(block.get(), remaining)) return false;
    LoadFromMemory(block.get(), static_cast<int32_t>(remaining), type);
    return IsValid();
}

bool AudioBuffer::LoadFromFile(const char16_t* path, int32_t type) {
    int32_t resolved = ResolveAudioFileType(type, path);
    if (resolved == AudioFileByName) {
        LogError(u"未知的音频文件类型！AudioFileType:%d", type);
        return false;
    }
    MemStream file;
    if (path == nullptr || !file.LoadFromFile(path)) return false;
    return LoadFromStream(&file, resolved);
}

bool AudioBuffer::LoadFromKAR(KAR* archive, const char16_t* name, int32_t type) {
    int32_t resolved = ResolveAudioFileType(type, name);
    if (resolved == AudioFileByName) {
        LogError(u"未知的音频文件类型！AudioFileType:%d", type);
        return false;
    }
    if (archive == nullptr || name == nullptr) return false;
    std::unique_ptr<Stream> file = archive->OpenFile(name, false);
    if (file == nullptr) return false;
    return LoadFromStream(file.get(), resolved);
}

}  // namespace qel
