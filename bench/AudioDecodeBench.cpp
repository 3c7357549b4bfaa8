// Decodes a 60 s stereo 44.1 kHz Ogg Vorbis sound (encoded at start) through the audio bridge and
// the "Audio.VorbisOGG" plug-in, whole (as sound buffers do) and in the streaming player's chunks
// of a tenth of a second, each side by side with libvorbisfile called directly on the same bytes.
// The BM_*OverDirect runs time both in each pass and report direct / bridge as "speed" (the goal
// is at least 0.95). BM_OpenBeginningPages and BM_OpenChain time the decoder's Open of crafted
// files (pages that each begin a stream; a chain of many short links) and report the growth of
// the process's peak memory over the run in MiB (run one at a time for a figure of its own).
// BM_LoadCraftedSystemSounds loads 21 crafted sounds whole, as the game's system sounds are, over
// OpenAL (run it with ALSOFT_DRIVERS=null), and reports how many loaded and the peak's growth.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "Source/OpenALEE/AudioBuffer.h"
#include "Source/OpenALEE/AudioPlugIn.h"
#include "Source/OpenALEE/OpenAL.h"
#include "engine/core/PlugIn.h"
#include "engine/core/SystemPaths.h"
#include "engine/platform/HostPath.h"
#include "support/PeakMemory.h"
#include "support/SoundFixtures.h"

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int32_t kChunk = kRate * kChannels * 2 / 10;

const std::vector<uint8_t>& GetSound() {
    static const std::vector<uint8_t> sound =
        qel::test::EncodeVorbis(qel::test::MakeTone(kRate * 60, kChannels, kRate), kChannels, kRate);
    return sound;
}

const qel::AudioPlugInInterface* GetDecoder() {
    static const qel::AudioPlugInInterface* decoder = [] {
        qel::SetSystemString(qel::PlugInsFolder, qel::platform::ToEnginePath(KESTRIN_PLUGIN_DIR).c_str());
        return qel::GetAudioPlugIn(u"VorbisOGG");
    }();
    return decoder;
}

int64_t BridgeWhole(const std::vector<uint8_t>& file) {
    const qel::AudioPlugInInterface* decoder = GetDecoder();
    int32_t format = 0, size = 0, frequency = 0;
    void* pcm = nullptr;
    uint8_t loop = 0;
    decoder->Load(file.data(), static_cast<int32_t>(file.size()), &format, &pcm, &size, &frequency, &loop);
    decoder->Clear(format, pcm, size, frequency);
    return size;
}

int64_t BridgeChunks(const std::vector<uint8_t>& file, std::vector<char>& chunk) {
    const qel::AudioPlugInInterface* decoder = GetDecoder();
    int32_t format = 0, frequency = 0;
    double length = 0;
    void* handle = decoder->Open(file.data(), static_cast<int32_t>(file.size()), &format, &frequency, &length);
    int64_t total = 0;
    for (int32_t got; (got = decoder->Read(handle, chunk.data(), kChunk)) > 0;) total += got;
    decoder->Close(handle);
    return total;
}

struct Memory {
    const std::vector<uint8_t>* file;
    size_t position;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
    auto* memory = static_cast<Memory*>(source);
    size_t left = (memory->file->size() - memory->position) / size;
    if (count > left) count = left;
    std::memcpy(out, memory->file->data() + memory->position, count * size);
    memory->position += count * size;
    return count;
}
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* memory = static_cast<Memory*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? memory->position : memory->file->size();
    memory->position = static_cast<size_t>(base + offset);
    return 0;
}
long TellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->position); }

// libvorbisfile alone, into a block that grows as the plug-in's does when whole.
int64_t Direct(const std::vector<uint8_t>& file, std::vector<char>& out, int32_t piece) {
    Memory memory{&file, 0};
    OggVorbis_File vorbis;
    ov_open_callbacks(&memory, &vorbis, nullptr, 0, {ReadMemory, SeekMemory, nullptr, TellMemory});
    int64_t total = 0;
    for (;;) {
        if (out.size() - static_cast<size_t>(total) < static_cast<size_t>(piece)) out.resize(out.size() * 2);
        int link = 0;
        long got = ov_read(&vorbis, out.data() + total, piece, 0, 2, 1, &link);
        if (got == 0) break;
        if (got > 0) total += got;
        if (piece == kChunk) total = 0;  // chunks reuse one block
    }
    ov_clear(&vorbis);
    return total;
}

