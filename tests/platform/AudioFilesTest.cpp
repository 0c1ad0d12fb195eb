/*
 * Generated tones are written as WAV, AAC or CAF files into a temporary folder, then read back
 * through the whole-file decoder, the info reader or the piecewise reader. Formats that keep
 * samples are compared sample by sample, while lossy AAC is compared by length and RMS level.
 * Further tests cover clips written in sequence, the FFmpeg log level, and writes and files that
 * must fail with an error text.
 */
#include "platform/AacFileWriter.h"
#include "platform/AudioFiles.h"
#include "platform/AudioTestSignals.h"
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// GoogleTest makes a new fixture for each test, so each has its own empty folder, deleted along
// with the fixture. Tests that list the folder depend on this.
class AudioFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Long enough for several of the reader's PCM packets, with a partial one at the end.
TEST_F(AudioFilesTest, MonoWavDecodesToItsSamplesAndReportsLengthAndRate) {
    const std::vector<float> tone = sine(3 * 22050 + 77, 22050);
    ASSERT_TRUE(writeWav16(path("tone.wav"), tone, 1, 22050));

    const auto info = readAudioFileInfo(path("tone.wav"));
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->sampleRate, 22050);
    EXPECT_NEAR(info->durationSeconds, double(tone.size()) / 22050, 1e-6);

    const auto audio = decodeAudioFile(path("tone.wav"));
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->samples.size(), tone.size());
    double worst = 0;
    for (std::size_t i = 0; i < tone.size(); ++i)
        worst = std::max(worst, double(std::abs(audio->samples[i] - tone[i])));
    // 1/16384 is two steps of a 16-bit sample, which leaves room for rounding on the way into the
    // file and back.
    EXPECT_LE(worst, 1.0 / 16384);
}

TEST_F(AudioFilesTest, StereoIsMixedDownToTheMeanOfTheChannels) {
    std::vector<float> interleaved;
    // Adds 1000 frames of two floats each. The mean is 0.4, while taking one channel would give
    // 0.6 or 0.2 and a plain sum 0.8.
    for (int i = 0; i < 1000; ++i)
        interleaved.insert(interleaved.end(), {0.6f, 0.2f});
    ASSERT_TRUE(writeWav16(path("stereo.wav"), interleaved, 2, 8000));

    const auto audio = decodeAudioFile(path("stereo.wav"));
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->samples.size(), 1000u);
    EXPECT_NEAR(audio->samples[500], 0.4f, 1e-3);
}

TEST_F(AudioFilesTest, AacClipDecodesBackToTheSameLengthAndLevel) {
    const std::vector<float> tone = sine(240000, 48000, 440, 0.3f);
    QString error;
    ASSERT_TRUE(writeAacM4a(path("clip.m4a"), tone.data(), tone.size(), 48000, &error)) << error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"clip.m4a"}) << "no temporary file left";

    const auto info = readAudioFileInfo(path("clip.m4a"));
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->sampleRate, 48000);
    EXPECT_NEAR(info->durationSeconds, 5.0, 0.05);
    const auto audio = decodeAudioFile(path("clip.m4a"));
    ASSERT_TRUE(audio);
    // The encoder's priming and last-frame padding add at most two frames of 1024.
    EXPECT_GE(audio->samples.size(), tone.size());
    // For this clip of 240000 samples the decoded count may lie between 240000 and 242048.
    EXPECT_LE(audio->samples.size(), tone.size() + 2048);
    // AAC does not keep samples exactly, so the level is compared: a sine of amplitude 0.3 has an
    // RMS of about 0.212, and 5 percent of that is allowed.
    EXPECT_NEAR(rmsOf(audio->samples), rmsOf(tone), 0.05 * rmsOf(tone));
}

