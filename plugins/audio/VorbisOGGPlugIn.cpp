// "Audio.VorbisOGG": Ogg Vorbis files decoded to 16-bit PCM, whole or streamed from the caller's
// memory. Handles share nothing, so different threads may use different handles at once.
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plugins/audio/AudioPlugInExports.h"
#include "plugins/audio/VorbisSetup.h"

namespace {

constexpr int32_t kFormatMono16 = 0x1101;
constexpr int32_t kFormatStereo16 = 0x1103;
// Errors in a row after which a damaged stream counts as ended.
constexpr int kMaxErrorsInARow = 64;
// A sound decoded whole (Load) is a short one, a system sound of seconds: it holds at most a
// minute at its own rate and channels, and never more than 64 MiB (over a minute of stereo at
// 192 kHz, against a rate the file may claim at will). Longer sounds are streamed. A small file of
// many tiny packets decodes to far more than its size, all of it on the thread that asked; one
// that goes on past the bound is refused, decoded no further.
constexpr int64_t kMaxWholeSeconds = 60;
constexpr int64_t kMaxWholeBytes = int64_t{64} << 20;

// The caller's file; reads and seeks never leave it.
struct MemoryFile {
    const unsigned char* data = nullptr;
    long size = 0;
    long position = 0;
};

size_t ReadMemory(void* destination, size_t item_size, size_t items, void* source) {
    auto* file = static_cast<MemoryFile*>(source);
    if (item_size == 0 || items == 0) return 0;
    size_t left = static_cast<size_t>(file->size - file->position);
    size_t count = items <= left / item_size ? items : left / item_size;
    std::memcpy(destination, file->data + file->position, count * item_size);
    file->position += static_cast<long>(count * item_size);
    return count;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : -1;
    if (base < 0 || offset < -base || offset > file->size - base) return -1;
    file->position = static_cast<long>(base + offset);
    return 0;
}

long TellMemory(void* source) { return static_cast<MemoryFile*>(source)->position; }

// Where a refusal is reported (SetAudioRefusalReport): set once as the engine loads the library,
// before any file is opened, and read by whichever thread refuses one.
std::atomic<qel::AudioRefusalReport> refusal_report{nullptr};
std::atomic<void*> refusal_context{nullptr};

void Refuse(const char16_t* why) {
    const qel::AudioRefusalReport report = refusal_report.load();
    if (report != nullptr && why != nullptr) report(refusal_context.load(), why);
}

const char16_t* RefusalText(vorbis_setup::Refusal reason) {
    using vorbis_setup::Refusal;
    switch (reason) {
        case Refusal::None: return nullptr;
        case Refusal::SetupNotUsable: return u"Vorbis设置头损坏或码本过大";
        case Refusal::HeadersIncomplete: return u"一段的Vorbis头不完整";
        case Refusal::TooManyStreams: return u"一段中的流超过16个";
        case Refusal::StreamBegunAgain: return u"流的序列号再次出现";
        case Refusal::HeaderTooLarge: return u"一段的头数据包超过8MB";
        case Refusal::TooManyLinks: return u"文件由超过64段连接而成";
        case Refusal::SetupsTooLarge: return u"各段的码本合计过大";
        case Refusal::StrayLastPage: return u"最后一页不属于最后一段的流";
        case Refusal::AudioPacketTooLarge: return u"一个音频数据包超过1MB";
        case Refusal::PacketTooLarge: return u"一段中其他流的一个数据包超过1MB";
    }
    return nullptr;
}

// What the library's open said, for a file that the checks before it let through.
const char16_t* OpenFailureText(int result) {
    switch (result) {
        case OV_ENOTVORBIS: return u"不是Ogg Vorbis文件";
        case OV_EBADHEADER: return u"解码库打开文件失败：Vorbis头损坏";
        case OV_EVERSION: return u"解码库打开文件失败：Vorbis版本不支持";
        case OV_EREAD: return u"解码库打开文件失败：读取文件出错";
        case OV_EFAULT: return u"解码库打开文件失败：解码库内部错误";
        default: return u"解码库打开文件失败：未知错误";
    }
}

struct VorbisStream {
    MemoryFile file;
    OggVorbis_File vorbis;
    int32_t frame_size = 0;
};

void Release(VorbisStream* stream) {
    ov_clear(&stream->vorbis);
    delete stream;
}

// An open decoder over the bytes, or null for data that is not Ogg Vorbis we can play: only mono
// or stereo, every link of a chained file at the first link's rate and channel count, and every
// link's setup fit to decode (VorbisSetup.h), checked before any audio is decoded.
VorbisStream* OpenStream(const void* data, int32_t size, int32_t* format, int32_t* frequency) {
    if (data == nullptr || size <= 0) {
        Refuse(u"文件为空");
        return nullptr;
    }
    auto* stream = new (std::nothrow) VorbisStream;
    if (stream == nullptr) {
        Refuse(u"内存不足");
        return nullptr;
    }
    stream->file = MemoryFile{static_cast<const unsigned char*>(data), size, 0};
    vorbis_setup::Refusal reason = vorbis_setup::Refusal::None;
    if (!vorbis_setup::AreSetupsUsable(stream->file.data, size, nullptr, &reason)) {
        Refuse(RefusalText(reason));
        delete stream;
        return nullptr;
    }
    ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    const int opened = ov_open_callbacks(&stream->file, &stream->vorbis, nullptr, 0, callbacks);
    if (opened != 0) {
        Refuse(OpenFailureText(opened));
        delete stream;
        return nullptr;
    }
    const char16_t* why = nullptr;
    vorbis_info* first = ov_info(&stream->vorbis, 0);
    if (first == nullptr || (first->channels != 1 && first->channels != 2) || first->rate <= 0 ||
        first->rate > 0x7FFFFFFF) {
        why = u"声道数不是1或2，或采样率无效";
    }
    for (long link = 1; why == nullptr && link < ov_streams(&stream->vorbis); ++link) {
        vorbis_info* info = ov_info(&stream->vorbis, static_cast<int>(link));
        if (info == nullptr || info->channels != first->channels || info->rate != first->rate) {
            why = u"各段的采样率或声道数不同";
        }
    }
    if (why == nullptr && !vorbis_setup::AreLinksUsable(stream->vorbis, stream->file.data, stream->file.size)) {
        why = RefusalText(vorbis_setup::Refusal::SetupNotUsable);
    }
    // After opening a chained file the decoder may stand in a later link: start at the first.
    if (why == nullptr && ov_streams(&stream->vorbis) > 1 && ov_raw_seek(&stream->vorbis, 0) != 0) {
        why = u"解码库无法回到第一段的开头";
    }
    if (why != nullptr) {
        Refuse(why);
        Release(stream);
        return nullptr;
    }
    stream->frame_size = first->channels * 2;
    *format = first->channels == 1 ? kFormatMono16 : kFormatStereo16;
    *frequency = static_cast<int32_t>(first->rate);
    return stream;
}

// Whole frames, as many as fit; 0 only at the end of the data. Holes are skipped.
int32_t ReadStream(VorbisStream* stream, char* buffer, int32_t size) {
    int32_t wanted = size - size % stream->frame_size;
    int32_t done = 0;
    int errors = 0;
    while (done < wanted) {
        int link = 0;
        long got = ov_read(&stream->vorbis, buffer + done, wanted - done, 0, 2, 1, &link);
        if (got == 0) break;
        if (got < 0) {
            if (++errors >= kMaxErrorsInARow) break;
            continue;
        }
        errors = 0;
        done += static_cast<int32_t>(got);
    }
    return done;
}

int32_t Load(const void* data, int32_t size, int32_t* format, void** pcm, int32_t* pcm_size, int32_t* frequency,
             uint8_t* loop) {
    int32_t stream_format = 0;
    int32_t stream_frequency = 0;
    VorbisStream* stream = OpenStream(data, size, &stream_format, &stream_frequency);
    if (stream == nullptr) return 0;
    // The block grows with what really decodes, up to the bound; the length the file claims is
    // not believed.
    const int64_t frame_size = stream->frame_size;
    int64_t bound = kMaxWholeSeconds * stream_frequency * frame_size;
    if (bound > kMaxWholeBytes) bound = kMaxWholeBytes - kMaxWholeBytes % frame_size;
    const size_t limit = static_cast<size_t>(bound);
    size_t capacity = limit < 65536 ? limit : 65536;
    size_t used = 0;
    bool too_long = false;
    char* block = static_cast<char*>(std::malloc(capacity));
    while (block != nullptr) {
        if (used == limit) {
            // Full: one frame more tells whether the sound goes on. One of exactly the bound loads.
            char probe[4];
            too_long = ReadStream(stream, probe, static_cast<int32_t>(frame_size)) != 0;
            break;
        }
        if (capacity - used < 16384 && capacity < limit) {
            const size_t larger_capacity = capacity * 2 < limit ? capacity * 2 : limit;
            char* larger = static_cast<char*>(std::realloc(block, larger_capacity));
            if (larger == nullptr) break;
            block = larger;
            capacity = larger_capacity;
        }
        int32_t got = ReadStream(stream, block + used, static_cast<int32_t>(capacity - used));
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    Release(stream);
    if (block == nullptr || used == 0 || too_long) {
        Refuse(block == nullptr ? u"内存不足"
               : too_long       ? u"整段解码超过60秒或64MB，只能流式播放"
                                : u"文件中没有可解码的音频");
        std::free(block);
        return 0;
    }
    *format = stream_format;
    *pcm = block;
    *pcm_size = static_cast<int32_t>(used);
    *frequency = stream_frequency;
    *loop = 0;
    return 1;
}

void Clear(int32_t, void* pcm, int32_t, int32_t) { std::free(pcm); }

void* Open(const void* data, int32_t size, int32_t* format, int32_t* frequency, double* length) {
    VorbisStream* stream = OpenStream(data, size, format, frequency);
    if (stream == nullptr) return nullptr;
    double total = ov_time_total(&stream->vorbis, -1);
    *length = total > 0.0 ? total : 0.0;
    return stream;
}

void Close(void* handle) {
    if (handle != nullptr) Release(static_cast<VorbisStream*>(handle));
}

int32_t Read(void* handle, void* buffer, int32_t size) {
    if (handle == nullptr || buffer == nullptr || size <= 0) return 0;
    return ReadStream(static_cast<VorbisStream*>(handle), static_cast<char*>(buffer), size);
}

void Restart(void* handle) {
    if (handle != nullptr) ov_raw_seek(&static_cast<VorbisStream*>(handle)->vorbis, 0);
}

}  // namespace

QEL_AUDIO_PLUGIN(u"Ogg Vorbis 音频解码 (libvorbisfile)")

QEL_PLUGIN_EXPORT void SetAudioRefusalReport(qel::AudioRefusalReport report, void* context) {
    refusal_context.store(context);
    refusal_report.store(report);
}
