// "Audio.Wav": PCM wave files, decoded whole or streamed from the caller's memory.
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugins/audio/AudioPlugInExports.h"
#include "plugins/audio/RiffWave.h"

namespace {

using qel::wave::WaveInfo;

// A stream over the PCM of the caller's file.
struct WaveStream {
    // The parsed layout, whose pcm points into the caller's file. That file must stay alive while
    // the stream is open.
    WaveInfo info;
    // Byte offset into the PCM already handed out, from 0 to pcm_size.
    int32_t position = 0;
};

// Null data and sizes below 1 fail before ParseWave sees them.
bool Parse(const void* data, int32_t size, WaveInfo* info) {
    return data != nullptr && size > 0 &&
           qel::wave::ParseWave(static_cast<const uint8_t*>(data), static_cast<std::size_t>(size), info);
}

int32_t Load(const void* data, int32_t size, int32_t* format, void** pcm, int32_t* pcm_size, int32_t* frequency,
             uint8_t* loop) {
    WaveInfo info;
    if (!Parse(data, size, &info)) return 0;
    // Load copies the PCM so that the result outlives the caller's file. Clear frees it with free.
    void* copy = std::malloc(static_cast<std::size_t>(info.pcm_size));
    if (copy == nullptr) return 0;
    std::memcpy(copy, info.pcm, static_cast<std::size_t>(info.pcm_size));
    *format = info.format;
    *pcm = copy;
    *pcm_size = info.pcm_size;
    *frequency = info.frequency;
    *loop = 0;
    return 1;
}

// Frees the copy made by Load; the other arguments are ignored.
void Clear(int32_t, void* pcm, int32_t, int32_t) { std::free(pcm); }

void* Open(const void* data, int32_t size, int32_t* format, int32_t* frequency, double* length) {
    WaveInfo info;
    if (!Parse(data, size, &info)) return nullptr;
    auto* stream = new (std::nothrow) WaveStream{info, 0};
    if (stream == nullptr) return nullptr;
    *format = info.format;
    *frequency = info.frequency;
    *length = static_cast<double>(info.pcm_size) / info.frame_size / info.frequency;
    return stream;
}

void Close(void* handle) { delete static_cast<WaveStream*>(handle); }

int32_t Read(void* handle, void* buffer, int32_t size) {
    auto* stream = static_cast<WaveStream*>(handle);
    if (stream == nullptr || buffer == nullptr || size <= 0) return 0;
    int32_t count = stream->info.pcm_size - stream->position;
    // Whole frames only, unless the rest of the data fits. For example, size 1023 with 4-byte
    // frames gives 1020. A size below one frame gives 0.
    if (count > size) count = size - size % stream->info.frame_size;
    if (count <= 0) return 0;
    std::memcpy(buffer, stream->info.pcm + stream->position, static_cast<std::size_t>(count));
    stream->position += count;
    return count;
}

// The next Read starts again from the first PCM byte.
void Restart(void* handle) {
    if (handle != nullptr) static_cast<WaveStream*>(handle)->position = 0;
}

}  // namespace

QEL_AUDIO_PLUGIN(u"Wave 音频解码 (PCM)")