// Clips share one running encoder: nothing of a clip may reach the next one, whatever its rate.
TEST_F(AudioFilesTest, ClipsWrittenOneAfterAnotherDecodeOnTheirOwn) {
    // 144517 samples are 141 full frames of 1024 and 133 more, so this clip ends in a partial
    // frame that could leak into the next one.
    const std::vector<float> loud = sine(48000 * 3 + 517, 48000, 3000, 0.9f);
    const std::vector<float> silence(48000, 0.0f);
    const std::vector<float> tone = sine(22050 * 2 + 300, 22050, 440, 0.3f);
    ASSERT_TRUE(writeAacM4a(path("loud.m4a"), loud.data(), loud.size(), 48000));
    ASSERT_TRUE(writeAacM4a(path("silence.m4a"), silence.data(), silence.size(), 48000));
    // The change to 22050 Hz and back to 48000 Hz for the next clip checks that the shared encoder
    // follows each clip's own rate.
    ASSERT_TRUE(writeAacM4a(path("tone.m4a"), tone.data(), tone.size(), 22050));
    ASSERT_TRUE(writeAacM4a(path("loud2.m4a"), loud.data(), loud.size(), 48000));

    const auto quiet = decodeAudioFile(path("silence.m4a"));
    ASSERT_TRUE(quiet);
    EXPECT_GE(quiet->samples.size(), silence.size());
    // With the maximum and the minimum both exactly zero, each sample is zero; any remainder of
    // the loud clip written before would break one of the two.
    EXPECT_EQ(*std::max_element(quiet->samples.begin(), quiet->samples.end()), 0.0f);
    EXPECT_EQ(*std::min_element(quiet->samples.begin(), quiet->samples.end()), 0.0f);
    const auto first = decodeAudioFile(path("loud.m4a"));
    const auto again = decodeAudioFile(path("loud2.m4a"));
    const auto info = readAudioFileInfo(path("tone.m4a"));
    ASSERT_TRUE(first && again && info);
    EXPECT_EQ(again->samples.size(), first->samples.size());
    EXPECT_NEAR(rmsOf(again->samples), rmsOf(loud), 0.05 * rmsOf(loud));
    EXPECT_DOUBLE_EQ(info->sampleRate, 22050);
    EXPECT_NEAR(info->durationSeconds, double(tone.size()) / 22050, 0.01);
}

// A night's clips are written through the writer alone: its encoder's notes must not reach the
// console either.
TEST_F(AudioFilesTest, OpeningAClipWriterSilencesFfmpegsConsole) {
    // The log level is global to the process and an earlier test may already have silenced it, so
    // it is raised first; otherwise the check below could pass without the writer doing anything.
    av_log_set_level(AV_LOG_INFO);
    // Declared before the writer that is built on it, so it is destroyed after the writer.
    AacClipEncoder encoder;
    AacFileWriter writer(encoder);
    // open() returns the error text, which is empty on success.
    ASSERT_EQ(writer.open(path("clip.m4a"), 48000), QString());
    EXPECT_EQ(av_log_get_level(), AV_LOG_QUIET);
}

TEST_F(AudioFilesTest, CafFloatKeepsSamplesExactly) {
    const std::vector<float> tone = sine(10000, 44100, 1000, 0.8f);
    ASSERT_TRUE(writeCafFloat32(path("tone.caf"), tone.data(), tone.size(), 44100));
    const auto audio = decodeAudioFile(path("tone.caf"));
    ASSERT_TRUE(audio);
    // CAF holds 32-bit floats here, so no rounding takes place and the vectors must be equal
    // without a tolerance.
    EXPECT_EQ(audio->samples, tone);
    EXPECT_DOUBLE_EQ(audio->sampleRate, 44100);
}

