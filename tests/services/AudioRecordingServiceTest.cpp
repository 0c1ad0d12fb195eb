/*
 * Feeds the recording service with numbered samples and checks how it cuts them into five-second
 * segments, meters them and keeps its state across pause, stop and failure. Starting a recording
 * makes the service call an input factory, which normally yields a push input that the test then
 * feeds buffer by buffer. Each buffer goes to the classifier sink, and completed segments come
 * back through a callback into a list. Elapsed time follows a manual clock and is independent of
 * how much audio was delivered. Two tests leave this single-threaded path, one with a file input
 * and one with a separate audio thread, and need the event loop to receive their segments.
 */
#include "services/AudioRecordingService.h"
#include "common/LogLines.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "platform/AudioInputFile.h"
#include "platform/AudioInputPush.h"
#include "platform/AudioTestSignals.h"
#include "platform/Scheduler.h"
#include "services/SoundClassifierReading.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Records what the service passes to the classifier, so tests can check the start rate, the
// position of each buffer and the number of stops.
struct FakeSink : AudioBufferSink {
    void startAnalysis(double rate) override { startRates.push_back(rate); }
    void analyzeBuffer(const float*, int frames, std::int64_t sampleTime) override {
        times.push_back(sampleTime);
        frameCounts.push_back(frames);
    }
    void stopAnalysis() override { ++stops; }
    std::vector<double> startRates;
    std::vector<std::int64_t> times;
    std::vector<int> frameCounts;
    int stops = 0;
};

struct Segment {
    std::vector<float> samples;
    // In decibels, 20·log10 of the RMS, and taken from the buffer that completed the segment, not
    // averaged over it.
    float level;
    double rate;
};

class AudioRecordingServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentsDirectory(dir.path());
        logger = std::make_unique<AppLogger>(dir.filePath("log.txt"));
        // The factory runs at every start and reads makeInput, rate and prepareError at that
        // moment, so a test sets them before calling start().
        service = std::make_unique<AudioRecordingService>(
            [this]() -> std::unique_ptr<AudioInput> {
                if (!makeInput)
                    return nullptr;
                auto input = std::make_unique<PushAudioInput>(rate);
                input->setPrepareError(prepareError);
                // Ownership goes to the service. This pointer only lets the test feed the input of
                // the latest start.
                push = input.get();
                return input;
            },
            &sink, scheduler, *logger);
    }
    // The documents directory is global to the process. Left set, it would point later tests at a
    // temporary folder that is gone.
    void TearDown() override { setDocumentsDirectory({}); }

    // Returns nullopt on success and the error message otherwise.
    std::optional<QString> start(RecordingMode mode = RecordingMode::snoreOnly) {
        return service->startRecording(night, mode, [this](float level, std::vector<float> s, double r) {
            segments.push_back({std::move(s), level, r});
        });
    }
    // Buffer k holds the values k*4096 … k*4096+4095 scaled down, so joins and gaps show.
    void deliverRamp(int buffers, int frames = 4096) {
        // Each sample's value tells its position in the stream, and `next` carries on between
        // calls, so checking the first and last sample of a segment is enough to reveal a shift.
        std::vector<float> buffer(static_cast<std::size_t>(frames));
        for (int b = 0; b < buffers; ++b) {
            for (int i = 0; i < frames; ++i)
                buffer[std::size_t(i)] = float(next++) * 1e-7f;
            // A paused input refuses the buffer, so this helper may be used only while recording
            // runs.
            ASSERT_TRUE(push->deliver(buffer));
        }
    }
    QStringList logLines() { return loggedLines(*logger, 3); }

    QTemporaryDir dir;
    std::unique_ptr<AppLogger> logger;
    ManualScheduler scheduler{QDateTime(QDate(2024, 3, 1), QTime(23, 0))};
    FakeSink sink;
    // Declared after the logger, clock and sink it was given, so it is destroyed before them.
    std::unique_ptr<AudioRecordingService> service;
    PushAudioInput* push = nullptr;
    double rate = 48000;
    bool makeInput = true;
    QString prepareError;
    QUuid night = QUuid::fromString(QStringLiteral("{6f1c2a9e-0b7d-4c3e-9a51-2d8e4f6a7b10}"));
    std::vector<Segment> segments;
    std::int64_t next = 0;
};

TEST_F(AudioRecordingServiceTest, StartCreatesTheNightFolderLogsAndStartsTheClassifier) {
    ASSERT_EQ(start(RecordingMode::snoreEpisodesAndSounds), std::nullopt);
    EXPECT_TRUE(service->isRecording());
    EXPECT_FALSE(service->isPaused());
    EXPECT_EQ(service->sampleRate(), 48000);
    // The folder is the night's id in upper case without braces, although the id was parsed from
    // lower case.
    EXPECT_TRUE(QDir(dir.filePath("AudioSessions/6F1C2A9E-0B7D-4C3E-9A51-2D8E4F6A7B10")).exists());
    EXPECT_EQ(sink.startRates, std::vector<double>{48000});
    EXPECT_EQ(logLines(), QStringList{"Recording started. sampleRate=48000.0, mode=Snore Episodes And Sounds, "
                                      "sessionID=6F1C2A9E-0B7D-4C3E-9A51-2D8E4F6A7B10"});
}

