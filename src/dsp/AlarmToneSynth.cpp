/*
 * Fills a zeroed eight-second buffer with the recipe that a sound id selects. Each recipe walks
 * the samples once, turns the index into seconds and writes a fade-in times a sum of sines. They
 * keep nothing between calls and depend on time alone, except the ocean recipe, which also draws
 * random numbers and reads its own previous sample.
 */
#include "dsp/AlarmToneSynth.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

// Every expression below is written in the order of its recipe, in float, so rounding matches
// sample by sample; do not reorder factors.
namespace {
using Samples = std::vector<float>;
constexpr float kPi = kSynthPi;

// The last index, 176 399, is below 2^24, so the conversion to float is exact and only the
// division rounds.
float timeOf(std::size_t i) { return float(i) / float(kSynthSampleRate); }

void gentleRise(Samples& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        // This is the integral of a rising frequency: 220·t + 13.75·t² has the slope 220 + 27.5·t,
        // so the pitch climbs from 220 Hz to 440 Hz at 8 s. Multiplying t by the momentary
        // frequency instead would rise twice as fast.
        const float phase = t * (220.0f + 0.125f * 110.0f * t);
        const float tone = 0.15f * std::sin(2.0f * kPi * phase) +
                           0.08f * std::sin(2.0f * kPi * 1.5f * phase) +
                           0.05f * std::sin(2.0f * kPi * 2.0f * phase);
        // The release term is capped at 1: uncapped, 1 − (t − 7) would lift the level up to
        // five-fold before the last second and drive the tone far past full scale.
        const float release = std::min(std::max(1.0f - (t - 7.0f), 0.0f), 1.0f);
        // Rises over 3 s, holds until 7 s and falls to zero in the last second; at 7.5 s the
        // release is 0.5.
        const float envelope = std::min(t / 3.0f, 1.0f) * release;
        x[i] = envelope * tone;
    }
}

struct ChirpVoice {
    float period, offset, length, frequency;
};
constexpr std::array<ChirpVoice, 4> kBirdVoices{{
    {1.2f, 0.0f, 0.15f, 2400.0f},
    {1.5f, -0.3f, 0.1f, 3200.0f},
    {2.0f, -0.6f, 0.2f, 1800.0f},
    {1.8f, -1.0f, 0.12f, 2800.0f},
}};

void birds(Samples& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        // The warble is multiplied by t inside the sine, so the momentary pitch swings wider as
        // the tone goes on, not by a fixed 150 Hz.
        const float warble = std::sin(2.0f * kPi * 12.0f * t);
        float sum = 0.0f;
        for (const ChirpVoice& v : kBirdVoices) {
            // fmodf keeps the sign of t + offset, so a voice stays silent until its offset passes.
            const float u = std::fmod(t + v.offset, v.period);
            // A half sine shapes each chirp, so it starts and ends at zero without a click. For
            // the second voice at t = 1.85, u = fmod(1.55, 1.5) = 0.05, the middle of its 0.1 s
            // length and so its loudest point.
            if (u > 0.0f && u < v.length)
                sum += std::sin(kPi * u / v.length) * 0.08f *
                       std::sin(2.0f * kPi * t * (v.frequency + 150.0f * warble));
        }
        x[i] = std::min(t, 1.0f) * sum;
    }
}

void ocean(Samples& x, const UnitRandom& random) {
    // Starts at 1 because each step reads x[i - 1]; x[0] keeps the zero it was allocated with.
    for (std::size_t i = 1; i < x.size(); ++i) {
        const float t = timeOf(i);
        const float swell = std::max(std::sin(2.0f * kPi * 0.15f * t), 0.0f);
        // One number is drawn for every sample, even while the swell is zero, so a seeded run
        // gives each sample the same draw.
        const float n = 2.0f * random() - 1.0f;
        // A low-pass over noise whose feedback is the finished previous sample, with swell, bell
        // and fade already in it. The swell scales the feedback too, which therefore never exceeds
        // 0.2 · 0.92 = 0.184.
        float value = swell * 0.2f * (0.08f * n + 0.92f * x[i - 1]);
        // A bell starts every 2 s and sounds for 0.8 s: at t = 2.5, b is 0.5 and the decay has
        // reached exp(−2), about 0.14.
        const float b = std::fmod(t, 2.0f);
        if (b < 0.8f)
            value += std::exp(-4.0f * b) * (0.06f * std::sin(2.0f * kPi * 880.0f * t) +
                                            0.03f * std::sin(2.0f * kPi * 1320.0f * t));
        x[i] = std::min(t / 2.0f, 1.0f) * value;
    }
}

