// Alarm tones against references computed independently in double precision (a few samples of
// every recipe), plus the window and envelope edges of the recipes.
#include "dsp/AlarmToneSynth.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {
// The recipes take π as the float 3.1415925; the references do too, so only rounding differs.
constexpr double kPi = double(3.1415925f);
constexpr double kRate = 22050.0;
// t is a 32-bit float in the recipes; the references take that same t.
double timeOf(std::size_t i) { return double(float(i) / float(kRate)); }

UnitRandom constantRandom(float value) {
    return [value] { return value; };
}

struct ToneCase {
    std::string id;
    std::function<double(double)> reference; // sample at time t
};

double gentleRiseAt(double t) {
    const double phase = 220 * t + 13.75 * t * t;
    const double tone = 0.15 * std::sin(2 * kPi * phase) + 0.08 * std::sin(3 * kPi * phase) +
                        0.05 * std::sin(4 * kPi * phase);
    const double release = std::clamp(8.0 - t, 0.0, 1.0);
    return std::min(t / 3, 1.0) * release * tone;
}

double birdsAt(double t) {
    const double voices[4][4] = {
        {1.2, 0, 0.15, 2400}, {1.5, -0.3, 0.1, 3200}, {2.0, -0.6, 0.2, 1800}, {1.8, -1.0, 0.12, 2800}};
    const double warble = std::sin(2 * kPi * 12 * t);
    double sum = 0;
    for (const auto& v : voices) {
        const double u = std::fmod(t + v[1], v[0]);
        if (u > 0 && u < v[2])
            sum += std::sin(kPi * u / v[2]) * 0.08 * std::sin(2 * kPi * t * (v[3] + 150 * warble));
    }
    return std::min(t, 1.0) * sum;
}

double chimesAt(double t) {
    const double strikes[10] = {0.0, 0.8, 1.5, 2.5, 3.2, 4.0, 4.8, 5.5, 6.2, 7.0};
    const double notes[10] = {523, 523, 523, 784, 784, 1047, 1047, 1047, 1047, 1319};
    double sum = 0;
    for (int k = 0; k < 10; ++k) {
        const double d = t - strikes[k];
        if (d > 0 && d < 2)
            sum += std::exp(-2.5 * d) * (0.1 * std::sin(2 * kPi * notes[k] * t) +
                                         0.04 * std::sin(2 * kPi * 2.003 * notes[k] * t));
    }
    return std::min(t / 1.5, 1.0) * sum;
}

double pianoAt(double t) {
    const double scale[8] = {261.6, 293.7, 329.6, 349.2, 392.0, 440.0, 493.9, 523.3};
    double sum = 0;
    for (int j = 0; j < 8; ++j) {
        const double m = t - 0.8 * j;
        if (m > 0)
            sum += std::exp(-1.2 * m) * (0.12 * std::sin(2 * kPi * scale[j] * t) +
                                         (1 + 0.3 * std::exp(-15 * m)) * 0.04 *
                                             std::sin(4 * kPi * scale[j] * t));
    }
    return std::min(t, 1.0) * sum;
}

double wobbleAt(double t) {
    return std::min(t / 2, 1.0) * 0.3 * std::sin(2 * kPi * t * (440 + 110 * std::sin(t / 2)));
}

class AlarmToneRecipe : public testing::TestWithParam<ToneCase> {};

TEST_P(AlarmToneRecipe, FollowsItsFormulaSampleBySample) {
    const auto samples = synthesizeAlarmTone(GetParam().id, constantRandom(0.5f));
    ASSERT_EQ(samples.size(), kAlarmToneLength);
    // Early and late samples, chirp and strike windows included; float phase error grows with t.
    for (std::size_t i : {0u, 1u, 777u, 6615u, 8000u, 13230u, 19845u, 24255u, 44100u, 66150u,
                          110250u, 158000u, 176399u}) {
        const double t = timeOf(i);
        EXPECT_NEAR(samples[i], GetParam().reference(t), 2e-5 + 2e-4 * t) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, AlarmToneRecipe,
    testing::Values(ToneCase{"gentle_rise", gentleRiseAt}, ToneCase{"birds", birdsAt},
                    ToneCase{"chimes", chimesAt}, ToneCase{"piano", pianoAt},
                    ToneCase{"alarm3", wobbleAt}, ToneCase{"", wobbleAt},
                    ToneCase{"Gentle_Rise", wobbleAt}),
    [](const auto& info) { return info.param.id.empty() ? std::string("empty") : info.param.id; });

TEST(AlarmToneSynth, GentleRiseStartsAndEndsSilentAndStaysWithinFullScale) {
    const auto x = synthesizeAlarmTone("gentle_rise", constantRandom(0.5f));
    EXPECT_EQ(x.front(), 0.0f);
    EXPECT_NEAR(x.back(), 0.0f, 1e-4);
    float peak = 0;
    for (float v : x)
        peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 0.28f); // the three partials at full envelope
    EXPECT_GT(peak, 0.2f);
}

