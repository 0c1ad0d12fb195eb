/*
 * Feeds generated segments through classifySegment and checks three outcomes together: the
 * returned level, the value added to the energy history and the log line. The fixture supplies an
 * engine, a log and a classifier reading whose age the test chooses. A fresh confident reading can
 * decide alone; otherwise the signal's level, band ratio, form factor and rhythm do. The history
 * carries over between calls and feeds the rhythm score, so the order of calls within a test
 * matters.
 */
#include "SnoreDetectionEngineTestSupport.h"
#include <limits>

namespace {

using Engine = SnoreDetectionEngine;

TEST_F(EngineFixture, AllZeroSegmentIsSilenceWithZeroSpl) {
    const auto result = engine->classifySegment(std::vector<float>(5 * 48000, 0.0f), -160);
    // The zero here is a fixed result for silence, not a measured level, and the same 0 goes into
    // the history.
    EXPECT_EQ(result, (SegmentClassification{SnoreLevel::silence, BreathLabel::normal, 0.0f}));
    EXPECT_EQ(std::vector<float>(engine->energyHistory().begin(), engine->energyHistory().end()),
              std::vector<float>{0.0f});
    EXPECT_TRUE(logIsEmpty());
}

TEST_F(EngineFixture, FreshConfidentReadingDecidesEvenBelowMinus80) {
    setReading(0.5f, true, 1.0);
    const auto result = engine->classifySegment(tone(-89), 0);
    EXPECT_EQ(result.snoreLevel, SnoreLevel::quiet);
    // The reported value is the level plus 95, so -89 dBFS gives 6; the history keeps the -89
    // itself.
    EXPECT_NEAR(result.energydB, 6.0f, 1e-3);
    ASSERT_EQ(engine->energyHistory().size(), 1u);
    EXPECT_NEAR(engine->energyHistory()[0], -89.0f, 1e-3);
    const QString log = logText();
    EXPECT_TRUE(log.contains("[INFO] [SnoreDetectionEngine.cpp:")) << log.toStdString();
    EXPECT_TRUE(log.contains("Classify: SNORE (apple_ml(50%)) energy=-89.0dBFS, spl≈6dB → Quiet"))
        << log.toStdString();
}

struct QuietCase {
    float dBFS;
    SnoreLevel level;
};

class QuietSegments : public EngineFixture, public ::testing::WithParamInterface<QuietCase> {};

// These segments store 0 in the history instead of their measured level and write no log line. The
// reading would be strong enough to decide, so only its age rules it out.
TEST_P(QuietSegments, WithoutFreshReadingAreNoiseOrSilenceSilently) {
    setReading(0.9f, true, 8.0); // exactly 8 s old: stale
    const auto result = engine->classifySegment(tone(GetParam().dBFS), 0);
    EXPECT_EQ(result.snoreLevel, GetParam().level) << GetParam().dBFS;
    EXPECT_EQ(engine->energyHistory().back(), 0.0f);
    EXPECT_TRUE(logIsEmpty());
}

// The step from noise to silence lies between -84.9 and -86 dBFS.
INSTANTIATE_TEST_SUITE_P(Levels, QuietSegments,
                         ::testing::Values(QuietCase{-82, SnoreLevel::noise},
                                           QuietCase{-84.9f, SnoreLevel::noise},
                                           QuietCase{-86, SnoreLevel::silence},
                                           QuietCase{-95, SnoreLevel::silence}));

TEST_F(EngineFixture, ReadingWithoutResultTimeIsNeverFresh) {
    // Full confidence and a detection do not help without a valid time: the result is the same
    // noise as for -82 dBFS with a stale reading.
    readings.value = {1.0f, true, QDateTime(), {}, 0};
    EXPECT_EQ(engine->classifySegment(tone(-82), 0).snoreLevel, SnoreLevel::noise);
}

TEST_F(EngineFixture, PrimaryBandRuleCatchesBurstyLowTone) {
    const auto result = engine->classifySegment(burstyTone(-50), 0);
    // -50 dBFS lies above the limit of -55 for loud and not above -45 for epic. The form factor of
    // 2.2 falls inside the primary rule's range of 1.5 to 5.0.
    EXPECT_EQ(result.snoreLevel, SnoreLevel::loud);
    const QString log = logText();
    EXPECT_TRUE(log.contains("Classify: SNORE (heuristic_primary(pr=")) << log.toStdString();
    EXPECT_TRUE(log.contains(",ff=2.2)) energy=-50.0dBFS, spl≈45dB → Loud")) << log.toStdString();
    EXPECT_NEAR(engine->energyHistory().back(), -50.0f, 1e-3);
}

TEST_F(EngineFixture, SteadyLowToneIsNoiseWithoutReadingButFusionWithWeakFreshOne) {
    // A steady sine has a form factor of about 1.11, too low for the primary and rhythm rules,
    // however much of its energy is in the low band.
    EXPECT_EQ(engine->classifySegment(tone(-50), 0).snoreLevel, SnoreLevel::noise);
    EXPECT_TRUE(logText().contains(", form=1.11, rhythm=0.50, spl≈45)"));

    // At 7.9 s the reading is still fresh. Its 0.3 exceeds fusion's 0.2, and since 1.11 also
    // misses fusion's form limit, the band ratio is what satisfies the rule.
    setReading(0.3f, true, 7.9); // not enough for the classifier-led rule, enough for fusion
    EXPECT_EQ(engine->classifySegment(tone(-44.8f), 0).snoreLevel, SnoreLevel::epic);
    EXPECT_TRUE(logText().contains(
        "Classify: SNORE (apple+heuristic(30%)) energy=-44.8dBFS, spl≈50dB → Epic"));
}

TEST_F(EngineFixture, ShortSegmentHasNoSpectrumSoOnlyFusionCouldHelp) {
    // 400 of 1024 samples at ±a: form factor 1/√0.390625 = 1.6.
    const float a = float(std::pow(10.0, -50.0 / 20.0) / 0.625);
    // The filled share is 400/1024 = 0.390625 with root 0.625, so dividing the amplitude by 0.625
    // brings the RMS back to -50 dBFS.
    std::vector<float> s(1024, 0.0f);
    for (std::size_t n = 0; n < 400; ++n)
        s[n] = n % 2 ? a : -a;
    // The form factor of 1.6 would pass the primary rule, so the ratio of 0.00 is what leaves this
    // as noise.
    EXPECT_EQ(engine->classifySegment(s, 0).snoreLevel, SnoreLevel::noise);
    EXPECT_TRUE(logText().contains(
        "Classify: noise (apple=0.00, primary=0.00, form=1.60, rhythm=0.50, spl≈45)"))
        << logText().toStdString();
}

TEST_F(EngineFixture, InvalidSampleRateMeansNoSpectrumAndNormalBreathing) {
    for (const double rate : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        // The same burst is loud at a valid rate. Here its form factor is still 2.22, but the band
        // ratio drops to 0.
        engine->setSampleRate(rate);
        const auto result = engine->classifySegment(burstyTone(-50), 0);
        EXPECT_EQ(result.snoreLevel, SnoreLevel::noise) << rate;
        EXPECT_EQ(result.breathLabel, BreathLabel::normal) << rate;
    }
    EXPECT_TRUE(logText().contains("primary=0.00, form=2.22"));
}

TEST_F(EngineFixture, CorruptSamplesNeverCrashOrStoreNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto s = tone(-50);
    for (std::size_t n = 0; n < s.size(); n += 97)
        s[n] = nan;
    s[5] = std::numeric_limits<float>::infinity();
    // Finite, but its square is beyond the range of a float, so this tests overflow apart from NaN
    // and infinity.
    s[9] = 3e38f;
    for (const auto& samples : {s, std::vector<float>(4800, nan), std::vector<float>{}}) {
        const auto result = engine->classifySegment(samples, nan);
        EXPECT_TRUE(std::isfinite(result.energydB));
        // back() needs a stored value, so even the first, damaged segment must add one.
        EXPECT_TRUE(std::isfinite(engine->energyHistory().back()));
    }
    EXPECT_EQ(engine->classifySegment(nullptr, 100, 0).snoreLevel, SnoreLevel::silence);
}

TEST_F(EngineFixture, HistoryKeepsTheLastTenValues) {
    for (int i = 0; i < 12; ++i)
        engine->classifySegment(tone(-70 + float(i)), 0);
    ASSERT_EQ(engine->energyHistory().size(), Engine::kMaxHistorySize);
    // Twelve tones from -70 to -59 dBFS go in and the two oldest drop out, which leaves -68 in
    // front.
    EXPECT_NEAR(engine->energyHistory().front(), -68.0f, 1e-3);
    EXPECT_NEAR(engine->energyHistory().back(), -59.0f, 1e-3);
    engine->reset();
    EXPECT_TRUE(engine->energyHistory().empty());
    EXPECT_EQ(engine->sampleRate(), Engine::kDefaultSampleRate);
}

TEST_F(EngineFixture, RhythmScoreJudgesTheCurrentHistory) {
    for (const float v : {0.f, 30.f, 0.f, 30.f, 0.f, 0.f, 30.f, 0.f, 30.f, 0.f})
        engine->updateHistory(v); // peaks at 1, 3, 6, 8
    // The gaps are 2, 3 and 2, with mean 2.333 and deviation 0.471; the score matches 1 -
    // 0.471/2.333 = 0.798.
    EXPECT_NEAR(engine->computeRhythmicPatternScore(), 0.797968f, 1e-5);
    // The 30 that moves to index 0 no longer counts as a peak, having no left neighbour. The gaps
    // become 3 and 2, giving 1 - 0.5/2.5 = 0.8.
    engine->updateHistory(0.f); // the oldest value leaves: peaks at 2, 5, 7
    EXPECT_NEAR(engine->computeRhythmicPatternScore(), 0.8f, 1e-5);
}

TEST(SnoreDetectionEngineShared, IsOneInstanceWithDefaults) {
    SnoreDetectionEngine& engine = SnoreDetectionEngine::shared();
    EXPECT_EQ(&engine, &SnoreDetectionEngine::shared());
    EXPECT_EQ(engine.sensitivity(), SensitivityLevel::medium);
}

} // namespace
