#include "Source/OpenALEE/AudioBuffer.h"

#include <memory>

#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/KAR.h"
#include "engine/core/LogFrontEnds.h"
#include "engine/core/MemStream.h"
#include "engine/core/Stream.h"

namespace qel {

namespace {

bool IsKnownType(int32_t type) { return type == AudioFileWave || type == AudioFileVorbisOGG; }

}  // namespace

double FillAudioBuffer(ALuint buffer, int32_t type, const void* data, int32_t size, int32_t* decoded_size) {
    *decoded_size = 0;
    if (AL.alBufferData == nullptr) return 0.0;
    const AudioPlugInInterface* decoder = GetAudioPlugIn(GetAudioDecoderName(type));
    if (decoder == nullptr || decoder->Load == nullptr || decoder->Clear == nullptr) return 0.0;
    // A decoder that fails may leave its outputs alone: they start out empty.
    int32_t format = 0;
    void* pcm = nullptr;
    int32_t pcm_size = 0;
    int32_t frequency = 0;
    uint8_t loop = 0;
    decoder->Load(data, size, &format, &pcm, &pcm_size, &frequency, &loop);
    if (pcm == nullptr || pcm_size <= 0 || frequency <= 0 || GetAudioFrameSize(format) == 0) {
        if (pcm != nullptr) decoder->Clear(format, pcm, pcm_size, frequency);
        return 0.0;
    }
    bool failed;
    {
        OpenALScope scope;
        AL.alBufferData(buffer, format, pcm, pcm_size, frequency);
        failed = QEL_CHECK_AL_ERROR() != nullptr;
    }
    decoder->Clear(format, pcm, pcm_size, frequency);
    if (failed) return 0.0;
    *decoded_size = pcm_size;
    return GetAudioTime(pcm_size, format, frequency);
}

AudioBuffer::AudioBuffer(const char16_t* file_name, int32_t type) {
    if (file_name != nullptr) LoadFromFile(file_name, type);
}

AudioBuffer::~AudioBuffer() { Clear(); }

void AudioBuffer::Clear() {
    if (valid == 0 || AL.alDeleteBuffers == nullptr) return;
    OpenALScope scope;
    AL.alDeleteBuffers(1, &index);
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
    double seconds = data != nullptr && byte_count > 0 ? FillAudioBuffer(buffer, type, data, byte_count, &decoded) : 0.0;
    if (seconds <= 0.0) {
        OpenALScope scope;
        AL.alDeleteBuffers(1, &buffer);
        return false;
    }
    index = buffer;
    length = seconds;
    size = decoded;
    valid = 1;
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
