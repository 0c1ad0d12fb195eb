/*
 * Checks how a frequency band maps to bins of a 1024-bin power spectrum and how energy is summed
 * over those bins. A table drives the mapping alone, with ordinary bands beside ones that must
 * yield no range. The sums are then checked on a ramp spectrum, whose totals follow from plain
 * arithmetic, and on input without usable bins.
 */
#include "dsp/BandEnergy.h"
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <vector>

namespace {

struct BandCase {
    float sampleRate;
    float minHz, maxHz;
    // Both ends are inclusive; nullopt means the band has no usable range.
    std::optional<dsp::BinRange> bins;
};

class BandTable : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandTable, TruncatesBothEdgesAndKeepsEdgeBinsInBothBands) {
    const BandCase& c = GetParam();
    // A bin is sampleRate / 2048 wide: at 48 kHz, 100 Hz is 100 / 23.4375 = 4.27, so bin 4, and
    // 400 Hz is 17.07, so bin 17, which the 400–1000 Hz band shares.
    EXPECT_EQ(dsp::bandBins(1024, c.sampleRate, c.minHz, c.maxHz), c.bins)
        << c.sampleRate << " Hz, " << c.minHz << "…" << c.maxHz;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Bands, BandTable,
    ::testing::Values(BandCase{48000, 100, 400, dsp::BinRange{4, 17}},
                      BandCase{48000, 400, 1000, dsp::BinRange{17, 42}},
                      BandCase{44100, 100, 400, dsp::BinRange{4, 18}},
                      BandCase{44100, 400, 1000, dsp::BinRange{18, 46}},
                      BandCase{22050, 100, 400, dsp::BinRange{9, 37}},
                      BandCase{2000, 100, 1000, dsp::BinRange{102, 1023}}, // limited to last bin
                      BandCase{48000, -100, 400, std::nullopt},            // negative first bin
                      BandCase{48000, 400, 410, std::nullopt},             // same bin twice
                      BandCase{48000, 1000, 400, std::nullopt}, BandCase{0, 100, 400, std::nullopt},
                      BandCase{-48000, 100, 400, std::nullopt},
                      BandCase{kNaN, 100, 400, std::nullopt},
                      BandCase{kInf, 100, 400, std::nullopt},
                      BandCase{1e-30f, 100, 400, std::nullopt})); // edges beyond any index

TEST(BandEnergy, SumsTheBinsOfTheBandInclusive) {
    std::vector<float> spectrum(1024);
    std::iota(spectrum.begin(), spectrum.end(), 0.0f); // bin k holds k
    // Bins 4 to 17 are 14 values averaging 10.5, so 147; dropping either end would change the sum.
    EXPECT_FLOAT_EQ(dsp::bandEnergy(spectrum, 48000, 100, 400), float((4 + 17) * 14 / 2));
    EXPECT_FLOAT_EQ(dsp::totalPower(spectrum), float(1023 * 1024 / 2));
}

TEST(BandEnergy, EmptySpectrumOrInvalidRateGivesZero) {
    EXPECT_EQ(dsp::bandEnergy({}, 48000, 100, 400), 0.0f);
    EXPECT_EQ(dsp::totalPower({}), 0.0f);
    const std::vector<float> spectrum(1024, 1.0f);
    EXPECT_EQ(dsp::bandEnergy(spectrum, 0, 100, 400), 0.0f);
}

} // namespace
