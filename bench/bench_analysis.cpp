// Cost of the per-segment analysis and of scoring a whole night.
#include "dsp/BreathingWindows.h"
#include "dsp/FormFactor.h"
#include "dsp/Levels.h"
#include "dsp/PowerSpectrum.h"
#include "services/SnoreDetectionEngine.h"
#include "QtBenchmarkMain.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 48000;
// 240,000 samples, written out rather than derived from kRate, so a change of rate has to be made
// in both constants.
constexpr std::size_t kSegment = 5 * 48000; // one 5-second segment

// Breathing-like noise with a 200 Hz snore component, about −40 dBFS.
std::vector<float> segment() {
    // The fixed seed makes each call return the same samples. The normal distribution's algorithm
    // is left to the standard library, so another library may give different ones.
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 0.005f);
    std::vector<float> s(kSegment);
    // One sine cycle spans 240 samples. The sine's RMS is 0.01 / sqrt(2) = 0.0071; with noise of
    // 0.005 the total is about 0.0087, or -41 dBFS.
    for (std::size_t n = 0; n < s.size(); ++n)
        s[n] = noise(random) + 0.01f * float(std::sin(2 * 3.14159265 * 200 * double(n) / kRate));
    return s;
}

// Holds what the engine's constructor takes. Declared before the engine in the benchmark, it is
// destroyed after it.
class NoLog {
public:
    AppLogger logger{QString()};
    ManualScheduler clock;
};

void BM_classifySegment(benchmark::State& state) {
    NoLog context;
    SnoreDetectionEngine engine(context.clock, context.logger);
    engine.setSampleRate(kRate);
    // Built before the loop, so that generating the noise is not timed.
    const auto samples = segment();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.classifySegment(samples, 0));
    // Each iteration handles 5 s of audio and kIsRate divides by the measured time: 2 ms per
    // segment would show as 2,500.
    state.counters["x_realtime"] =
        benchmark::Counter(5.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_classifySegment)->Unit(benchmark::kMicrosecond);

void BM_level(benchmark::State& state) {
    const auto samples = segment();
    for (auto _ : state)
        benchmark::DoNotOptimize(dsp::levelDBFS(samples.data(), samples.size()));
}
BENCHMARK(BM_level)->Unit(benchmark::kMicrosecond);

void BM_breathingEnvelope(benchmark::State& state) {
    const auto samples = segment();
    for (auto _ : state)
        benchmark::DoNotOptimize(dsp::breathingEnvelope(samples.data(), samples.size(), 48000));
}
BENCHMARK(BM_breathingEnvelope)->Unit(benchmark::kMicrosecond);

void BM_formFactor(benchmark::State& state) {
    const auto samples = segment();
    for (auto _ : state)
        benchmark::DoNotOptimize(dsp::formFactor(samples.data(), samples.size()));
}
BENCHMARK(BM_formFactor)->Unit(benchmark::kMicrosecond);

void BM_powerSpectrum(benchmark::State& state) {
    const auto samples = segment();
    // Kept across iterations, so its construction is not part of the figure.
    dsp::PowerSpectrum spectrum;
    for (auto _ : state)
        benchmark::DoNotOptimize(spectrum.compute(samples.data(), samples.size()).data());
}
BENCHMARK(BM_powerSpectrum)->Unit(benchmark::kMicrosecond);

// An 8-hour night: 5,760 segments with a mix of levels and breathing labels.
void BM_nightMetrics(benchmark::State& state) {
    const char* levels[] = {"Silence", "Noise", "Quiet", "Light", "Loud", "Epic"};
    // "Normal" stands twice, so about half the segments draw it and a quarter each draw the other
    // two labels.
    const char* labels[] = {"Normal", "Normal", "Reduced", "Low"};
    std::mt19937 random(7);
    std::vector<SegmentPtr> night;
    for (int i = 0; i < 5760; ++i)
        night.push_back(std::make_shared<SleepSegment>(5.0 * i, QString(levels[random() % 6]),
                                                       QString(labels[random() % 4]), 40.0f));
    // The three scores feed the quality call, so keeping its result alive keeps the whole chain
    // from being optimised away. The 480 and the 8 are the same night length in minutes and in
    // hours.
    for (auto _ : state) {
        const float snore = SnoreDetectionEngine::computeSnoreScore(night, 480);
        const float flow = SnoreDetectionEngine::computeBreathFlowScore(night);
        const float bdi = SnoreDetectionEngine::computeBDI(night, 8);
        benchmark::DoNotOptimize(SnoreDetectionEngine::computeSleepQuality(8, snore, flow, bdi));
    }
}
BENCHMARK(BM_nightMetrics)->Unit(benchmark::kMicrosecond);

} // namespace

DORMIVOX_QT_BENCHMARK_MAIN()
