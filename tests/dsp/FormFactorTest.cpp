/*
 * Checks the form factor, the RMS of a signal divided by its mean absolute value, on waveforms
 * whose ratio is known in closed form. Generated sines and bursts supply those signals; further
 * cases cover input where the ratio is undefined and samples that are NaN.
 */
#include "dsp/FormFactor.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace {

std::vector<float> sine(std::size_t count, double cyclesPerSample) {
    std::vector<float> s(count);
    for (std::size_t n = 0; n < count; ++n)
        s[n] = float(0.5 * std::sin(2 * std::numbers::pi * cyclesPerSample * double(n)));
    return s;
}

// p of the samples at ±a, the rest silent: RMS a·√p over mean |x| a·p gives 1/√p.
std::vector<float> bursts(std::size_t count, std::size_t on, std::size_t period) {
    std::vector<float> s(count, 0.0f);
    for (std::size_t n = 0; n < count; ++n)
        if (n % period < on)
            s[n] = n % 2 ? 0.3f : -0.3f;
    return s;
}

TEST(FormFactor, MatchesKnownWaveforms) {
    // One cycle is 240 samples, so 48000 samples hold 200 whole cycles and no partial one skews
    // the ratio of about 1.1107.
    const auto tone = sine(48000, 200.0 / 48000.0);
    EXPECT_NEAR(dsp::formFactor(tone.data(), tone.size()), std::numbers::pi / (2 * std::sqrt(2.0)),
                1e-3);
    // A quarter of the samples are on, so p = 0.25 and 1/√p = 2.
    const auto quarterDuty = bursts(48000, 100, 400);
    EXPECT_NEAR(dsp::formFactor(quarterDuty.data(), quarterDuty.size()), 2.0, 1e-5);
    const std::vector<float> square{0.5f, -0.5f, 0.5f, -0.5f, 0.5f};
    EXPECT_FLOAT_EQ(dsp::formFactor(square.data(), square.size()), 1.0f);
}

TEST(FormFactor, DegenerateInputGivesTheNeutralValue) {
    const std::vector<float> one{0.7f}, zeros(100, 0.0f);
    EXPECT_EQ(dsp::formFactor(one.data(), one.size()), 1.0f);
    // All zeros would be 0 / 0; the result must be 1, the value of a constant magnitude.
    EXPECT_EQ(dsp::formFactor(zeros.data(), zeros.size()), 1.0f);
    EXPECT_EQ(dsp::formFactor(nullptr, 0), 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> nans{nan, nan, nan};
    EXPECT_EQ(dsp::formFactor(nans.data(), nans.size()), 1.0f);
}

TEST(FormFactor, NaNCountsAsASilentSample) {
    const std::vector<float> withNaN{0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f};
    // The NaN stays in the count of four: √(0.5 / 4) / (1 / 4) = √2. Dropping it would give about
    // 1.22.
    EXPECT_FLOAT_EQ(dsp::formFactor(withNaN.data(), withNaN.size()), float(std::sqrt(2.0)));
}

} // namespace
