/*
 * Checks the figures computed for a whole night from its list of segments. Two builders make the
 * lists: one repeats a level in runs, the other sets only the breathing labels and their order.
 * Snore score, breath flow and BDI are static calculations over such a list, and sleep quality
 * then combines the three with the hours slept. Levels and labels are passed as text, so unknown
 * words are tested too.
 */
#include "services/SnoreDetectionEngine.h"
#include <gtest/gtest.h>
#include <limits>

namespace {

using Engine = SnoreDetectionEngine;

// Runs are laid end to end: the start time comes from the number of segments so far, so a second
// run continues where the first stopped.
std::vector<SegmentPtr> night(std::initializer_list<std::pair<int, const char*>> runs,
                              const char* breath = "Normal") {
    std::vector<SegmentPtr> segments;
    for (const auto& [count, level] : runs)
        for (int i = 0; i < count; ++i)
            segments.push_back(std::make_shared<SleepSegment>(5.0 * double(segments.size()),
                                                              QString(level), QString(breath), 40));
    return segments;
}

std::vector<SegmentPtr> breathing(std::initializer_list<const char*> labels) {
    std::vector<SegmentPtr> segments;
    for (const char* label : labels)
        segments.push_back(
            std::make_shared<SleepSegment>(0, QStringLiteral("Silence"), QString(label), 40));
    return segments;
}

TEST(NightMetrics, SilentEightHourNightScoresPerfectly) {
    // 5760 segments of 5 s are 28800 s, the 8 hours or 480 minutes passed below.
    const auto segments = night({{5760, "Silence"}});
    const float snore = Engine::computeSnoreScore(segments, 480);
    const float flow = Engine::computeBreathFlowScore(segments);
    const float bdi = Engine::computeBDI(segments, 8);
    EXPECT_EQ(snore, 0.0f);
    EXPECT_EQ(flow, 100.0f);
    EXPECT_EQ(bdi, 0.0f);
    EXPECT_EQ(Engine::computeSleepQuality(8, snore, flow, bdi), 100.0f);
}

// Light weighs 2, so ten of a hundred segments give 100 × 20/100 = 20. The three durations give
// the same score: a valid duration does not scale it.
TEST(NightMetrics, SnoreScoreIsHundredTimesTheAverageWeight) {
    for (const float minutes : {1.0f, 480.0f, 613.7f})
        EXPECT_NEAR(Engine::computeSnoreScore(night({{10, "Light"}, {90, "Silence"}}), minutes),
                    20.0f, 1e-4)
            << minutes;
    EXPECT_NEAR(Engine::computeSnoreScore(night({{3, "Quiet"}}), 60), 100.0f, 1e-4);
    // Epic weighs 8, and the score is not capped at 100.
    EXPECT_NEAR(Engine::computeSnoreScore(night({{3, "Epic"}}), 60), 800.0f, 1e-3);
    // Loud 4 + Noise 0 + unknown 0 + lower-case "loud" 0 → 100 × 4/4.
    EXPECT_NEAR(Engine::computeSnoreScore(
                    night({{1, "Loud"}, {1, "Noise"}, {1, "Snore"}, {1, "loud"}}), 20),
                100.0f, 1e-4);
}

TEST(NightMetrics, SnoreScoreWithoutDurationOrSegmentsIsZero) {
    const auto segments = night({{4, "Epic"}});
    // A duration that is not positive and finite gives 0 even for segments that would otherwise
    // score 800.
    for (const float minutes : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity()})
        EXPECT_EQ(Engine::computeSnoreScore(segments, minutes), 0.0f) << minutes;
    EXPECT_EQ(Engine::computeSnoreScore({}, 480), 0.0f);
}

TEST(NightMetrics, BreathFlowAveragesInstability) {
    auto half = night({{50, "Silence"}}, "Reduced");
    const auto normal = night({{50, "Silence"}});
    half.insert(half.end(), normal.begin(), normal.end());
    // Reduced counts half and Normal nothing: 50 × 0.5 over 100 segments is 0.25, which takes 25
    // off 100.
    EXPECT_FLOAT_EQ(Engine::computeBreathFlowScore(half), 75.0f);
    // Low counts fully and the unknown word nothing, so the average is 2/3 and a third of the
    // score remains.
    EXPECT_FLOAT_EQ(Engine::computeBreathFlowScore(breathing({"Low", "Low", "Weird"})), 100.0f / 3);
    EXPECT_FLOAT_EQ(Engine::computeBreathFlowScore({}), 100.0f);
}

TEST(NightMetrics, BdiCountsFallsIntoWorseBreathing) {
    const auto segments =
        breathing({"Normal", "Reduced", "Low", "Low", "Reduced", "Normal", "Low"});
    // A fall to Reduced counts 0.5 and a fall to Low counts 1, even from Reduced. The sum of 2.5
    // over 2 hours is 1.25.
    EXPECT_FLOAT_EQ(Engine::computeBDI(segments, 2), 1.25f); // 0.5 + 1 + 1 events
    // Low → Reduced counts nothing; Reduced → Reduced nothing; unknown text counts as Normal.
    EXPECT_FLOAT_EQ(Engine::computeBDI(breathing({"Reduced", "Reduced", "?", "Reduced"}), 1), 1.0f);
    EXPECT_EQ(Engine::computeBDI(segments, 0), 0.0f);
    EXPECT_EQ(Engine::computeBDI(segments, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(Engine::computeBDI({}, 8), 0.0f);
}

struct QualityCase {
    float hours, snore, flow, bdi;
    float quality;
};

class SleepQuality : public ::testing::TestWithParam<QualityCase> {};
TEST_P(SleepQuality, AddsTheBandPoints) {
    const QualityCase& c = GetParam();
    EXPECT_EQ(Engine::computeSleepQuality(c.hours, c.snore, c.flow, c.bdi), c.quality)
        << c.hours << "h snore " << c.snore << " flow " << c.flow << " bdi " << c.bdi;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Bands, SleepQuality,
    ::testing::Values(QualityCase{9.5f, 25, 89.9f, 15, 60}, QualityCase{4, 60, 50, 20, 10},
                      QualityCase{9, 10, 90, 4.9f, 100}, QualityCase{7, 10.1f, 70, 5, 70},
                      QualityCase{10, 50, 69.9f, 15.1f, 30}, QualityCase{6, 0, 100, 0, 95},
                      QualityCase{5, 0, 100, 0, 85}, QualityCase{10.1f, 0, 100, 0, 80},
                      QualityCase{0, 0, 100, 0, 80}, QualityCase{kNaN, kNaN, kNaN, kNaN, 10}));

} // namespace