TEST_F(AudioRecordingServiceTest, TheFirstSegmentComesWithThe59thBufferAndTheNextFollowsWithoutGap) {
    ASSERT_EQ(start(), std::nullopt);
    // 58 × 4096 is 237,568, short of the 240,000 samples in five seconds at 48 kHz. The 59th
    // buffer brings 241,664, which leaves 1,664 for the next segment.
    deliverRamp(58);
    EXPECT_TRUE(segments.empty());
    deliverRamp(1);
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(segments[0].samples.size(), 240000u);
    EXPECT_EQ(segments[0].rate, 48000);
    EXPECT_FLOAT_EQ(segments[0].samples.back(), 239999 * 1e-7f);
    deliverRamp(58); // 1664 kept + 58 × 4096 = 239,232: not yet
    EXPECT_EQ(segments.size(), 1u);
    deliverRamp(1);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_FLOAT_EQ(segments[1].samples.front(), 240000 * 1e-7f);
    EXPECT_FLOAT_EQ(segments[1].samples.back(), 479999 * 1e-7f);
    EXPECT_EQ(sink.times.size(), 118u);
    // The sink's time is the position of the buffer's first sample. It gets all 118 buffers
    // directly, without waiting for segments.
    EXPECT_EQ(sink.times[117], 117 * 4096);
}

TEST_F(AudioRecordingServiceTest, SegmentLengthIsTheWholePartOfFiveSecondsAtTheRealRate) {
    rate = 44100.7;
    ASSERT_EQ(start(), std::nullopt);
    // Five seconds at 44,100.7 Hz are 220,503.5 samples, cut to 220,503. 53 buffers hold 217,088,
    // so the 54th completes the segment.
    deliverRamp(54); // 221,184 ≥ 220,503
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].samples.size(), 220503u);
}

// Below 819.2 Hz a segment is shorter than a 4096-frame buffer, so one buffer may complete two
// segments: each must still be exactly N samples, with no gap, no overlap and no backlog.
TEST_F(AudioRecordingServiceTest, EverySegmentIsWholeAndContiguousAtAnyRate) {
    const struct {
        double rate;
        std::size_t length;
    } cases[] = {{400, 2000}, {800, 4000}, {819, 4095}, {820, 4100}, {8000, 40000}, {22050, 110250}};
    for (const auto& c : cases) {
        rate = c.rate;
        segments.clear();
        // The ramp restarts with each recording, because the expected values below count from its
        // first sample.
        next = 0;
        ASSERT_EQ(start(), std::nullopt) << c.rate;
        const int buffers = int(12 * c.length / 4096) + 3; // about twelve segments' worth
        deliverRamp(buffers);
        // Division rounds down, since an unfinished segment is not delivered. At 400 Hz, 8 buffers
        // hold 32,768 samples, which gives 16 segments.
        const std::size_t expected = std::size_t(buffers) * 4096 / c.length;
        ASSERT_EQ(segments.size(), expected) << c.rate;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            ASSERT_EQ(segments[i].samples.size(), c.length) << c.rate << " #" << i;
            ASSERT_FLOAT_EQ(segments[i].samples.front(), float(i * c.length) * 1e-7f) << c.rate << " #" << i;
            ASSERT_FLOAT_EQ(segments[i].samples.back(), float((i + 1) * c.length - 1) * 1e-7f) << c.rate;
        }
        EXPECT_EQ(service->droppedSegments(), 0) << c.rate;
        service->stopRecording();
    }
}

// A 5-second segment of a few hundred samples is no audio to analyse; such an input is refused.
TEST_F(AudioRecordingServiceTest, ARateBelow100HzIsRefusedAtStart) {
    for (double low : {0.1, 20.0, 99.9}) {
        rate = low;
        const auto error = start();
        ASSERT_TRUE(error.has_value()) << low;
        EXPECT_TRUE(error->contains("too low")) << error->toStdString();
        EXPECT_FALSE(service->isRecording());
    }
    // The limit itself is accepted; 99.9 above is not.
    rate = 100;
    EXPECT_EQ(start(), std::nullopt);
    deliverRamp(3); // 12,288 samples: 24 segments of 500 in three buffers
    EXPECT_EQ(segments.size(), 24u);
    EXPECT_EQ(service->droppedSegments(), 0);
}

