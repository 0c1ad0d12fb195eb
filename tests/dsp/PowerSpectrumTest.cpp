/*
 * Checks the Hamming window and the power spectrum computed from one frame of samples. Test
 * signals are sines lying exactly on a bin, or a constant plus an alternating sign, so the
 * windowed transform has a closed form to compare with. This pins down the scaling, the leakage
 * into neighbouring bins and the packing of bin 0. The last cases fix how short, overlong and
 * NaN-bearing input is treated.
 */
#include "dsp/PowerSpectrum.h"
#include "dsp/HammingWindow.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t N = dsp::PowerSpectrum::kFrameLength;

std::vector<float> binSine(std::size_t bin, float amplitude, std::size_t count = N) {
    std::vector<float> s(count);
    // The sine completes a whole number of cycles in N samples, so the window is the sole cause of
    // leakage.
    for (std::size_t n = 0; n < count; ++n)
        s[n] = amplitude * float(std::sin(2 * std::numbers::pi * double(bin * n) / double(N)));
    return s;
}

// A periodic Hamming window is three cosines on bin frequencies, so a sine on bin k0 lands in
// exactly bins k0−1, k0, k0+1 with DFT magnitudes A·N/2 × (0.54, 0.23, 0.23). The reference
// transform doubles X and scales |2X|² by 1/N.
double expectedPower(double amplitude, double windowWeight) {
    // For amplitude 0.5 and weight 0.54, x = 0.5 · 1024 · 0.54 = 276.48, giving a power of about
    // 149.3; weight 0.23 gives about 27.1.
    const double x = amplitude * double(N) / 2.0 * windowWeight;
    return 4.0 * x * x / double(N);
}

TEST(HammingWindow, IsPeriodic) {
    const auto w = dsp::periodicHammingWindow(N);
    ASSERT_EQ(w.size(), N);
    EXPECT_NEAR(w[0], 0.08f, 1e-6);
    EXPECT_NEAR(w[N / 2], 1.0f, 1e-6);
    EXPECT_NEAR(w[N / 4], 0.54f, 1e-6);
    EXPECT_NEAR(w[1], w[N - 1], 1e-6); // symmetric about N/2, not about (N−1)/2
}

TEST(PowerSpectrum, SineOnABinPutsItsPowerThereWithTheReferenceScaling) {
    dsp::PowerSpectrum spectrum;
    const std::size_t k0 = 100;
    // The temporary input dies at the end of this statement, so the result must not refer to it.
    const auto power = spectrum.compute(binSine(k0, 0.5f).data(), N);
    ASSERT_EQ(power.size(), dsp::PowerSpectrum::kBinCount);
    EXPECT_NEAR(power[k0], expectedPower(0.5, 0.54), 1e-3 * expectedPower(0.5, 0.54));
    EXPECT_NEAR(power[k0 - 1], expectedPower(0.5, 0.23), 1e-3 * expectedPower(0.5, 0.23));
    EXPECT_NEAR(power[k0 + 1], expectedPower(0.5, 0.23), 1e-3 * expectedPower(0.5, 0.23));
    double elsewhere = 0;
    for (std::size_t k = 0; k < power.size(); ++k)
        if (k + 1 < k0 || k > k0 + 1)
            elsewhere += power[k];
    EXPECT_LT(elsewhere, 1e-6 * power[k0]);
}

TEST(PowerSpectrum, BinZeroPacksDcAndNyquist) {
    const double dc = 0.5, nyquist = 0.25;
    std::vector<float> s(N);
    // The samples alternate between 0.75 and 0.25: a mean of 0.5 plus a component at half the
    // sample rate.
    for (std::size_t n = 0; n < N; ++n)
        s[n] = float(dc + (n % 2 == 0 ? nyquist : -nyquist));
    dsp::PowerSpectrum spectrum;
    const auto power = spectrum.compute(s.data(), N);
    ASSERT_EQ(power.size(), dsp::PowerSpectrum::kBinCount);
    // Neither component splits into two mirrored halves as a sine does, so there is no division by
    // 2. That is also why the bin 1 check below passes 2 · dc as the amplitude.
    const double x0 = 0.54 * double(N) * dc, xNyquist = 0.54 * double(N) * nyquist;
    const double expected = 4.0 * (x0 * x0 + xNyquist * xNyquist) / double(N);
    EXPECT_NEAR(power[0], expected, 1e-4 * expected);
    // Leakage of the window: DC into bin 1, Nyquist into bin 1023.
    EXPECT_NEAR(power[1], expectedPower(2 * dc, 0.23), 1e-3 * expectedPower(2 * dc, 0.23));
    EXPECT_NEAR(power[N / 2 - 1], 4.0 * std::pow(0.23 * double(N) * nyquist, 2) / double(N), 1e-2);
}

TEST(PowerSpectrum, NeedsAFullFrameAndUsesOnlyTheFirst) {
    dsp::PowerSpectrum spectrum;
    const auto shortFrame = binSine(10, 0.5f, N - 1);
    // One sample too few gives an empty result rather than a zero-padded frame.
    EXPECT_TRUE(spectrum.compute(shortFrame.data(), shortFrame.size()).empty());
    EXPECT_TRUE(spectrum.compute(nullptr, 0).empty());

    auto longer = binSine(10, 0.5f, 3 * N);
    const auto first = spectrum.compute(longer.data(), N);
    // Copied before the next compute call, so the comparison holds even if that call reuses the
    // storage behind the first result.
    const std::vector<float> exact(first.begin(), first.end());
    // The tail is overwritten with ones, so reading past the first N samples would alter the
    // spectrum.
    for (std::size_t n = N; n < longer.size(); ++n)
        longer[n] = 1.0f;
    const auto withTail = spectrum.compute(longer.data(), longer.size());
    EXPECT_EQ(std::vector<float>(withTail.begin(), withTail.end()), exact);
}

TEST(PowerSpectrum, NaNSamplesCountAsZero) {
    auto withNaN = binSine(20, 0.5f);
    auto withZero = withNaN;
    withNaN[7] = std::numeric_limits<float>::quiet_NaN();
    withZero[7] = 0.0f;
    dsp::PowerSpectrum spectrum;
    const auto a = spectrum.compute(withNaN.data(), N);
    const std::vector<float> fromNaN(a.begin(), a.end());
    const auto b = spectrum.compute(withZero.data(), N);
    // A NaN reaching the transform would spread through the bins, and since NaN never equals
    // itself this comparison would fail.
    EXPECT_EQ(fromNaN, std::vector<float>(b.begin(), b.end()));
}

} // namespace