constexpr std::array<float, 10> kChimeStrikes{0.0f, 0.8f, 1.5f, 2.5f, 3.2f,
                                              4.0f, 4.8f, 5.5f, 6.2f, 7.0f};
constexpr std::array<float, 5> kChimeNotes{523.0f, 659.0f, 784.0f, 1047.0f, 1319.0f};

void chimes(Samples& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        float sum = 0.0f;
        for (const float onset : kChimeStrikes) {
            // The note follows from the strike time: 2.5 · 7 = 17.5 is cut to 17, and 17 mod 5
            // gives index 2, 784 Hz. Changing a strike time can therefore change its note.
            const float f = kChimeNotes[std::size_t(int(onset * 7.0f)) % kChimeNotes.size()];
            const float d = t - onset;
            // After 2 s a strike has decayed to exp(−5), under 1 % of its start, so cutting it
            // there is hardly audible.
            if (d > 0.0f && d < 2.0f)
                sum += std::exp(-2.5f * d) * (0.1f * std::sin(2.0f * kPi * f * t) +
                                              0.04f * std::sin(2.0f * kPi * 2.003f * f * t));
        }
        x[i] = std::min(t / 1.5f, 1.0f) * sum;
    }
}

constexpr std::array<float, 8> kPianoScale{261.6f, 293.7f, 329.6f, 349.2f,
                                           392.0f, 440.0f, 493.9f, 523.3f};

void piano(Samples& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        float sum = 0.0f;
        for (std::size_t j = 0; j < kPianoScale.size(); ++j) {
            const float f = kPianoScale[j];
            // Note j begins 0.8·j seconds in, the last one at 5.6 s. Notes are not cut off, so
            // earlier ones ring on beneath later ones.
            const float m = t - 0.8f * float(j);
            if (m > 0.0f)
                sum += std::exp(-1.2f * m) *
                       (0.12f * std::sin(2.0f * kPi * f * t) +
                        (1.0f + 0.3f * std::exp(-15.0f * m)) * 0.04f *
                            std::sin(2.0f * kPi * 2.0f * f * t));
        }
        x[i] = std::min(t, 1.0f) * sum;
    }
}

void wobble(Samples& x) {
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        // Serves both as the 2 s fade-in and, in radians, as the slow argument of the pitch
        // modulation, which reaches 4 at the end.
        const float a = t / 2.0f;
        x[i] = std::min(a, 1.0f) * 0.3f * std::sin(2.0f * kPi * t * (440.0f + 110.0f * std::sin(a)));
    }
}
} // namespace

UnitRandom systemUnitRandom() { return seededUnitRandom(std::random_device{}()); }

UnitRandom seededUnitRandom(std::uint32_t seed) {
    // std::function needs a copyable callable, so the engine is shared: copies continue one
    // sequence instead of repeating it. Nothing locks it, so copies must not be called from two
    // threads at once.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] { return std::uniform_real_distribution<float>(0.0f, 1.0f)(*engine); };
}

std::vector<float> synthesizeAlarmTone(std::string_view soundID, const UnitRandom& random) {
    Samples x(kAlarmToneLength, 0.0f);
    if (soundID == "gentle_rise")
        gentleRise(x);
    else if (soundID == "birds")
        birds(x);
    else if (soundID == "ocean")
        ocean(x, random);
    else if (soundID == "chimes")
        chimes(x);
    else if (soundID == "piano")
        piano(x);
    else
        wobble(x);
    return x;
}
