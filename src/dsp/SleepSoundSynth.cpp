/*
 * Builds a sound loop by letting the recipe chosen by id fill one fixed-length buffer, then
 * blending the buffer's tail into its head. Most recipes shape random noise with a one-pole
 * low-pass, whose running state stays local to the call, and add slow swells, hums or short
 * events. Randomness comes only through the passed generator, so the number and order of draws are
 * part of each recipe: an added or moved draw changes the samples after it.
 */
#include "dsp/SleepSoundSynth.h"
#include <algorithm>
#include <array>
#include <cmath>

// Expressions follow the recipes' written order in float; do not reorder factors.
namespace {
using Samples = std::vector<float>;
constexpr float kPi = kSynthPi;

float timeOf(std::size_t i) { return float(i) / float(kSynthSampleRate); }
// Stretches a draw from 0…1 onto −1…1; 0.25 becomes −0.5.
float signedUnit(const UnitRandom& random) { return 2.0f * random() - 1.0f; }
float uniformIn(const UnitRandom& random, float low, float high) {
    return low + (high - low) * random();
}

void whiteNoise(Samples& x, const UnitRandom& random) {
    float s = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        // The weights 0.85 and 0.15 add up to 1, so the smoothed noise cannot leave the range of
        // its input. The swell below moves the gain between 0.4 and 1.0 every 5 seconds.
        s = 0.85f * s + 0.15f * signedUnit(random);
        x[i] = s * 0.35f * (0.7f + 0.3f * std::sin(2.0f * kPi * 0.2f * t));
    }
}

void rain(Samples& x, const UnitRandom& random) {
    // Radians per second, used without 2π: even the fastest, 0.31, takes about 20 seconds per
    // cycle.
    constexpr std::array<float, 8> rates{0.13f, 0.21f, 0.07f, 0.31f, 0.17f, 0.09f, 0.25f, 0.11f};
    std::array<float, 8> phases{};
    for (float& phase : phases)
        phase = uniformIn(random, 0.0f, 2.0f * kPi);
    float s = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        float sum = 0.0f;
        for (std::size_t k = 0; k < rates.size(); ++k)
            sum += std::sin(rates[k] * t + phases[k]);
        const float c = sum / 8.0f;
        s = 0.92f * s + 0.08f * signedUnit(random);
        // c lies in −1…1, which the inner bracket maps to 0…1, so the gain stays within 0.4…1.0; c
        // = 0 gives 0.7.
        x[i] = s * 0.28f * (0.4f + 0.6f * (0.5f + 0.5f * c));
    }
}

// Start in seconds from the loop's beginning, frequency in Hz.
struct BirdCall {
    float start, frequency;
};
// With 0.3 s per call these span 1.2 s to 11.3 s, clear of both half seconds that the seam blend
// touches.
constexpr std::array<BirdCall, 5> kForestCalls{
    {{1.2f, 1800.0f}, {3.5f, 2200.0f}, {5.8f, 2600.0f}, {8.1f, 3100.0f}, {11.0f, 1500.0f}}};

void forest(Samples& x, const UnitRandom& random) {
    float s = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        s = 0.97f * s + 0.03f * signedUnit(random);
        float value = (0.5f + 0.5f * std::sin(0.4f * t)) * 0.15f * s;
        for (const BirdCall& call : kForestCalls) {
            const float d = t - call.start;
            // The half-sine envelope is 0 at both ends of the call and 1 at 0.15 s, so a call
            // starts and stops without a click.
            if (d > 0.0f && d < 0.3f)
                value += 0.06f * std::sin(kPi * d / 0.3f) *
                         std::sin(2.0f * kPi * t *
                                  (call.frequency + 80.0f * std::sin(2.0f * kPi * 8.0f * t)));
        }
        x[i] = value;
    }
}

