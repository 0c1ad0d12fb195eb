// The sensitivity levels: medium and above decide by the fixed rules; low and very low let a fresh,
// confident reading of another sound (not a room's steady noise) overrule them, and very low asks the
// primary-band rule for more snore confidence than breathing gets.
#include "SnoreDetectionEngineTestSupport.h"

namespace {

struct SensitivityCase {
    const char* name;
    float snoreConfidence;
    bool detected;
    const char* heard;
    float heardConfidence;
    double ageSeconds;
    // Verdicts at very low, low, medium, high, very high for a segment the primary-band rule calls
    // loud snoring.
    std::array<SnoreLevel, 5> levels;
};

constexpr SnoreLevel N = SnoreLevel::noise, L = SnoreLevel::loud;

class Sensitivity : public EngineFixture, public ::testing::WithParamInterface<SensitivityCase> {};

TEST_P(Sensitivity, DecidesTheSegmentAtEachLevel) {
    const SensitivityCase& c = GetParam();
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
        engine->reset();
        engine->setSampleRate(kRate);
        engine->setSensitivity(SensitivityLevel(i));
        setReading(c.snoreConfidence, c.detected, c.ageSeconds);
        readings.value.topLabel = QString::fromLatin1(c.heard);
        readings.value.topConfidence = c.heardConfidence;
        EXPECT_EQ(engine->classifySegment(burstyTone(-50), 0).snoreLevel, c.levels[i])
            << c.name << " at sensitivity " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sensitivity,
    ::testing::Values(
        SensitivityCase{"confident speech", 0.02f, false, "speech", 0.95f, 1, {N, N, L, L, L}},
        SensitivityCase{"fairly sure of music", 0.02f, false, "music", 0.8f, 1, {N, L, L, L, L}},
        SensitivityCase{"unsure of a cough", 0.3f, false, "cough", 0.65f, 1, {L, L, L, L, L}},
        SensitivityCase{"stale speech", 0.02f, false, "speech", 0.95f, 8, {N, L, L, L, L}},
        // Breathing overrules nothing, yet as much snore confidence as breathing gets does not back the
        // band rule at very low.
        SensitivityCase{"breathing", 0.19f, false, "breathing", 0.19f, 1, {N, L, L, L, L}},
        SensitivityCase{"snoring heard is no other sound", 0.95f, false, "snoring", 0.95f, 1, {L, L, L, L, L}},
        SensitivityCase{"a quiet room's reading", 0.0f, false, "silence", 1.0f, 1, {N, L, L, L, L}},
        SensitivityCase{"weak snoring backs the band rule", 0.2f, false, "noise", 0.3f, 1, {L, L, L, L, L}},
        // A fan's steady sound is heard over snoring, not instead of it; alone it backs nothing.
        SensitivityCase{"snoring over a fan", 0.25f, false, "noise", 0.95f, 1, {L, L, L, L, L}},
        SensitivityCase{"a fan alone", 0.02f, false, "noise", 0.95f, 1, {N, L, L, L, L}},
        SensitivityCase{"no reading at all", 0.0f, false, "", 0.0f, 1, {N, L, L, L, L}},
        SensitivityCase{"classifier-led snoring is never overruled", 0.5f, true, "speech", 0.5f, 1,
                        {L, L, L, L, L}}));

TEST_F(EngineFixture, OverruledSegmentSaysWhy) {
    engine->setSensitivity(SensitivityLevel::low);
    setReading(0.02f, false, 1.0);
    readings.value.topLabel = QStringLiteral("laughter");
    readings.value.topConfidence = 0.93f;
    EXPECT_EQ(engine->classifySegment(burstyTone(-50), 0).snoreLevel, SnoreLevel::noise);
    const QString log = logText();
    EXPECT_TRUE(log.contains("Classify: noise (heard laughter(93%) at sensitivity 2, overrules "
                             "heuristic_primary(pr="))
        << log.toStdString();
    EXPECT_TRUE(log.contains(",ff=2.2)) energy=-50.0dBFS, spl≈45dB")) << log.toStdString();
}

} // namespace
