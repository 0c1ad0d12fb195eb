// Synthesis cost of every alarm tone (goal: under 50 ms each) and every sleep-sound loop with its
// seam (goal: under 100 ms each).
#include "dsp/AlarmToneSynth.h"
#include "dsp/SleepSoundSynth.h"
#include <benchmark/benchmark.h>

namespace {
// Times one alarm tone per benchmark case. The random source is built once before the loop, so
// only synthesis and the release of its result are timed, and DoNotOptimize keeps the compiler
// from dropping a call whose result goes unused.
void alarmTone(benchmark::State& state, const char* id) {
    const UnitRandom random = systemUnitRandom();
    for (auto _ : state)
        benchmark::DoNotOptimize(synthesizeAlarmTone(id, random));
}

// Sleep-sound counterpart of alarmTone: the captured id picks the loop, and each iteration
// synthesizes it from scratch.
void sleepSound(benchmark::State& state, const char* id) {
    const UnitRandom random = systemUnitRandom();
    for (auto _ : state)
        benchmark::DoNotOptimize(synthesizeSleepSound(id, random));
}
} // namespace

BENCHMARK_CAPTURE(alarmTone, gentle_rise, "gentle_rise")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alarmTone, birds, "birds")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alarmTone, ocean, "ocean")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alarmTone, chimes, "chimes")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alarmTone, piano, "piano")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(alarmTone, alarm1, "alarm1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, rain, "rain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, forest, "forest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, white_noise, "white_noise")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, waves, "waves")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, campfire, "campfire")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sleepSound, fan, "fan")->Unit(benchmark::kMillisecond);
// Label and id differ here: the case is reported as sleepSound/pink, but the string passed to
// synthesizeSleepSound is "other".
BENCHMARK_CAPTURE(sleepSound, pink, "other")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
