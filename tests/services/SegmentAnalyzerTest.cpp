// The segment worker decides exactly as the engine does inline at the moment of the hand-over, in
// the order of the hand-over, and hands the results back only on the owner's thread.
#include "services/SegmentAnalyzer.h"
#include "SnoreDetectionEngineTestSupport.h"
#include <QThread>

namespace {

struct HandOver {
    std::vector<float> samples;
    SoundClassifierReading reading; ///< what the classifier has heard at the hand-over
    SensitivityLevel sensitivity;
};

class SegmentAnalyzerTest : public EngineFixture {
protected:
    SoundClassifierReading heard(float snore, const char* top, float topConfidence) const {
        return {snore, snore > 0.3f, clock.now().addSecs(-1), QString::fromLatin1(top),
                topConfidence};
    }

    std::vector<HandOver> night() const {
        const auto medium = SensitivityLevel::medium, low = SensitivityLevel::low;
        return {
            {tone(-89), heard(0.5f, "snoring", 0.5f), medium}, // the reading alone decides
            {burstyTone(-50), {}, medium},
            {burstyTone(-50), heard(0.0f, "dog", 0.95f), low}, // another sound overrules
            {burstyTone(-40), {}, medium},
            {std::vector<float>(5 * 48000, 0.0f), {}, medium},
            {burstyTone(-62), heard(0.25f, "snoring", 0.25f), medium},
        };
    }
};

TEST_F(SegmentAnalyzerTest, DecidesAsTheEngineInlineInHandOverOrder) {
    SnoreDetectionEngine inline_(clock, *logger, &readings);
    inline_.setSampleRate(kRate);
    std::vector<SegmentClassification> expected;
    std::vector<std::pair<SegmentClassification, double>> got;
    SegmentAnalyzer analyzer(*engine);
    const QThread* owner = QThread::currentThread();
    double elapsed = 0;
    for (const HandOver& segment : night()) {
        readings.value = segment.reading;
        inline_.setSensitivity(segment.sensitivity);
        expected.push_back(inline_.classifySegment(segment.samples, 0));
        elapsed += 5;
        analyzer.classify({segment.samples, kRate, elapsed}, segment.sensitivity,
                          [&](const SegmentClassification& verdict, CapturedSegment back) {
                              EXPECT_EQ(QThread::currentThread(), owner);
                              EXPECT_EQ(back.samples.size(), 5u * 48000);
                              got.emplace_back(verdict, back.elapsed);
                          });
        readings.value = heard(0.9f, "snoring", 0.9f); // later readings must not matter
    }
    EXPECT_TRUE(got.empty()) << "results wait for the owner to take them";
    analyzer.waitForIdle();

    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, expected[i]) << i;
        EXPECT_EQ(got[i].second, 5.0 * double(i + 1)) << i;
    }
    // The night covers each way a decision is made, so a lost reading or sensitivity shows.
    EXPECT_EQ(expected[0].snoreLevel, SnoreLevel::quiet);
    EXPECT_EQ(expected[1].snoreLevel, SnoreLevel::loud);
    EXPECT_EQ(expected[2].snoreLevel, SnoreLevel::noise);
    EXPECT_EQ(expected[4].snoreLevel, SnoreLevel::silence);
}

} // namespace
