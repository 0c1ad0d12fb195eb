#pragma once
// Alarm tones: six 8-second recipes at 22 050 Hz, mono, computed in 32-bit float arithmetic so that
// every sample is reproducible. Also the pieces the sleep-sound recipes share (π, the sample rate,
// the injectable random source).
#include <functional>
#include <string_view>
#include <vector>

/// π as the recipes use it: the float just below the true value (0x1.921fb4p+1).
inline constexpr float kSynthPi = 3.1415925f;
/// Sample rate of every synthesised sound, in Hz.
inline constexpr int kSynthSampleRate = 22050;

/// A uniform random number in [0, 1). Injected so tests can make the noisy recipes repeatable.
using UnitRandom = std::function<float()>;
/// A Mersenne Twister seeded from the system's entropy source.
UnitRandom systemUnitRandom();
/// A Mersenne Twister of its own from this seed: for work on another thread than the generator
/// it was seeded from.
UnitRandom seededUnitRandom(std::uint32_t seed);

/// Length of an alarm tone in samples (8.0 s).
inline constexpr std::size_t kAlarmToneLength = 176'400;

/// The tone for a sound id: "gentle_rise", "birds", "ocean", "chimes", "piano", and a wobbling
/// 440-Hz tone for every other id. Only "ocean" draws from random. Samples are not normalised.
std::vector<float> synthesizeAlarmTone(std::string_view soundID, const UnitRandom& random);