TEST_F(AudioFilesTest, WritesThatCannotSucceedReportAnErrorAndLeaveNoFile) {
    const std::vector<float> tone = sine(4800, 48000);
    struct Case {
        QString file;
        double rate;
    };
    // The first case fails on its folder, the others on their rate. NaN needs its own case because
    // every ordered comparison with it is false, so a test such as rate <= 0 does not catch it.
    for (const Case& c : {Case{path("missing-folder/clip.m4a"), 48000}, Case{path("odd-rate.m4a"), 1000},
                          Case{path("no-rate.m4a"), 0}, Case{path("nan-rate.m4a"), std::nan("")}}) {
        QString error;
        EXPECT_FALSE(writeAacM4a(c.file, tone.data(), tone.size(), c.rate, &error)) << c.file.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // One listing after the loop covers all the cases: neither a finished file nor a partly
    // written one may remain.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AudioFilesTest, NonAudioTruncatedAndMissingFilesGiveErrors) {
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(5000, 'x'));
    text.close();
    const std::vector<float> tone = sine(48000, 48000);
    ASSERT_TRUE(writeAacM4a(path("whole.m4a"), tone.data(), tone.size(), 48000));
    QFile whole(path("whole.m4a"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(path("cut.m4a"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2)); // the index at the end is lost
    // QFile buffers its writes, so the file is closed to get all bytes to disk before it is read
    // by path.
    cut.close();

    for (const QString& name : {QStringLiteral("notes.txt"), QStringLiteral("cut.m4a"), QStringLiteral("absent.wav")}) {
        // Each call gets its own string, so a message from one cannot hide that the other gave
        // none.
        QString infoError, decodeError;
        EXPECT_FALSE(readAudioFileInfo(path(name), &infoError)) << name.toStdString();
        EXPECT_FALSE(decodeAudioFile(path(name), &decodeError)) << name.toStdString();
        EXPECT_FALSE(infoError.isEmpty());
        EXPECT_FALSE(decodeError.isEmpty());
    }
}

// Bytes overwritten in the middle of an AAC file: the reader skips the packets the decoder
// refuses, counts them, and reads the rest as players do; a whole file has none.
TEST_F(AudioFilesTest, DamagedPacketsAreSkippedAndCounted) {
    const std::vector<float> tone = sine(5 * 48000, 48000, 440, 0.3f);
    ASSERT_TRUE(writeAacM4a(path("whole.m4a"), tone.data(), tone.size(), 48000));
    QFile whole(path("whole.m4a"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray bytes = whole.readAll();
    // Overwrites the stretch from a third to a half of the file, about a sixth of its bytes.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 2; ++i) // audio: the index is at the end
        bytes[i] = char(0xAB);
    QFile damaged(path("damaged.m4a"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();

    const std::pair<const char*, bool> cases[] = {{"whole.m4a", false}, {"damaged.m4a", true}};
    for (const auto& [name, isDamaged] : cases) {
        // A new reader for each file keeps the damage count of one from being added to the other.
        AudioFileReader reader;
        ASSERT_TRUE(reader.open(path(name)));
        std::vector<float> buffer(4096);
        std::size_t frames = 0;
        while (const std::size_t n = reader.read(buffer.data(), buffer.size()))
            frames += n;
        // The loop ends when read() returns 0, which alone does not tell the end of the file from
        // a failure, so the error text is checked afterwards. Skipped packets must not set it.
        EXPECT_TRUE(reader.error().isEmpty()) << name << ": " << reader.error().toStdString();
        // The whole file must count no damaged packets at all, the overwritten one at least one.
        EXPECT_EQ(reader.damagedPackets() > 0, isDamaged) << name;
        // At least half of the 240000 samples must arrive, a loose bound since the damage covers
        // about a sixth of the file.
        EXPECT_GT(frames, tone.size() / 2) << name << ": the rest is read";
    }
}

TEST_F(AudioFilesTest, ReaderHandsOutPiecesOfTheRequestedSize) {
    ASSERT_TRUE(writeWav16(path("tone.wav"), sine(10000, 8000), 1, 8000));
    AudioFileReader reader;
    ASSERT_TRUE(reader.open(path("tone.wav")));
    std::vector<float> piece(4096);
    std::vector<std::size_t> sizes;
    while (std::size_t n = reader.read(piece.data(), piece.size()))
        sizes.push_back(n);
    // 10000 samples are 4096 + 4096 + 1808: each piece is filled to the requested size, whatever
    // the packets in the file, and only the last may be shorter.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4096, 4096, 1808}));
    EXPECT_TRUE(reader.error().isEmpty());
}

} // namespace