TEST_F(AudioRecordingServiceTest, MetersFollowEachBufferAndTheWaveformKeepsTheLast200) {
    ASSERT_EQ(start(), std::nullopt);
    for (int b = 0; b < 250; ++b)
        push->deliver(sine(4096, 48000, 1000, 0.001f * float(b % 50)));
    const QList<float> waveform = service->waveformSamples();
    // After 250 buffers the first 50 have been pushed out, so entry i belongs to buffer 50 + i.
    // The tolerance is needed because 4096 frames are not a whole number of 48-sample periods.
    ASSERT_EQ(waveform.size(), 200);
    // Buffer b has RMS ≈ 0.001·(b mod 50)/√2, meter = 5·RMS.
    for (int i = 0; i < 200; i += 17)
        EXPECT_NEAR(waveform[i], 5 * 0.001 * ((50 + i) % 50) / std::sqrt(2.0), 1e-4) << i;
    EXPECT_NEAR(service->currentDB(), 20 * std::log10(0.049 / std::sqrt(2.0)), 0.01);

    push->deliver(std::vector<float>(4096, 0.0f));
    EXPECT_EQ(service->currentLevel(), 0.0f);
    // Silence has a floor of -140 dB instead of the logarithm of zero. It differs from the -160 dB
    // shown once recording has stopped.
    EXPECT_FLOAT_EQ(service->currentDB(), -140.0f);
    push->deliver(std::vector<float>(4096, 0.9f));
    EXPECT_EQ(service->currentLevel(), 1.0f) << "meter is limited to 1";
}

TEST_F(AudioRecordingServiceTest, PauseKeepsElapsedTimeAndJoinsSamplesAcrossIt) {
    ASSERT_EQ(start(), std::nullopt);
    deliverRamp(30);
    scheduler.advance(10);
    EXPECT_NEAR(service->elapsedTime(), 10.0, 1e-9);
    service->pauseRecording();
    EXPECT_TRUE(service->isPaused());
    // Refused while paused. Had it been kept, the 0.5 values would sit in the segment from sample
    // 122,880 on, where the ramp check would find them.
    EXPECT_FALSE(push->deliver(std::vector<float>(4096, 0.5f)));
    scheduler.advance(60);
    EXPECT_NEAR(service->elapsedTime(), 10.0, 1e-9);
    service->resumeRecording();
    scheduler.advance(5);
    EXPECT_NEAR(service->elapsedTime(), 15.0, 1e-9);
    // 30 buffers before the pause and 29 after make the 59 that complete a segment, so the samples
    // from before the pause must have been kept.
    deliverRamp(29);
    ASSERT_EQ(segments.size(), 1u);
    for (std::size_t i = 0; i < segments[0].samples.size(); i += 4999)
        ASSERT_FLOAT_EQ(segments[0].samples[i], float(i) * 1e-7f) << i;
    EXPECT_EQ(logLines().mid(1), (QStringList{"Recording paused at elapsed=10s", "Recording resumed at elapsed=10s"}));
}

