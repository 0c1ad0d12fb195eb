// A whole night through the real capture service, segment classifier, sound classifier, clip
// writer and store: a generated recording replayed at full speed.
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include "platform/AudioFiles.h"
#include "viewmodels/NightPipeline.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {
constexpr double kRate = 22050;

/// 20 s of near silence, 20 s of breathing-like noise, 20 s of snoring-like bursts.
std::vector<float> generatedNight() {
    // The fixed seed repeats the same noise on each run with a given standard library.
    // normal_distribution may differ between libraries, so the samples themselves are not
    // compared.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.f, 1.f);
    std::vector<float> samples(std::size_t(60 * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        float value = 0.00002f * noise(random); // about -94 dBFS: a silent room
        // The noise swells and fades between 0 and 0.01 over a 4 s cycle, which is 15 breaths a
        // minute.
        if (t >= 20 && t < 40)
            value += 0.01f * noise(random) * float(0.5 + 0.5 * std::sin(2 * M_PI * t / 4));
        if (t >= 40) {
            // Each 3.5 s cycle has a burst of 1.2 s, shaped as half a sine wave, and then 2.3 s
            // without tone. Phase counts from time 0, so at 40 s it is already 1.5 and the first
            // burst starts at 42 s.
            const double phase = std::fmod(t, 3.5);
            const float envelope = phase < 1.2 ? float(std::sin(M_PI * phase / 1.2)) : 0.f;
            float tone = 0;
            // A 110 Hz tone with overtones at 220, 330 and 440 Hz, each weaker than the last. The
            // weights add up to about 2.08, so after the factor 0.35 the peak stays below 0.73 and
            // cannot clip.
            for (int h = 1; h <= 4; ++h)
                tone += float(std::sin(2 * M_PI * 110 * h * t)) / float(h);
            value += 0.35f * envelope * tone;
        }
        samples[i] = value;
    }
    return samples;
}

class NightPipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The documents directory is a global setting, so TearDown() has to reset it before the
        // temporary folder is deleted.
        setDocumentsDirectory(dir.path());
        const auto night = generatedNight();
        ASSERT_TRUE(writeCafFloat32(recording, night.data(), night.size(), kRate));
        container = ModelContainer::openInMemory();
        ASSERT_TRUE(container);
    }
    void TearDown() override { setDocumentsDirectory({}); }

    QTemporaryDir dir;
    // Built from dir, which must therefore be declared first.
    QString recording = dir.filePath("night.caf");
    std::unique_ptr<ModelContainer> container;
};

TEST_F(NightPipelineTest, ARecordingBecomesAStoredNightWithClipsAndScores) {
    NightOptions options;
    options.recordingMode = "Snore Episodes And Sounds";
    options.factorIDs = {"alcohol"};
    options.start = QDateTime(QDate(2025, 3, 12), QTime(23, 0), Qt::UTC);
    NightPipeline pipeline(container->mainContext());
    const NightResult result = pipeline.analyzeFile(recording, options);
    ASSERT_TRUE(result.session) << result.error.toStdString();

    const auto stored = container->mainContext().fetchSessions().value();
    ASSERT_EQ(stored.size(), 1u);
    const SessionPtr& night = stored[0];
    EXPECT_EQ(night, result.session);
    // 60 s of sound in 12 segments makes 5 s each, and the end date lies 60 s after the given
    // start.
    EXPECT_EQ(night->segments().size(), 12u);
    EXPECT_EQ(night->endDate(), options.start->addSecs(60));
    EXPECT_EQ(night->factorIDs(), QStringList{"alcohol"});
    EXPECT_EQ(night->breathingRate(), 15.f);

    int snoring = 0;
    for (const auto& segment : night->segments()) {
        const auto level = enumFromRaw<SnoreLevel>(segment->snoreLevel());
        ASSERT_TRUE(level.has_value());
        snoring += isSnoring(*level) ? 1 : 0;
        // Only the quiet opening is tied to an exact level. The rest of the night just has to
        // contain at least one snoring segment, which leaves the classifier some freedom.
        if (segment->startTime() <= 20) {
            EXPECT_EQ(*level, SnoreLevel::silence) << segment->startTime();
        }
    }
    EXPECT_GE(snoring, 1);
    EXPECT_GT(night->snoreScore(), 0.f);
    ASSERT_FALSE(night->audioSamples().empty());
    for (const auto& clip : night->audioSamples()) {
        // Stored paths are relative and grouped under the night's own id.
        EXPECT_TRUE(clip->filePath().startsWith("AudioSessions/" + night->idString() + "/"));
        const auto info = readAudioFileInfo(*clip->fileURL());
        ASSERT_TRUE(info.has_value()) << clip->filePath().toStdString();
        // The clip is opened again and its real length compared with the stored one, with 0.2 s of
        // leeway.
        EXPECT_NEAR(info->durationSeconds, clip->duration(), 0.2);
    }

    // Flush first, so that the text read back includes the lines logged so far.
    AppLogger::shared().flush();
    const QString log = AppLogger::shared().readLogs();
    EXPECT_TRUE(log.contains("] Session started: " + night->idString()));
    EXPECT_TRUE(log.contains("] Segment #12: "));
    EXPECT_TRUE(log.contains("] Session saved: segments=12, "));
}

TEST_F(NightPipelineTest, BadInputsGiveAClearErrorAndStoreNothing) {
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    // 3 s of silence is valid audio but shorter than a single 5 s segment.
    const std::vector<float> shortClip(std::size_t(kRate * 3), 0.f);
    ASSERT_TRUE(writeCafFloat32(dir.filePath("short.caf"), shortClip.data(), shortClip.size(), kRate));

    NightPipeline pipeline(container->mainContext());
    // The three inputs fail in different ways: no file, a file that is not audio, and audio too
    // short to analyse. In each case the message must begin with the path, so the user can tell
    // which file it concerns.
    for (const QString& path : {dir.filePath("missing.wav"), dir.filePath("notes.txt"),
                                dir.filePath("short.caf")}) {
        const NightResult result = pipeline.analyzeFile(path, {});
        EXPECT_FALSE(result.session);
        EXPECT_TRUE(result.error.startsWith(path)) << result.error.toStdString();
    }
    EXPECT_EQ(container->mainContext().fetchSessions().value().size(), 0u);
}

TEST_F(NightPipelineTest, AStopRequestStoresTheNightUpToWhereItGot) {
    NightPipeline pipeline(container->mainContext());
    int calls = 0;
    const NightResult result = pipeline.analyzeFile(recording, {}, [&](double) {
        // The progress callback asks for the stop from inside the analysis, and the equality test
        // makes it ask just once. The night must then be marked as interrupted and hold fewer than
        // 12 segments, yet still be stored.
        if (++calls == 100)
            pipeline.requestStop();
    });
    ASSERT_TRUE(result.session);
    EXPECT_TRUE(result.interrupted);
    EXPECT_LT(result.session->segments().size(), 12u);
    EXPECT_EQ(container->mainContext().fetchSessions().value().size(), 1u);
}
} // namespace
