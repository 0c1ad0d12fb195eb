/*
 * Checks the system audio player on a real WAV file and the factory on files it cannot read. The
 * fixture creates the player for each test, and playback itself is tried only where no audio
 * output exists, so nothing is heard.
 */
#include "platform/AudioPlayer.h"
#include "platform/AudioTestSignals.h"
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 44100 samples at 22050 Hz last exactly 2 seconds, the duration the tests expect.
        ASSERT_TRUE(writeWav16(dir.filePath("tone.wav"), sine(44100, 22050), 1, 22050));
        player = AudioPlayerFactory::system().create(dir.filePath("tone.wav"), &error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use player
        // without a null check.
        ASSERT_TRUE(player) << error.toStdString();
    }
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<AudioPlayer> player;
};

TEST_F(AudioPlayerTest, ReportsDurationAndKeepsSettingsWithinRange) {
    EXPECT_NEAR(player->duration(), 2.0, 1e-9);
    EXPECT_FALSE(player->isPlaying());
    player->setVolume(1.7f);
    EXPECT_EQ(player->volume(), 1.0f);
    player->setVolume(-0.2f);
    EXPECT_EQ(player->volume(), 0.0f);
    player->setNumberOfLoops(-1);
    EXPECT_EQ(player->numberOfLoops(), -1);
    player->setCurrentTime(1.25);
    EXPECT_NEAR(player->currentTime(), 1.25, 1e-4);
    // A position past the end lands on the end: 99 becomes 2.0.
    player->setCurrentTime(99);
    EXPECT_NEAR(player->currentTime(), 2.0, 1e-4);
}

TEST_F(AudioPlayerTest, PlayWithoutAnOutputDeviceFailsWithAMessage) {
    if (!QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "this machine has an audio output";
    EXPECT_FALSE(player->play());
    EXPECT_EQ(player->errorString(), "no audio output device");
    EXPECT_FALSE(player->isPlaying());
    player->stop();
}

TEST(AudioPlayerFactoryTest, UnreadableFilesGiveNoPlayerAndAnError) {
    QTemporaryDir dir;
    QFile text(dir.filePath("x.m4a"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("garbage that is not audio");
    text.close();
    // One file exists but holds no audio, the other does not exist; both must give null and a
    // message.
    for (const QString& path : {text.fileName(), dir.filePath("absent.m4a")}) {
        QString error;
        EXPECT_EQ(AudioPlayerFactory::system().create(path, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
