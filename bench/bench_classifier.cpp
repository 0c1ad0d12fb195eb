// Cost of the snoring classifier on live audio: one 1.5-s hop in 4096-frame buffers (the budget is
// 3 ms per hop at 48 and 44.1 kHz), for a sound the model must hear (noise swelling twice a second)
// and for a room's steady sound (-68 dBFS noise, told by its level alone).
#include "services/SnoringClassifier.h"
#include "services/SoundClassifierService.h"
#include "services/SnoringNetwork.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {
std::vector<float> noise(std::size_t n, double rate, bool swelling) {
    std::mt19937 rng(1);
    std::normal_distribution<float> d(0.0f, swelling ? 0.05f : 4e-4f);
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = d(rng) * (swelling ? float(0.55 + 0.45 * std::sin(2 * 3.14159265 * 2 * double(i) / rate)) : 1.0f);
    return x;
}

void BM_ClassifierHop(benchmark::State& state) {
    const double rate = double(state.range(0));
    const std::size_t hop = std::size_t(rate * 1.5);
    const std::vector<float> x = noise(hop, rate, state.range(1) != 0);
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
    state.counters["model_bytes"] = double(SnoringNetwork::parameterBytes());
}
BENCHMARK(BM_ClassifierHop)
    ->ArgNames({"rate", "heard"})
    ->ArgsProduct({{48000, 44100, 22050}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