template <bool kWhole>
void BM_BridgeOverDirect(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::vector<uint8_t>& file = GetSound();
    if (GetDecoder() == nullptr) {
        state.SkipWithError("no Audio.VorbisOGG plug-in");
        return;
    }
    std::vector<char> chunk(kChunk);
    std::vector<char> out(kChunk);
    double bridge_seconds = 0;
    double direct_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(kWhole ? BridgeWhole(file) : BridgeChunks(file, chunk));
        auto middle = Clock::now();
        benchmark::DoNotOptimize(kWhole ? Direct(file, out, 1 << 16) : Direct(file, out, kChunk));
        auto end = Clock::now();
        bridge_seconds += std::chrono::duration<double>(middle - start).count();
        direct_seconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    if (bridge_seconds > 0) state.counters["speed"] = direct_seconds / bridge_seconds;
}

void BM_WholeOverDirect(benchmark::State& state) { BM_BridgeOverDirect<true>(state); }
void BM_ChunksOverDirect(benchmark::State& state) { BM_BridgeOverDirect<false>(state); }

void OpenEach(benchmark::State& state, const std::vector<uint8_t>& file) {
    const qel::AudioPlugInInterface* decoder = GetDecoder();
    if (decoder == nullptr) {
        state.SkipWithError("no Audio.VorbisOGG plug-in");
        return;
    }
    const int64_t peak = kestrin_test::PeakResidentBytes();
    bool opened = false;
    for (auto _ : state) {
        int32_t format = 0, frequency = 0;
        double length = 0;
        void* handle = decoder->Open(file.data(), static_cast<int32_t>(file.size()), &format, &frequency, &length);
        opened = handle != nullptr;
        if (handle != nullptr) decoder->Close(handle);
    }
    state.counters["opened"] = opened;
    state.counters["peak_MiB"] = double(kestrin_test::PeakResidentBytes() - peak) / (1 << 20);
}

// Pages of one byte, each the beginning of a stream: 29 bytes a page (40,000 make 1.16 MB).
void BM_OpenBeginningPages(benchmark::State& state) {
    OpenEach(state, qel::test::MakeBeginningPages(static_cast<int>(state.range(0))));
}

// Links of a 100-frame mono sound (3.6 KB each), each of a serial of its own.
void BM_OpenChain(benchmark::State& state) {
    const auto packets = qel::test::ReadPackets(qel::test::EncodeVorbis(qel::test::MakeTone(100, 1, 22050), 1, 22050));
    std::vector<int> serials(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < serials.size(); ++i) serials[i] = static_cast<int>(i) + 1;
    OpenEach(state, qel::test::MakeChain(packets, serials));
}

}  // namespace

BENCHMARK(BM_WholeOverDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_ChunksOverDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// A small file of tiny packets whose header claims a rate of a megahertz: it decodes to just under
// 64 MiB of mono, half a minute at that rate.
void BM_LoadCraftedSystemSounds(benchmark::State& state) {
    std::vector<qel::test::PacketCopy> packets =
        qel::test::ReadPackets(qel::test::MakeTinyPacketSilence((int64_t{32} << 20) - 65536, 22050));
    const uint32_t rate = 1000000;
    for (int i = 0; i < 4; ++i) packets[0].bytes[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    const std::vector<uint8_t> file = qel::test::WritePackets(packets, 1);
    if (GetDecoder() == nullptr || !qel::InitOpenAL(nullptr, nullptr)) {
        state.SkipWithError("no Audio.VorbisOGG plug-in or no OpenAL");
        return;
    }
    const int64_t peak = kestrin_test::PeakResidentBytes();
    int loaded = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<qel::AudioBuffer>> sounds;
        loaded = 0;
        for (int n = 1; n <= 21; ++n) {
            sounds.push_back(std::make_unique<qel::AudioBuffer>());
            loaded += sounds.back()->LoadFromMemory(file.data(), static_cast<int32_t>(file.size()),
                                                    qel::AudioFileVorbisOGG);
        }
    }
    state.counters["loaded"] = loaded;
    state.counters["peak_MiB"] = double(kestrin_test::PeakResidentBytes() - peak) / (1 << 20);
    qel::CloseOpenAL();
}

BENCHMARK(BM_OpenBeginningPages)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChain)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCraftedSystemSounds)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