void waves(Samples& x, const UnitRandom& random) {
    // The loop reads x[i - 1], so the first sample must be seeded; the buffer must not be empty.
    x[0] = 0.1f * signedUnit(random);
    for (std::size_t i = 1; i < x.size(); ++i) {
        const float t = timeOf(i);
        const float a = std::max(std::sin(2.0f * kPi * 0.12f * t), 0.0f);
        const float b = std::max(std::sin(2.0f * kPi * 0.07f * t + 1.2f), 0.0f);
        const float c = std::max(std::sin(2.0f * kPi * 0.19f * t + 2.5f), 0.0f);
        const float e = a + 0.6f * b + 0.3f * c;
        const float k = 0.88f + 0.1f * e;
        // The previous output is fed back with the swell already applied. At the largest e, 1.9, k
        // is 1.07 and the feedback factor 0.25 · 1.9 · 1.07 ≈ 0.51, still below 1, so the sound
        // cannot run away. When e is 0 the sample is 0.
        x[i] = 0.25f * e * ((1.0f - k) * signedUnit(random) + k * x[i - 1]);
    }
}

void campfire(Samples& x, const UnitRandom& random) {
    float s = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        s = 0.98f * s + 0.02f * signedUnit(random);
        float y = 0.2f * s;
        const float r = random();
        // Crackle is added to y and not to s, so each pop lasts a single sample. About 0.3% of
        // samples get a loud pop and 0.4% a softer one, and only those take a second draw.
        if (r > 0.997f)
            y += uniformIn(random, -0.4f, 0.4f);
        else if (r > 0.993f)
            y += uniformIn(random, -0.2f, 0.2f);
        x[i] = y + 0.015f * std::sin(2.0f * kPi * 85.0f * t) +
               0.01f * std::sin(2.0f * kPi * 42.0f * t);
    }
}

void fan(Samples& x, const UnitRandom& random) {
    float s = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const float t = timeOf(i);
        s = 0.96f * s + 0.04f * signedUnit(random);
        x[i] = (0.03f * std::sin(2.0f * kPi * 22.0f * t) + 0.02f * std::sin(2.0f * kPi * 60.0f * t) +
                0.2f * s + 0.01f * std::sin(2.0f * kPi * 120.0f * t)) *
               (1.0f + 0.05f * std::sin(0.5f * t));
    }
}

void pinkNoise(Samples& x, const UnitRandom& random) {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    for (float& sample : x) {
        const float n = signedUnit(random);
        // Three low-passes with different decay rates run side by side on the same noise; their
        // sum with the raw noise approximates a pink spectrum.
        b0 = 0.99886f * b0 + 0.0555179f * n;
        b1 = 0.99332f * b1 + 0.0750759f * n;
        b2 = 0.969f * b2 + 0.153852f * n;
        sample = 0.08f * (b0 + b1 + b2 + 0.3104856f * n);
    }
}
} // namespace

std::vector<float> synthesizeSleepSoundRecipe(std::string_view soundscapeID,
                                              const UnitRandom& random) {
    Samples x(kSleepSoundLength, 0.0f);
    if (soundscapeID == "white_noise")
        whiteNoise(x, random);
    else if (soundscapeID == "rain")
        rain(x, random);
    else if (soundscapeID == "forest")
        forest(x, random);
    else if (soundscapeID == "waves")
        waves(x, random);
    else if (soundscapeID == "campfire")
        campfire(x, random);
    else if (soundscapeID == "fan")
        fan(x, random);
    else
        pinkNoise(x, random);
    return x;
}

void blendSleepSoundSeam(std::vector<float>& samples) {
    // With at least two seam lengths the blended head and the tail it reads from cannot overlap,
    // so no source sample is overwritten before use.
    if (samples.size() < 2 * kSleepSoundSeamLength)
        return;
    const std::size_t tail = samples.size() - kSleepSoundSeamLength;
    for (std::size_t k = 0; k < kSleepSoundSeamLength; ++k) {
        const float fade = float(k) / float(kSleepSoundSeamLength);
        samples[k] = fade * samples[k] + (1.0f - fade) * samples[k + tail];
    }
}

std::vector<float> synthesizeSleepSound(std::string_view soundscapeID, const UnitRandom& random) {
    Samples x = synthesizeSleepSoundRecipe(soundscapeID, random);
    blendSleepSoundSeam(x);
    return x;
}
