// The pure decision steps, with the boundary values of every threshold.
#include "dsp/BreathingWindows.h"
#include "services/SnoreDetectionEngine.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Engine = SnoreDetectionEngine;

struct LevelCase {
    float dBFS;
    SnoreLevel level;
};

// A level must exceed a limit to get the higher name: -44.9 is epic, but exactly -45 is loud. The
// same holds at -55 and -65.
class HeuristicLevels : public ::testing::TestWithParam<LevelCase> {};
TEST_P(HeuristicLevels, FollowTheLevelAlone) {
    EXPECT_EQ(Engine::snoreLevelForDBFS(GetParam().dBFS), GetParam().level) << GetParam().dBFS;
}
INSTANTIATE_TEST_SUITE_P(
    Boundaries, HeuristicLevels,
    ::testing::Values(LevelCase{-44.9f, SnoreLevel::epic}, LevelCase{-45.0f, SnoreLevel::loud},
                      LevelCase{-55.0f, SnoreLevel::light}, LevelCase{-64.9f, SnoreLevel::light},
                      LevelCase{-65.0f, SnoreLevel::quiet}, LevelCase{-79.0f, SnoreLevel::quiet}));

struct MLCase {
    float confidence, dBFS;
    SnoreLevel level;
};

// Rows run from the loudest level down, and high confidence lowers the level needed. At -49.9 dBFS
// a confidence of 0.86 gives epic, while 0.85 misses that row and falls to loud. Above -45 dBFS
// even 0.4 is enough for epic.
class ClassifierLevels : public ::testing::TestWithParam<MLCase> {};
TEST_P(ClassifierLevels, FirstMatchingRowWins) {
    const MLCase& c = GetParam();
    EXPECT_EQ(Engine::classifySnoreLevelML(c.confidence, c.dBFS), c.level)
        << c.confidence << " at " << c.dBFS;
}
// The last row shows the fallback: with the classifier in charge, even -89 dBFS is quiet rather
// than noise or silence.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifierLevels,
    ::testing::Values(
        MLCase{0.4f, -44.9f, SnoreLevel::epic}, MLCase{0.86f, -49.9f, SnoreLevel::epic},
        MLCase{0.85f, -49.9f, SnoreLevel::loud}, MLCase{0.9f, -50.0f, SnoreLevel::loud},
        MLCase{0.4f, -45.0f, SnoreLevel::loud}, MLCase{0.76f, -59.9f, SnoreLevel::loud},
        MLCase{0.75f, -59.9f, SnoreLevel::light}, MLCase{0.4f, -62.9f, SnoreLevel::light},
        MLCase{0.61f, -67.9f, SnoreLevel::light}, MLCase{0.6f, -67.9f, SnoreLevel::quiet},
        MLCase{0.9f, -68.0f, SnoreLevel::quiet}, MLCase{0.5f, -89.0f, SnoreLevel::quiet}));

struct RuleCase {
    const char* name;
    SegmentFeatures features; // dBFS, primary, secondary, form factor, rhythm
    // The first three values are the confidence, whether a snore was detected and whether the
    // reading is fresh.
    ClassifierEvidence evidence;
    HeuristicRule rule;
};

class Rules : public ::testing::TestWithParam<RuleCase> {};
TEST_P(Rules, AreStrictAndTriedInOrder) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(Engine::matchHeuristicRule(c.features, c.evidence), c.rule) << c.name;
}

const ClassifierEvidence kNone{};
// Just above the 0.2 that fusion needs, with no detection, so the fusion rows depend on freshness
// and signal features alone.
const ClassifierEvidence kWeakFresh{0.21f, false, true, {}, 0};

// Fusion is tried first, then the primary band, then rhythm. With a confidence of exactly 0.2,
// fusion fails and the same features match the primary band. The rhythm row passes on the sum of
// both ratios, 0.2 + 0.06 = 0.26, while 0.2 alone is too little for the primary rule. In the last
// row 0.125 + 0.125 is exactly 0.25 in binary, so it tests the limit itself.
INSTANTIATE_TEST_SUITE_P(
    Table, Rules,
    ::testing::Values(
        RuleCase{"fusion by ratio, detection not needed",
                 {-60, 0.26f, 0, 1, 0},
                 kWeakFresh,
                 HeuristicRule::fusion},
        RuleCase{"fusion by form factor", {-60, 0, 0, 1.41f, 0}, kWeakFresh, HeuristicRule::fusion},
        RuleCase{"fusion needs confidence above 0.2",
                 {-60, 0.9f, 0, 2, 0},
                 {0.2f, true, true, {}, 0},
                 HeuristicRule::primaryBand},
        RuleCase{"fusion needs a fresh reading",
                 {-60, 0.3f, 0, 1.45f, 0},
                 {0.9f, true, false, {}, 0},
                 HeuristicRule::none},
        RuleCase{
            "fusion edges are strict", {-60, 0.25f, 0, 1.4f, 0}, kWeakFresh, HeuristicRule::none},
        RuleCase{"primary band", {-60, 0.36f, 0, 1.51f, 0}, kNone, HeuristicRule::primaryBand},
        RuleCase{"primary ratio 0.35 fails", {-60, 0.35f, 0, 2, 0}, kNone, HeuristicRule::none},
        RuleCase{"form factor 1.5 fails", {-60, 0.5f, 0, 1.5f, 0}, kNone, HeuristicRule::none},
        RuleCase{"form factor 5.0 fails", {-60, 0.5f, 0, 5.0f, 0}, kNone, HeuristicRule::none},
        RuleCase{"rhythm", {-60, 0.2f, 0.06f, 1.31f, 0.51f}, kNone, HeuristicRule::rhythm},
        RuleCase{"rhythm score 0.5 fails", {-60, 0.2f, 0.1f, 2, 0.5f}, kNone, HeuristicRule::none},
        RuleCase{"rhythm form factor 1.3 fails",
                 {-60, 0.2f, 0.1f, 1.3f, 0.9f},
                 kNone,
                 HeuristicRule::none},
        RuleCase{"rhythm combined ratio 0.25 fails",
                 {-60, 0.125f, 0.125f, 2, 0.9f},
                 kNone,
                 HeuristicRule::none}));

