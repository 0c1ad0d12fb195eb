// Cost of the snoring classifier on live audio: one 1.5-s hop of 48 kHz audio in 4096-frame buffers
// (the budget is about 1.5 ms per hop, 2 % of one core), and the adapter's audio-thread hand-off.
#include "services/SnoringClassifier.h"
#include "services/SoundClassifierService.h"
#include "services/SnoringClassifierWeights.h"
#include <benchmark/benchmark.h>
#include <random>

namespace {
std::vector<float> noise(std::size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<float> d(0.0f, 0.05f);
    std::vector<float> x(n);
    for (float& v : x)
        v = d(rng);
    return x;
}

void BM_ClassifierHop(benchmark::State& state) {
    const double rate = double(state.range(0));
    const std::size_t hop = std::size_t(rate * 1.5);
    const std::vector<float> x = noise(hop);
    SnoringClassifier c;
    c.reset(rate);
    std::vector<ClassifierResult> out;
    out.reserve(8);
    for (int i = 0; i < 2; ++i) // fill the first window so every hop completes one
        for (std::size_t at = 0; at < hop; at += 4096)
            c.push(x.data() + at, int(std::min<std::size_t>(4096, hop - at)), out);
    for (auto _ : state) {
        out.clear();
        for (std::size_t at = 0; at < hop; at += 4096)
            c.push(x.data() + at, int(std::min<std::size_t>(4096, hop - at)), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["core_share_%"] = benchmark::Counter(1.5 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["model_bytes"] = double(sizeof(snoring_weights::kW1) + sizeof(snoring_weights::kB1) +
                                           sizeof(snoring_weights::kW2) + sizeof(snoring_weights::kMean) +
                                           sizeof(snoring_weights::kScale) + sizeof(snoring_weights::kB2));
}
BENCHMARK(BM_ClassifierHop)->Arg(48000)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
