/*
 * Checks the two audio inputs and the rule that decides when a microphone is lost. The file tests
 * write a known tone to a temporary WAV, replay it through a file input into a recording consumer,
 * and compare buffer sizes, frame times and samples with the tone. An input is prepared, then
 * started with its consumer; after that the manual mode moves data only when the test pumps it,
 * while the fast mode runs without pumping and the test waits for the finished signal. The
 * microphone tests need no sound hardware: states and times are handed straight to the watch.
 */
#include "platform/AudioInputFile.h"
#include "platform/AudioInputMicrophone.h"
#include "platform/AudioTestSignals.h"
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what it receives; the buffer contents are copied because they are valid only in the call.
struct RecordingConsumer : AudioInputConsumer {
    void consumeBuffer(const float* samples, int frames, std::int64_t sampleTime) override {
        sizes.push_back(frames);
        times.push_back(sampleTime);
        all.insert(all.end(), samples, samples + frames);
    }
    std::vector<int> sizes;
    std::vector<std::int64_t> times;
    std::vector<float> all;
};

class FileAudioInputTest : public ::testing::Test {
protected:
    // 10000 frames are not a multiple of 4096, so the last buffer of the file is a short one. A
    // failed assertion here keeps the test body from running without its file.
    void SetUp() override {
        tone = sine(10000, 8000);
        ASSERT_TRUE(writeWav16(dir.filePath("night.wav"), tone, 1, 8000));
    }
    QTemporaryDir dir;
    std::vector<float> tone;
};

TEST_F(FileAudioInputTest, ManualPumpingDeliversTheWholeFileIn4096FrameBuffersThenFinishesOnce) {
    FileAudioInput input(dir.filePath("night.wav"), FileAudioInput::Mode::manual);
    QSignalSpy finished(&input, &AudioInput::finished);
    ASSERT_TRUE(input.prepare(nullptr));
    EXPECT_DOUBLE_EQ(input.sampleRate(), 8000);
    RecordingConsumer consumer;
    ASSERT_TRUE(input.start(&consumer, nullptr));

    // The result is the number of buffers: 10000 = 4096 + 4096 + 1808.
    EXPECT_EQ(input.runToEnd(), 3);
    EXPECT_FALSE(input.pump());
    EXPECT_EQ(consumer.sizes, (std::vector<int>{4096, 4096, 1808}));
    // Times count frames from the start of the file, so the third buffer begins at 2 × 4096 =
    // 8192.
    EXPECT_EQ(consumer.times, (std::vector<std::int64_t>{0, 4096, 8192}));
    ASSERT_EQ(consumer.all.size(), tone.size());
    // Frame 5000 lies in the second buffer, so this also checks the order. One 16-bit step is
    // about 0.00003, which the tolerance leaves room for.
    EXPECT_NEAR(consumer.all[5000], tone[5000], 1e-4);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(FileAudioInputTest, PausedOrStoppedManualInputDeliversNothing) {
    FileAudioInput input(dir.filePath("night.wav"));
    RecordingConsumer consumer;
    ASSERT_TRUE(input.prepare(nullptr));
    ASSERT_TRUE(input.start(&consumer, nullptr));
    ASSERT_TRUE(input.pump());
    input.pause();
    EXPECT_FALSE(input.pump());
    ASSERT_TRUE(input.resume(nullptr));
    EXPECT_TRUE(input.pump());
    input.stop();
    EXPECT_FALSE(input.pump());
    // Two of the file's three buffers arrived, so the refused pumps had data left: the pause and
    // the stop held them back, not the end of the file.
    EXPECT_EQ(consumer.sizes.size(), 2u);
}

TEST_F(FileAudioInputTest, FastThreadedModeDeliversEverythingAndSignalsTheEndOnTheOwnerThread) {
    FileAudioInput input(dir.filePath("night.wav"), FileAudioInput::Mode::fast);
    QSignalSpy finished(&input, &AudioInput::finished);
    RecordingConsumer consumer;
    ASSERT_TRUE(input.prepare(nullptr));
    ASSERT_TRUE(input.start(&consumer, nullptr));
    // Waiting runs this thread's event loop, which a signal queued from another thread needs in
    // order to arrive.
    ASSERT_TRUE(finished.wait(10000));
    // The consumer has no lock, so its vectors are read only after the end was signalled and the
    // input stopped.
    input.stop();
    EXPECT_EQ(consumer.all.size(), tone.size());
    EXPECT_EQ(input.framesDelivered(), std::int64_t(tone.size()));
}

TEST_F(FileAudioInputTest, ANonAudioFileFailsToPrepareWithAMessage) {
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all\n");
    // Closing writes out the buffered text, so the input meets the full file.
    text.close();
    FileAudioInput input(text.fileName());
    QString error;
    EXPECT_FALSE(input.prepare(&error));
    EXPECT_FALSE(error.isEmpty());
    RecordingConsumer consumer;
    EXPECT_FALSE(input.start(&consumer, &error));
}

TEST(MicrophoneAudioInputTest, WithoutAnInputDeviceFailsCleanly) {
    if (!QMediaDevices::audioInputs().isEmpty())
        GTEST_SKIP() << "this machine has a microphone";
    MicrophoneAudioInput input;
    QString error;
    EXPECT_FALSE(input.prepare(&error));
    EXPECT_EQ(error, "no audio input device");
    RecordingConsumer consumer;
    EXPECT_FALSE(input.start(&consumer, &error));
    // Stopping must be harmless even though the input never started.
    input.stop();
    EXPECT_EQ(input.sampleRate(), 0);
}

// A running microphone counts as lost when its source stops with an error, or when it has delivered
// nothing for ten seconds while not paused; a pause, or sound now and then, is no failure.
TEST(MicrophoneWatchTest, ASourceIsLostWhenItStopsWithAnErrorOrFallsSilentWhileRunning) {
    const struct {
        QAudio::State state;
        QAudio::Error error;
        const char* failure;
    } states[] = {{QAudio::StoppedState, QAudio::NoError, ""},
                  {QAudio::StoppedState, QAudio::IOError, "the audio input device failed"},
                  {QAudio::StoppedState, QAudio::FatalError, "the audio input device is not available"},
                  {QAudio::IdleState, QAudio::UnderrunError, ""},
                  {QAudio::ActiveState, QAudio::NoError, ""}};
    for (const auto& c : states)
        EXPECT_EQ(MicrophoneWatch::stateFailure(c.state, c.error), c.failure) << c.state << " " << c.error;

    const QString silent = QStringLiteral("the audio input device stopped delivering sound");
    MicrophoneWatch watch;
    EXPECT_EQ(watch.stall(60000), "") << "not running yet";
    watch.run(1000);
    EXPECT_EQ(watch.stall(1000 + MicrophoneWatch::kStallMs - 1), "");
    // Sound moves the start of the count from 1000 to 9000. With a ten-second limit, 11000 is then
    // only two seconds into the silence, and 19000 reaches the limit exactly.
    watch.delivered(9000);
    EXPECT_EQ(watch.stall(1000 + MicrophoneWatch::kStallMs), "") << "sound came in meanwhile";
    EXPECT_EQ(watch.stall(9000 + MicrophoneWatch::kStallMs), silent);
    watch.pause();
    EXPECT_EQ(watch.stall(100000), "") << "paused";
    watch.run(200000);
    EXPECT_EQ(watch.stall(200000 + MicrophoneWatch::kStallMs - 1), "") << "the pause's silence does not count";
    EXPECT_EQ(watch.stall(200000 + MicrophoneWatch::kStallMs), silent);
}

} // namespace
