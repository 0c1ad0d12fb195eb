/*
 * Checks how a signal is cut into overlapping two-second windows and what statistics come out of
 * the RMS values of those windows. The layout, a length and a hop in samples, is tested first,
 * because the envelope's window counts follow from it. The statistics are then compared with
 * hand-computed values and with a direct window-by-window measurement. The remaining cases cover
 * unusable rates and short, silent, NaN-filled or absent input.
 */
#include "dsp/BreathingWindows.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

struct LayoutCase {
    float sampleRate;
    std::size_t length, hop;
    // Complete windows only: (samples − length) / hop + 1, rounded down.
    std::size_t windowsIn5Seconds;
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, TwoSecondWindowsHalfOverlapping) {
    const LayoutCase& c = GetParam();
    const auto layout = dsp::breathingWindowLayout(c.sampleRate);
    ASSERT_TRUE(layout);
    EXPECT_EQ(*layout, (dsp::BreathingWindowLayout{c.length, c.hop}));
    // The cast drops a fraction of a sample: at 2.75 Hz, 13.75 becomes 13 samples, which hold (13
    // − 5) / 2 + 1 = 5 windows of length 5 and hop 2.
    const std::vector<float> fiveSeconds(std::size_t(5 * c.sampleRate), 0.1f);
    EXPECT_EQ(
        dsp::breathingEnvelope(fiveSeconds.data(), fiveSeconds.size(), c.sampleRate).windowCount,
        c.windowsIn5Seconds);
}

INSTANTIATE_TEST_SUITE_P(Rates, LayoutTable,
                         ::testing::Values(LayoutCase{48000, 96000, 48000, 4},
                                           LayoutCase{44100, 88200, 44100, 4},
                                           LayoutCase{22050, 44100, 22050, 4},
                                           LayoutCase{2.75f, 5, 2, 5}));

TEST(BreathingWindows, InvalidRatesHaveNoWindows) {
    const std::vector<float> samples(1000, 0.5f);
    for (const float rate : {0.0f, -48000.0f, 0.9f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), 1e30f}) {
        EXPECT_EQ(dsp::breathingEnvelope(samples.data(), samples.size(), rate).windowCount, 0u)
            << rate;
    }
    // Two seconds at 0.9 Hz truncate to one sample, half of which is a hop of zero that would
    // never advance; 1 Hz is the lowest rate here that gives a usable hop.
    EXPECT_FALSE(dsp::breathingWindowLayout(0.9f));
    EXPECT_EQ(dsp::breathingWindowLayout(1.0f), (dsp::BreathingWindowLayout{2, 1}));
}

TEST(BreathingWindows, StatisticsOfTheWindowRmsValues) {
    // 5 s at 48 kHz, one amplitude per second: windows cover seconds (0,1), (1,2), (2,3), (3,4).
    const float amplitudes[] = {0.2f, 0.2f, 0.2f, 0.1f, 0.1f};
    std::vector<float> samples;
    for (const float a : amplitudes)
        for (int n = 0; n < 48000; ++n)
            samples.push_back(n % 2 ? a : -a);
    const auto stats = dsp::breathingEnvelope(samples.data(), samples.size(), 48000);
    // The third window is half at 0.2 and half at 0.1, so the squares are averaged before the
    // root: √0.025 ≈ 0.158, not 0.15.
    const double mixed = std::sqrt((0.04 + 0.01) / 2);
    ASSERT_EQ(stats.windowCount, 4u);
    EXPECT_NEAR(stats.maxRms, 0.2, 1e-6);
    EXPECT_NEAR(stats.minRms, 0.1, 1e-6);
    const double mean = (0.2 + 0.2 + mixed + 0.1) / 4;
    // Population variance: the sum is divided by the 4 windows, not by 3. The deviation comes to
    // about 0.041 around a mean of about 0.165.
    const double var =
        (2 * std::pow(0.2 - mean, 2) + std::pow(mixed - mean, 2) + std::pow(0.1 - mean, 2)) / 4;
    EXPECT_NEAR(stats.mean, mean, 1e-6);
    EXPECT_NEAR(stats.deviation, std::sqrt(var), 1e-6);
    EXPECT_NEAR(stats.minToMaxRatio(), 0.5, 1e-6);
}

// The one-pass block sums must agree with measuring every window on its own, odd lengths included.
TEST(BreathingWindows, OnePassMatchesWindowByWindow) {
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    // 1003 samples fit no whole number of hops at these rates, so a partial window at the end must
    // be left out by both methods.
    std::vector<float> samples(1003);
    for (float& s : samples)
        s = noise(random);
    // The lengths are 100, 101 and 121 with hops 50, 50 and 60; at the odd lengths two hops fall
    // one sample short of a window, which block sums must still include.
    for (const float rate : {50.0f, 50.5f, 60.7f}) {
        const auto layout = *dsp::breathingWindowLayout(rate);
        double lo = 1e9, hi = 0, sum = 0;
        std::size_t windows = 0;
        for (std::size_t start = 0; start + layout.length <= samples.size(); start += layout.hop) {
            double squares = 0;
            for (std::size_t i = start; i < start + layout.length; ++i)
                squares += double(samples[i]) * samples[i];
            const double r = std::sqrt(squares / double(layout.length));
            lo = std::min(lo, r), hi = std::max(hi, r), sum += r, ++windows;
        }
        const auto stats = dsp::breathingEnvelope(samples.data(), samples.size(), rate);
        EXPECT_EQ(stats.windowCount, windows) << rate;
        EXPECT_NEAR(stats.minRms, lo, 1e-6) << rate;
        EXPECT_NEAR(stats.maxRms, hi, 1e-6) << rate;
        EXPECT_NEAR(stats.mean, sum / double(windows), 1e-6) << rate;
    }
}

TEST(BreathingWindows, ShortSilentAndCorruptSegments) {
    // (144000 − 96000) / 48000 + 1 = 2 windows.
    const std::vector<float> threeSeconds(3 * 48000, 0.3f);
    EXPECT_EQ(dsp::breathingEnvelope(threeSeconds.data(), threeSeconds.size(), 48000).windowCount,
              2u);
    const std::vector<float> silent(5 * 22050, 0.0f);
    const auto stats = dsp::breathingEnvelope(silent.data(), silent.size(), 22050);
    EXPECT_EQ(stats.maxRms, 0.0f);
    // Mean and maximum are zero here, so plain division would give NaN, which would fail these
    // comparisons.
    EXPECT_EQ(stats.coefficientOfVariation(), 0.0f);
    EXPECT_EQ(stats.minToMaxRatio(), 0.0f);
    std::vector<float> corrupt(5 * 100, std::numeric_limits<float>::quiet_NaN());
    const auto nanStats = dsp::breathingEnvelope(corrupt.data(), corrupt.size(), 100);
    // NaN samples measure as silence, yet their windows still count: (500 − 200) / 100 + 1 = 4.
    EXPECT_EQ(nanStats.windowCount, 4u);
    EXPECT_EQ(nanStats.maxRms, 0.0f);
    EXPECT_EQ(dsp::breathingEnvelope(nullptr, 0, 48000).windowCount, 0u);
}

} // namespace