TEST_F(AudioRecordingServiceTest, PauseOrResumeInTheWrongStateChangesAndLogsNothing) {
    service->pauseRecording();
    service->resumeRecording();
    ASSERT_EQ(start(), std::nullopt);
    service->resumeRecording();
    EXPECT_FALSE(service->isPaused());
    // The one line is that of the start.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(AudioRecordingServiceTest, StopTwiceResetsTheMetersEachTimeAndKeepsElapsedTime) {
    ASSERT_EQ(start(), std::nullopt);
    push->deliver(std::vector<float>(4096, 0.1f));
    scheduler.advance(3);
    QSignalSpy recording(service.get(), &AudioRecordingService::isRecordingChanged);
    EXPECT_EQ(service->stopRecording(), std::nullopt);
    // A second stop is allowed and not skipped: the sink is stopped and the log line written
    // again, but isRecordingChanged is sent once, as the state no longer changes.
    EXPECT_EQ(service->stopRecording(), std::nullopt);
    EXPECT_EQ(recording.count(), 1);
    EXPECT_FALSE(service->isRecording());
    EXPECT_EQ(service->currentLevel(), 0.0f);
    EXPECT_EQ(service->currentDB(), -160.0f);
    EXPECT_TRUE(service->waveformSamples().isEmpty());
    // Unlike the meters, the elapsed time survives the stop and can still be read afterwards.
    EXPECT_NEAR(service->elapsedTime(), 3.0, 1e-9);
    EXPECT_EQ(sink.stops, 2);
    EXPECT_EQ(logLines().mid(1), (QStringList{"Recording stopped. File: none", "Recording stopped. File: none"}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(AudioRecordingServiceTest, AMissingOrRefusedDeviceFailsTheStartWithItsMessage) {
    makeInput = false;
    EXPECT_EQ(start(), QStringLiteral("no audio input device"));
    makeInput = true;
    prepareError = QStringLiteral("device busy");
    EXPECT_EQ(start(), QStringLiteral("device busy"));
    EXPECT_FALSE(service->isRecording());
    // A refused start must leave no timer behind.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(AudioRecordingServiceTest, AFileRecordingFlowsIntoSegmentsThroughTheAudioThread) {
    // 12.5 s at 22,050 Hz, quiet for 6 s then loud: two whole segments, the rest is discarded at stop.
    std::vector<float> audio = sine(275625, 22050, 300, 0.01f);
    const std::vector<float> loud = sine(275625, 22050, 300, 0.5f);
    // The loud part begins at sample 132,300, inside the second segment, which covers 110,250 to
    // 220,499. The first segment ends before it and stays quiet.
    std::copy(loud.begin() + 132300, loud.end(), audio.begin() + 132300);
    ASSERT_TRUE(writeWav16(dir.filePath("night.wav"), audio, 1, 22050));
    service->setInputFactory([this] {
        return std::make_unique<FileAudioInput>(dir.filePath("night.wav"), FileAudioInput::Mode::fast);
    });
    // Attached before the start, since a file read in fast mode may end soon after.
    QSignalSpy finished(service.get(), &AudioRecordingService::inputFinished);
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(service->sampleRate(), 22050);
    // Waiting also runs the event loop, through which segments from the audio thread reach this
    // one.
    ASSERT_TRUE(finished.wait(20000));
    service->stopRecording();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].samples.size(), 110250u);
    // Sample 30,000 of the second segment is 110,250 + 30,000 in the file. The tolerance covers
    // the rounding to 16 bits.
    EXPECT_NEAR(segments[1].samples[30000], audio[140250], 1e-4);
    // The level is that of the buffer completing the segment: quiet for the first, loud for the second.
    EXPECT_NEAR(segments[0].level, 20 * std::log10(0.01 / std::sqrt(2.0)), 0.5);
    EXPECT_NEAR(segments[1].level, 20 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
    EXPECT_EQ(service->droppedSegments(), 0);
}

TEST_F(AudioRecordingServiceTest, ABusyOwnerThreadLosesNoSegmentUntilAMinuteIsWaiting) {
    rate = 8192; // 40,960-sample segments of ten buffers
    const struct {
        int seconds;
        std::size_t delivered;
        std::int64_t dropped;
    } cases[] = {{30, 6, 0}, {60, 12, 0}, {70, 12, 2}};
    for (const auto& c : cases) {
        segments.clear();
        ASSERT_EQ(start(), std::nullopt);
        // The audio thread runs while this thread is blocked in join().
        std::thread audio([&] { deliverRamp(c.seconds * 2); });
        audio.join();
        // Segments finished on another thread are queued for the owner's event loop, so none
        // arrive before processEvents().
        EXPECT_TRUE(segments.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(segments.size(), c.delivered) << c.seconds;
        EXPECT_EQ(service->droppedSegments(), c.dropped) << c.seconds;
        // The survivors are the first twelve in unbroken order, so it is the newest segments that
        // are given up when the queue is full.
        for (std::size_t i = 0; i < segments.size(); ++i)
            ASSERT_FLOAT_EQ(segments[i].samples[7], float(i * 40960 + 7) * 1e-7f) << i;
        service->stopRecording();
        next = 0;
    }
    EXPECT_TRUE(logLines().contains("Audio segments dropped: 2"));
}
} // namespace

namespace {
// A write killed half-way leaves its temporary file beside the clip it was to become.
TEST_F(AudioRecordingServiceTest, StartRemovesOnlyTheClipWritersUnfinishedFiles) {
    // The folder belongs to another night, so the clean-up at start must reach beyond the folder
    // of the night being recorded.
    const QDir earlier(dir.filePath("AudioSessions/0A1B2C3D-0000-4000-8000-000000000001"));
    ASSERT_TRUE(earlier.mkpath("."));
    // To be removed, a name needs clip_, a whole number that may be negative, .m4a and a suffix of
    // exactly six characters. The suffixes tmp and Ab3dE9x have three and seven, so those files
    // stay.
    const struct {
        const char* name;
        bool kept;
    } files[] = {{"clip_125.m4a.Ab3dE9", false}, {"clip_-3.m4a.000000", false},
                 {"clip_125.m4a", true},        {"clip_125.m4a.tmp", true},
                 {"notes.m4a.Ab3dE9", true},    {"clip_125.m4a.Ab3dE9x", true}};
    for (const auto& f : files) {
        QFile file(earlier.filePath(f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(start(), std::nullopt);
    // The files are checked once the audio writer is idle, because the return of start() alone
    // does not show that the clean-up is done.
    service->audioWriter().waitForIdle();
    for (const auto& f : files)
        EXPECT_EQ(QFile::exists(earlier.filePath(f.name)), f.kept) << f.name;
}
} // namespace
