// The night controller on the main thread: one 48-kHz segment processed (classified, recorded,
// episode bookkeeping; clip writes stubbed), on average and in the night's first episode; the stop
// of an 8-hour night; and the peak memory of an 8-hour night of continuous snoring.
#include "QtBenchmarkMain.h"
#include "models/ModelContainer.h"
#include "services/SnoreDetectionEngine.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#include <QTemporaryDir>
#include <cmath>
#include <sys/resource.h>

namespace {
constexpr double kRate = 48000;
constexpr std::size_t kSegment = std::size_t(kRate * 5);

class StubCapture final : public NightCapture {
public:
    std::optional<QString> startRecording(const QUuid&, RecordingMode, SegmentCallback) override {
        return std::nullopt;
    }
    void pauseRecording() override {}
    void resumeRecording() override {}
    void stopRecording() override {}
    std::optional<QString> saveAudioClipFromBuffer(const std::vector<float>&, double, const QUuid&,
                                                   double timestamp, QString*) override {
        return QStringLiteral("AudioSessions/N/clip_%1.m4a").arg(qint64(timestamp));
    }
    void setElapsed(double seconds) { emit elapsedTimeChanged(seconds); }
};

std::vector<float> snoringSegment() {
    std::vector<float> samples(kSegment);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        const double envelope = std::fmod(t, 3.5) < 1.2 ? 1.0 : 0.05;
        samples[i] = float(0.3 * envelope * std::sin(2 * M_PI * 120 * t));
    }
    return samples;
}

struct Night {
    Night()
        : settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat)),
          logger(QString()), container(ModelContainer::openInMemory()), engine(scheduler, logger),
          analyzer(engine),
          vm({&capture, &analyzer, &quiet, &quiet, &quiet, &settings, &logger, &scheduler}) {
        settings.setRecordingMode("Snore Episodes");
        vm.setup(&container->mainContext());
        vm.startSession();
    }
    void feed(int segments, const std::vector<float>& samples) {
        for (int i = 0; i < segments; ++i) {
            elapsed += 5;
            capture.setElapsed(elapsed);
            vm.processSegment(-20.f, samples, kRate);
        }
    }
    QTemporaryDir dir;
    AppSettings settings;
    AppLogger logger;
    ManualScheduler scheduler;
    std::unique_ptr<ModelContainer> container;
    SnoreDetectionEngine engine;
    AnalyzerAdapter analyzer;
    StubCapture capture;
    SilentNightPeripherals quiet;
    RecordViewModel vm;
    double elapsed = 0;
};

void BM_ProcessSegment48k(benchmark::State& state) {
    Night night;
    const auto samples = snoringSegment();
    for (auto _ : state)
        night.feed(1, samples);
}
BENCHMARK(BM_ProcessSegment48k)->Unit(benchmark::kMicrosecond);

// The night's first ten minutes of snoring: the episode's memory is touched for the first time.
void BM_ProcessSegmentFirstEpisode48k(benchmark::State& state) {
    Night night;
    const auto samples = snoringSegment();
    for (auto _ : state)
        night.feed(1, samples);
}
BENCHMARK(BM_ProcessSegmentFirstEpisode48k)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(int(RecordViewModel::kMaxEpisodeSeconds / 5));

// 5,760 segments with an isolated snore every 57th: about 100 one-segment episodes.
void BM_StopEightHourNight(benchmark::State& state) {
    const std::vector<float> quietSegment(kSegment, 0.001f);
    const auto snore = snoringSegment();
    for (auto _ : state) {
        state.PauseTiming();
        Night night;
        for (int i = 0; i < 5760; ++i)
            night.feed(1, i % 57 == 0 ? snore : quietSegment);
        night.scheduler.advance(8 * 3600);
        state.ResumeTiming();
        night.vm.stopSession();
    }
}
BENCHMARK(BM_StopEightHourNight)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeakMemoryContinuousSnoring(benchmark::State& state) {
    const auto samples = snoringSegment();
    for (auto _ : state) {
        Night night;
        night.feed(5760, samples);
        night.vm.stopSession();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryContinuousSnoring)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

DORMIVOX_QT_BENCHMARK_MAIN()