// Window RMS values → the statistics the label is judged on (population deviation).
dsp::EnvelopeStats envelopeOf(const std::vector<float>& rms) {
    // Needs at least one value: an empty list would divide by zero and dereference the end
    // iterator below. The sums are kept in double so that rounding stays small before the results
    // become floats.
    double sum = 0, squares = 0;
    for (const float r : rms)
        sum += r;
    const double mean = sum / double(rms.size());
    for (const float r : rms)
        squares += (r - mean) * (r - mean);
    return {rms.size(), float(mean), float(std::sqrt(squares / double(rms.size()))),
            *std::min_element(rms.begin(), rms.end()), *std::max_element(rms.begin(), rms.end())};
}

struct BreathCase {
    const char* name;
    std::vector<float> rms;
    BreathLabel label;
};

// The ratio is the smallest window over the largest, so order does not matter: a rise from 0.01 to
// 0.2 gives 0.05 and is low, just as a drop would be.
class BreathLabels : public ::testing::TestWithParam<BreathCase> {};
TEST_P(BreathLabels, FromRatioAndVariation) {
    EXPECT_EQ(Engine::breathLabelFor(envelopeOf(GetParam().rms)), GetParam().label)
        << GetParam().name;
}
// A ratio of 0.25 is reduced, 0.1 is still reduced and 0.3 is already normal. Two windows give
// normal although their ratio is 0, so the count is judged before the ratio. The silent row has no
// largest value to divide by and is normal as well.
INSTANTIATE_TEST_SUITE_P(
    Table, BreathLabels,
    ::testing::Values(BreathCase{"steady", {0.1f, 0.1f, 0.1f, 0.1f}, BreathLabel::normal},
                      BreathCase{"rises twentyfold", {0.01f, 0.01f, 0.2f, 0.2f}, BreathLabel::low},
                      BreathCase{"drops to a quarter", {1, 1, 1, 0.25f}, BreathLabel::reduced},
                      BreathCase{
                          "ratio exactly 0.1 is not low", {1, 1, 1, 0.1f}, BreathLabel::reduced},
                      BreathCase{"ratio 0.3 is not reduced", {1, 1, 1, 0.3f}, BreathLabel::normal},
                      BreathCase{"stops", {1, 1, 0.71f, 0}, BreathLabel::low},
                      BreathCase{"two windows are too few", {1, 0}, BreathLabel::normal},
                      BreathCase{"silent", {0, 0, 0, 0}, BreathLabel::normal}));

// The same labels measured from generated 5-second segments.
TEST(BreathingClassifier, LabelsGeneratedSegments) {
    // Declared before the engine that receives them, so they are destroyed after it.
    ManualScheduler clock;
    AppLogger logger{QString()};
    Engine engine(clock, logger);
    engine.setSampleRate(48000);
    std::vector<float> steady(5 * 48000);
    // The slow factor repeats about every 5700 samples, or 0.12 s, so windows of a second hold
    // many cycles and have nearly equal RMS.
    for (std::size_t n = 0; n < steady.size(); ++n)
        steady[n] = float(0.2 * std::sin(0.37 * double(n)) * std::sin(0.0011 * double(n) + 1.0));
    EXPECT_EQ(engine.classifyBreathing(steady), BreathLabel::normal);
    auto lastTwoSilent = steady;
    // Silences everything from 3 s on. The smallest window becomes 0, so the ratio is 0 and the
    // label turns low.
    std::fill(lastTwoSilent.begin() + 3 * 48000, lastTwoSilent.end(), 0.0f);
    EXPECT_EQ(engine.classifyBreathing(lastTwoSilent), BreathLabel::low);
    // The same first 3 s without the silent end are normal, so the zeros alone caused the low
    // label.
    EXPECT_EQ(
        engine.classifyBreathing(std::vector<float>(steady.begin(), steady.begin() + 3 * 48000)),
        BreathLabel::normal);
    EXPECT_EQ(engine.classifyBreathing(std::vector<float>(5 * 48000, 0.0f)), BreathLabel::normal);
}

} // namespace