TEST(AlarmToneSynth, BirdVoicesWithNegativeOffsetsStaySilentUntilTheirOffsetPasses) {
    const auto x = synthesizeAlarmTone("birds", constantRandom(0.5f));
    const auto silentBetween = [&](double from, double to) {
        for (auto i = std::size_t(from * kRate) + 1; i < std::size_t(to * kRate); ++i)
            if (x[i] != 0.0f)
                return false;
        return true;
    };
    EXPECT_TRUE(silentBetween(0.15, 0.3));  // voice 1 done, voice 2 not yet started
    EXPECT_FALSE(silentBetween(0.3, 0.4));  // voice 2 chirps
    EXPECT_TRUE(silentBetween(0.4, 0.6));   // voice 3 not yet started
    EXPECT_FALSE(silentBetween(0.6, 0.8));  // voice 3 chirps
}

TEST(AlarmToneSynth, ChimesAtNineTenthsOfASecondSoundTwoStrikesOf523Hz) {
    const auto x = synthesizeAlarmTone("chimes", constantRandom(0.5f));
    const std::size_t i = 19845; // t = 0.9
    const double t = timeOf(i);
    const auto strike = [t](double onset) {
        const double d = t - onset;
        return std::exp(-2.5 * d) *
               (0.1 * std::sin(2 * kPi * 523 * t) + 0.04 * std::sin(2 * kPi * 2.003 * 523 * t));
    };
    EXPECT_NEAR(x[i], (t / 1.5) * (strike(0.0) + strike(0.8)), 1e-5);
    EXPECT_GT(std::abs(strike(0.8)), 1e-3); // the second strike really contributes
}

// With the random source fixed at the middle of its range the noise term is zero, leaving the
// bell and the gated recursion, which a double-precision run reproduces.
TEST(AlarmToneSynth, OceanRecursionCarriesTheStoredPreviousSample) {
    const auto x = synthesizeAlarmTone("ocean", constantRandom(0.5f));
    double previous = 0;
    for (std::size_t i = 1; i <= 44100; ++i) {
        const double t = timeOf(i);
        const double swell = std::max(std::sin(2 * kPi * 0.15 * t), 0.0);
        double value = swell * 0.2 * (0.92 * previous);
        const double b = std::fmod(t, 2.0);
        if (b < 0.8)
            value += std::exp(-4 * b) *
                     (0.06 * std::sin(2 * kPi * 880 * t) + 0.03 * std::sin(2 * kPi * 1320 * t));
        previous = std::min(t / 2, 1.0) * value;
        if (i % 4410 == 0) {
            ASSERT_NEAR(x[i], previous, 2e-5 + 2e-4 * t) << "sample " << i;
        }
    }
    EXPECT_EQ(x[0], 0.0f);
}

TEST(AlarmToneSynth, OceanNoiseFollowsTheRandomSource) {
    int calls = 0;
    const UnitRandom counting = [&calls] { return float(++calls % 7) / 7.0f; };
    const auto a = synthesizeAlarmTone("ocean", counting);
    EXPECT_EQ(calls, int(kAlarmToneLength) - 1); // one draw per sample after the first
    calls = 0;
    EXPECT_EQ(synthesizeAlarmTone("ocean", counting), a);
    EXPECT_NE(synthesizeAlarmTone("ocean", systemUnitRandom()), a);
}
} // namespace
