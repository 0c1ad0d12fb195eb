// Audio path figures: per-buffer capture processing (and its heap allocations), AAC clip writing
// and file-input decoding, each as a multiple of real time where that is the goal.
#include "models/AppLogger.h"
#include "platform/AudioFiles.h"
#include "platform/AudioInputFile.h"
#include "platform/AudioInputPush.h"
#include "platform/Scheduler.h"
#include "services/AudioRecordingService.h"
#include "QtBenchmarkMain.h"
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<float> tone(std::size_t count, double rate) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = 0.3f * float(std::sin(2 * 3.14159265358979 * 440 * double(i) / rate)) +
                 0.01f * float(int(i * 2654435761u % 1000) - 500) / 500.0f;
    return out;
}

struct NullConsumer : AudioInputConsumer {
    void consumeBuffer(const float* samples, int frames, std::int64_t) override {
        benchmark::DoNotOptimize(samples);
        total += frames;
    }
    std::int64_t total = 0;
};

AppLogger& quietLogger() {
    static AppLogger logger{QString()};
    return logger;
}

// The audio thread's work per 4096-frame buffer at 48 kHz, segment hand-off included, without the
// classifier; the segments pile up in the pre-sized slots and are drained outside the timing.
void BM_CaptureBufferProcessing48k(benchmark::State& state) {
    ManualScheduler scheduler;
    AudioRecordingService service(nullptr, nullptr, scheduler, quietLogger());
    service.resetAnalysis(48000);
    const std::vector<float> buffer = tone(4096, 48000);
    long long buffers = 0;
    long long allocated = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        service.processBuffer(buffer.data(), 4096);
        allocated += allocations.load(std::memory_order_relaxed) - before;
        if (++buffers % 59 == 0) {
            state.PauseTiming();
            service.drainPending();
            state.ResumeTiming();
        }
    }
    state.counters["allocs_per_buffer"] = double(allocated) / double(buffers);
    state.counters["segments_dropped"] = double(service.droppedSegments());
}
BENCHMARK(BM_CaptureBufferProcessing48k)->Unit(benchmark::kMicrosecond);

void BM_WriteAacClip5s48k(benchmark::State& state) {
    QTemporaryDir dir;
    const std::vector<float> clip = tone(240000, 48000);
    for (auto _ : state)
        if (!writeAacM4a(dir.filePath("clip_0.m4a"), clip.data(), clip.size(), 48000))
            state.SkipWithError("write failed");
    state.counters["x_realtime"] =
        benchmark::Counter(5.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAacClip5s48k)->Unit(benchmark::kMillisecond)->UseRealTime();

// 60 s at 48 kHz replayed through the file input as fast as possible, in 4096-frame buffers.
void decodeThroughFileInput(benchmark::State& state, bool aac) {
    QTemporaryDir dir;
    const std::vector<float> audio = tone(48000 * 60, 48000);
    const QString path = dir.filePath(aac ? "night.m4a" : "night.caf");
    const bool written = aac ? writeAacM4a(path, audio.data(), audio.size(), 48000)
                             : writeCafFloat32(path, audio.data(), audio.size(), 48000);
    if (!written) {
        state.SkipWithError("could not write the input file");
        return;
    }
    for (auto _ : state) {
        FileAudioInput input(path, FileAudioInput::Mode::manual);
        NullConsumer consumer;
        if (!input.prepare(nullptr) || !input.start(&consumer, nullptr)) {
            state.SkipWithError("could not open the input file");
            return;
        }
        input.runToEnd();
        benchmark::DoNotOptimize(consumer.total);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// WAV-like PCM: the float CAF is read through the same demux/convert path as a WAV file.
void BM_FileInputDecodePcm60s(benchmark::State& state) { decodeThroughFileInput(state, false); }
void BM_FileInputDecodeAac60s(benchmark::State& state) { decodeThroughFileInput(state, true); }
BENCHMARK(BM_FileInputDecodePcm60s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileInputDecodeAac60s)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

DORMIVOX_QT_BENCHMARK_MAIN()
