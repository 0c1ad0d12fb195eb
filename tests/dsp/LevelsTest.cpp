/*
 * Checks the conversion from samples to a level in dBFS, from there to a sound pressure level, and
 * the sums of squares behind an RMS. The table includes empty, non-finite and over-range input,
 * for which the level must still be a finite number.
 */
#include "dsp/Levels.h"
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

struct LevelCase {
    const char* name;
    std::vector<float> samples;
    float dBFS;
};

class LevelTable : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelTable, MeasuresDBFSFromTheRms) {
    const LevelCase& c = GetParam();
    EXPECT_NEAR(dsp::levelDBFS(c.samples.data(), c.samples.size()), c.dBFS, 1e-4) << c.name;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTable,
    ::testing::Values(LevelCase{"full scale", {1, -1, 1, -1}, 0.0f},
                      LevelCase{"half scale", {0.5f, -0.5f}, -6.0206f},
                      LevelCase{"zeros hit the floor", {0, 0, 0}, -140.0f},
                      LevelCase{"empty hits the floor", {}, -140.0f},
                      LevelCase{"NaN counts as zero", {kNaN, 1, 1, 1}, -1.2494f},
                      LevelCase{"infinity counts as zero", {kInf, -kInf, 1, 1}, -3.0103f},
                      LevelCase{"out of range stays finite", {4, -4, 4, -4, 4}, 12.0412f}));

TEST(Levels, SplIsDBFSPlusOffsetNeverNegative) {
    // The offset is 95: −52.34 + 95 = 42.66, while −140 + 95 = −45 is raised to 0.
    EXPECT_FLOAT_EQ(dsp::splFromDBFS(-52.34f), 42.66f);
    EXPECT_FLOAT_EQ(dsp::splFromDBFS(-95.0f), 0.0f);
    EXPECT_FLOAT_EQ(dsp::splFromDBFS(-140.0f), 0.0f);
}

TEST(Levels, SumOfSquaresCoversTheTailAfterTheUnrolledPart) {
    // An odd count leaves a remainder for any even unrolling step; the squares of 1 to 7 add up to
    // 140.
    const std::vector<float> samples{1, 2, 3, 4, 5, 6, 7};
    EXPECT_DOUBLE_EQ(dsp::sumOfSquares(samples.data(), samples.size()), 140.0);
    EXPECT_DOUBLE_EQ(dsp::meanSquare(samples.data(), 0), 0.0);
}

} // namespace
