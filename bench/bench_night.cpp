// The main thread through a whole 8-hour 48-kHz night of continuous snoring, with the real
// capture service, segment worker, clip writer and a file-backed store: how long the main thread
// is busy with each piece of night work, worst and 99th percentile, plus the process's peak
// memory. The pieces: handing a finished segment over ("segment hand-over"), taking a classified
// segment in with its clip or episode hand-off to the writer ("segment"), taking a written clip's
// record ("clip hand-off"), any other buffer, the periodic auto-save, and the stop. Run one mode
// per process (--benchmark_filter) for a clean peak. The workers run on their own threads as they
// would live; the loop waits for them where a live night would wait for the microphone (not
// timed), and takes their results as the main thread's wake-up would.
#include "QtBenchmarkMain.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include "platform/AudioInputPush.h"
#include "services/SnoreDetectionEngine.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>
#include <ctime>
#include <sys/resource.h>

namespace {
constexpr double kRate = 48000;
constexpr int kFrames = 4096;

/// 5 s of snoring-like bursts: a low buzz with harmonics, 1.2 s in every 3.5 s.
std::vector<float> snoring(std::size_t samples) {
    std::vector<float> out(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = double(i) / kRate;
        const double phase = std::fmod(t, 3.5);
        const double envelope = phase < 1.2 ? std::sin(M_PI * phase / 1.2) : 0.02;
        double tone = 0;
        for (int h = 1; h <= 4; ++h)
            tone += std::sin(2 * M_PI * 110 * h * t) / h;
        out[i] = float(0.35 * envelope * tone);
    }
    return out;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> ms, double p) {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, std::size_t(p * double(ms.size())))];
}

/// Busy times of one kind of work, in milliseconds: on the wall clock (what the window waits,
/// including any time the machine gave to other threads) and on the main thread's own CPU clock.
struct Busy {
    std::vector<double> ms, cpuMs;
};
using Timing = std::pair<double, double>; ///< wall, CPU

struct Night {
    explicit Night(const char* mode)
        : settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat)),
          logger(dir.filePath("app_log.txt")), clock(QDateTime(QDate(2025, 3, 12), QTime(23, 0))),
          store(ModelContainer::open(dir.filePath("Dormivox.store"))), engine(clock, logger),
          capture([this] {
              auto in = std::make_unique<PushAudioInput>(kRate);
              input = in.get();
              return in;
          }, nullptr, clock, logger),
          adapter(capture), analyzer(engine),
          vm({&adapter, &analyzer, &quiet, &quiet, &quiet, &settings, &logger, &clock}) {
        setDocumentsDirectory(dir.path());
        store->checkpointInBackground(); // as the app does
        settings.setRecordingMode(mode);
        vm.setup(&store->mainContext());
        vm.startSession();
    }
    ~Night() { setDocumentsDirectory({}); }

    template <typename F> Timing timed(F&& work) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        work();
        return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
    }
    void record(const std::string& kind, Timing t) {
        busy[kind].ms.push_back(t.first);
        busy[kind].cpuMs.push_back(t.second);
    }

    void run(int segments, const std::vector<float>& audio) {
        std::size_t pos = 0;
        std::vector<float> buffer(kFrames);
        const long long segmentFrames = (long long)(kRate * 5);
        const long long total = (long long)segments * segmentFrames;
        for (long long delivered = 0; delivered < total; delivered += kFrames) {
            for (float& s : buffer) {
                s = audio[pos];
                pos = (pos + 1) % audio.size();
            }
            const std::size_t linked = vm.currentSession()->segments().size();
            const Timing tick = timed([&] { clock.advance(kFrames / kRate); });
            if (vm.currentSession()->segments().size() != linked)
                record("auto-save", tick);
            const std::size_t clips = vm.audioSamples().size();
            const Timing t = timed([&] { input->deliver(buffer); });
            const bool handedOver = (delivered + kFrames) / segmentFrames != delivered / segmentFrames;
            record(handedOver ? "segment hand-over" : vm.audioSamples().size() != clips ? "clip hand-off" : "buffer", t);
            takeSegments();
            // A live night gives the writer 5 s per segment; here the loop waits for it instead.
            capture.audioWriter().waitForBacklog(1);
        }
    }

    void takeSegments() {
        analyzer.worker().waitForBacklog(0);
        const std::size_t before = vm.segments().size();
        const Timing t = timed([&] { analyzer.worker().deliverResults(); });
        if (vm.segments().size() != before)
            record("segment", t);
    }

    QTemporaryDir dir;
    AppSettings settings;
    AppLogger logger;
    ManualScheduler clock;
    std::unique_ptr<ModelContainer> store;
    SnoreDetectionEngine engine;
    PushAudioInput* input = nullptr;
    AudioRecordingService capture;
    CaptureAdapter adapter;
    AnalyzerAdapter analyzer;
    SilentNightPeripherals quiet;
    RecordViewModel vm;
    std::map<std::string, Busy> busy;
};

void report(benchmark::State& state, Night& night) {
    for (auto& [kind, busy] : night.busy) {
        state.counters[kind + " n"] = double(busy.ms.size());
        state.counters[kind + " p99 ms"] = percentile(busy.ms, 0.99);
        state.counters[kind + " max ms"] = percentile(busy.ms, 1.0);
        state.counters[kind + " cpu p99 ms"] = percentile(busy.cpuMs, 0.99);
        state.counters[kind + " cpu max ms"] = percentile(busy.cpuMs, 1.0);
    }
    std::map<QString, int> levels;
    for (const auto& segment : night.vm.segments())
        ++levels[segment->snoreLevel()];
    for (const auto& [level, count] : levels)
        state.counters[level.toStdString() + " segments"] = count;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak MB"] = double(usage.ru_maxrss) / 1024.0;
}

// arg: hours of audio.
void nightOf(benchmark::State& state, const char* mode) {
    const auto audio = snoring(std::size_t(kRate * 35)); // ten bursts, repeated
    for (auto _ : state) {
        Night night(mode);
        night.run(int(state.range(0) * 720), audio);
        night.record("stop", night.timed([&] { night.vm.stopSession(); }));
        state.counters["stop returned with files pending"] = night.vm.isWritingAudio() ? 1 : 0;
        night.capture.audioWriter().waitForIdle();
        state.counters["clips stored"] = double(night.vm.currentSession()->audioSamples().size());
        report(state, night);
    }
}
void BM_NightSnoreOnly(benchmark::State& state) { nightOf(state, "Snore Only"); }
void BM_NightSnoreEpisodes(benchmark::State& state) { nightOf(state, "Snore Episodes"); }
BENCHMARK(BM_NightSnoreOnly)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_NightSnoreEpisodes)->Arg(1)->Arg(8)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

DORMIVOX_QT_BENCHMARK_MAIN()
