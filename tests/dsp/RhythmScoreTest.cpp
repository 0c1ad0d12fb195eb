/*
 * Runs dsp::rhythmicPatternScore over a table of level histories, one test per row. The empty and
 * five-value rows expect 0.5, rows with no peak or one peak 0.3, and rows with two peaks 0.4. From
 * three peaks on, the expected score is 1 minus the deviation of the peak intervals divided by
 * their mean.
 */
#include "dsp/RhythmScore.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

struct RhythmCase {
    const char* name;
    std::vector<float> history;
    float score;
};

class RhythmTable : public ::testing::TestWithParam<RhythmCase> {};

TEST_P(RhythmTable, ScoresPeakRegularity) {
    const RhythmCase& c = GetParam();
    EXPECT_NEAR(dsp::rhythmicPatternScore(c.history), c.score, 1e-5) << c.name;
}

// In "even spacing" the peaks sit at 1, 3, 5 and 7, so each interval is 2, the deviation 0 and the
// score 1.
INSTANTIATE_TEST_SUITE_P(
    Histories, RhythmTable,
    ::testing::Values(
        RhythmCase{"empty", {}, 0.5f}, RhythmCase{"five values", {0, 30, 0, 30, 0}, 0.5f},
        RhythmCase{"dBFS levels never peak above 20", {-50, -40, -50, -40, -50, -40, -50}, 0.3f},
        RhythmCase{"one peak", {0, 30, 0, 0, 0, 0}, 0.3f},
        RhythmCase{"two peaks", {0, 30, 0, 30, 0, 0}, 0.4f},
        RhythmCase{"peak at exactly 20 does not count", {0, 30, 0, 20, 0, 30, 0}, 0.4f},
        RhythmCase{"plateau is no peak", {0, 30, 30, 0, 30, 0, 30, 0}, 0.4f},
        RhythmCase{"even spacing", {0, 30, 0, 30, 0, 30, 0, 30, 0, 0}, 1.0f},
        // Peaks at 1, 3, 6, 8: intervals 2, 3, 2; mean 7/3, deviation √(2/9).
        RhythmCase{"uneven spacing", {0, 30, 0, 30, 0, 0, 30, 0, 30, 0}, 0.797968f},
        // Peaks at 1, 3, 8: intervals 2, 5; mean 3.5, deviation 1.5.
        RhythmCase{"very uneven spacing", {0, 30, 0, 30, 0, 0, 0, 0, 30, 0}, 1.0f - 1.5f / 3.5f},
        RhythmCase{"edges are never peaks", {30, 0, 30, 0, 0, 30, 0, 30}, 0.4f}));

} // namespace
