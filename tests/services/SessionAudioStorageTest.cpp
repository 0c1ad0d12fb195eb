/*
 * Runs the clip storage and the episode writer against real files in a temporary documents folder
 * and checks what is left on disk, in the log and in the returned values. Clips are saved from
 * generated sines and read back through the audio file helpers, so lengths and levels are compared
 * with the source signal. The recovery tests first produce a journal with AacFileWriter, then let
 * recoverEpisodeJournals() turn it into a clip. SessionAudioWriter works in the background, so its
 * tests call waitForIdle() before they look at the folder.
 */
#include "services/SessionAudioStorage.h"
#include "services/SessionAudioWriter.h"
#include "common/FileSizeLimit.h"
#include "common/LogLines.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "platform/AacFileWriter.h"
#include "platform/AudioFiles.h"
#include "platform/AudioTestSignals.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets its own folder, log and night id. The documents directory is process-wide state,
// so it is set before a test and reset after it.
class SessionAudioStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        setDocumentsDirectory(dir.path());
        logger = std::make_unique<AppLogger>(dir.filePath("log.txt"));
        storage = std::make_unique<SessionAudioStorage>(*logger);
    }
    void TearDown() override { setDocumentsDirectory({}); }
    QStringList logLines() { return loggedLines(*logger, 1); }
    // The naming rule is spelled out here instead of being taken from folderName(): the id without
    // braces, in upper case. A change of the folder name on disk therefore fails these tests.
    QString nightFolder() const { return dir.filePath("AudioSessions/" + night.toString(QUuid::WithoutBraces).toUpper()); }

    // Members are destroyed in reverse order: the storage goes before the logger it was given, and
    // the folder is removed last, once both are gone.
    QTemporaryDir dir;
    std::unique_ptr<AppLogger> logger;
    std::unique_ptr<SessionAudioStorage> storage;
    QUuid night = QUuid::createUuid();
};

// The start offset is cut to its whole second, 125.9 giving clip_125, and the returned path is
// relative to the documents directory, so it has to be resolved against that before reading. The
// logged duration is samples over rate: 240000 / 48000 = 5.0 s.
TEST_F(SessionAudioStorageTest, AClipIsNamedByItsWholeSecondAndItsPathIsRelative) {
    const auto path = storage->saveAudioClipFromBuffer(sine(240000, 48000), 48000, night, 125.9);
    const QString id = night.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_EQ(path, "AudioSessions/" + id + "/clip_125.m4a");
    EXPECT_EQ(QDir(nightFolder()).entryList(QDir::Files), QStringList{"clip_125.m4a"});
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].startsWith("[INFO] ["));
    EXPECT_TRUE(logLines()[0].endsWith("] Saved clip: clip_125.m4a, samples=240000, duration=5.0s"));
    const auto info = readAudioFileInfo(QDir(documentsDirectory()).filePath(*path));
    ASSERT_TRUE(info);
    // AAC stores whole frames of 1024 samples, about 21 ms at 48 kHz, so the file need not be
    // exactly 5 s long; the tolerance leaves room for two frames.
    EXPECT_NEAR(info->durationSeconds, 5.0, 0.05);
}

// 60.2 and 60.7 both truncate to 60, so the second save lands on the first one's name. The clips
// last 1 s and 2 s, which lets the final duration tell which of them was kept.
TEST_F(SessionAudioStorageTest, TwoClipsInTheSameSecondReplaceEachOther) {
    const auto first = storage->saveAudioClipFromBuffer(sine(48000, 48000), 48000, night, 60.2);
    const auto second = storage->saveAudioClipFromBuffer(sine(96000, 48000), 48000, night, 60.7);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(QDir(nightFolder()).entryList(QDir::Files), QStringList{"clip_60.m4a"});
    EXPECT_NEAR(readAudioFileInfo(QDir(documentsDirectory()).filePath(*second))->durationSeconds, 2.0, 0.05);
}

// Truncation differs from rounding down only below zero: -1.5 gives -1, not -2. NaN and infinity
// have no whole second, so they give no name at all.
TEST_F(SessionAudioStorageTest, ClipNamesTruncateTowardZero) {
    EXPECT_EQ(SessionAudioStorage::clipFileName(0.99), "clip_0.m4a");
    EXPECT_EQ(SessionAudioStorage::clipFileName(-1.5), "clip_-1.m4a");
    EXPECT_EQ(SessionAudioStorage::clipFileName(3600), "clip_3600.m4a");
    EXPECT_EQ(SessionAudioStorage::clipFileName(std::nan("")), std::nullopt);
    EXPECT_EQ(SessionAudioStorage::clipFileName(INFINITY), std::nullopt);
}

// Two separate causes, a sample rate of zero and a start time that yields no file name, must each
// end in one error line, no path and no file left behind.
TEST_F(SessionAudioStorageTest, AFailedWriteLogsTheErrorLineAndReturnsNoPath) {
    const std::vector<float> tone = sine(4800, 48000);
    EXPECT_EQ(storage->saveAudioClipFromBuffer(tone, 0, night, 1), std::nullopt);
    EXPECT_EQ(storage->saveAudioClipFromBuffer(tone, 48000, night, std::nan("")), std::nullopt);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith("[ERROR] [")) << line.toStdString();
        EXPECT_TRUE(line.contains("] Error saving clip from buffer: ")) << line.toStdString();
    }
    EXPECT_TRUE(QDir(nightFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(SessionAudioStorageTest, StorageUsedCountsEveryFileAndDeletionRemovesTheNight) {
    // Nothing has been saved yet, so an absent audio folder must count as zero.
    EXPECT_EQ(storage->storageUsedMB(), 0.0);
    ASSERT_TRUE(storage->saveAudioClipFromBuffer(sine(96000, 48000), 48000, night, 5));
    const QUuid other = QUuid::createUuid();
    ASSERT_TRUE(storage->saveAudioClipFromBuffer(sine(96000, 48000), 48000, other, 5));
    qint64 bytes = 0;
    for (const QUuid& id : {night, other})
        bytes += QFileInfo(dir.filePath("AudioSessions/" + id.toString(QUuid::WithoutBraces).toUpper() + "/clip_5.m4a")).size();
    EXPECT_GT(bytes, 0);
    // A megabyte here is 1024 * 1024 = 1048576 bytes, and the total spans both nights.
    EXPECT_DOUBLE_EQ(storage->storageUsedMB(), double(bytes) / 1048576.0);

    storage->deleteSessionAudio(night);
    EXPECT_FALSE(QDir(nightFolder()).exists());
    const QString otherClip = "AudioSessions/" + other.toString(QUuid::WithoutBraces).toUpper() + "/clip_5.m4a";
    EXPECT_DOUBLE_EQ(storage->storageUsedMB(), double(QFileInfo(dir.filePath(otherClip)).size()) / 1048576.0);
    // Deleting a night that has no audio must stay silent, so the line count is taken just before
    // it.
    const int linesBefore = int(logLines().size());
    storage->deleteSessionAudio(QUuid::createUuid()); // a night without audio
    EXPECT_EQ(logLines().size(), linesBefore);
    storage->deleteSessionAudioInBackground(other);
    // The background deletion runs on the global thread pool; without this wait the checks below
    // would race it.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(otherClip)));
    EXPECT_EQ(storage->storageUsedMB(), 0.0);
}

} // namespace

namespace {
// A failed ASSERT returns from this helper only, so the calling test carries on. The content
// reaches the disk when the QFile closes at the end of the scope.
void touch(const QString& path, const QByteArray& content = {}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// What a process that died mid-episode leaves: the journal as it stood, beside no finished file.
QString leaveJournal(const QString& folder, const QString& clipName, double seconds) {
    QDir().mkpath(folder);
    AacClipEncoder encoder;
    AacFileWriter writer(encoder);
    const QString journal = folder + "/" + AdtsJournal::nameFor(clipName);
    EXPECT_EQ(writer.open(folder + "/" + clipName, 48000, journal), "");
    const std::vector<float> tone = sine(std::size_t(seconds * 48000), 48000);
    EXPECT_EQ(writer.append(tone.data(), tone.size()), "");
    // finish() removes the journal, so it is copied while the writer is still open. Afterwards the
    // finished clip is deleted and the copy takes the journal's name, which gives the state of a
    // process that never reached finish().
    QFile::copy(journal, journal + ".kept");
    EXPECT_EQ(writer.finish(), "");
    EXPECT_FALSE(QFile::exists(journal)) << "a finished file keeps its journal";
    QFile::remove(folder + "/" + clipName);
    QFile::rename(journal + ".kept", journal);
    return journal;
}

// The journal decodes to the audio the episode had when the process died, and becomes the
// episode's clip at the next start; what cannot or need not be saved is only removed.
TEST_F(SessionAudioStorageTest, AnUnfinishedEpisodeIsSavedFromItsJournal) {
    const QString journal = leaveJournal(nightFolder(), "clip_300.m4a", 4.0);
    const QString root = dir.filePath("AudioSessions");
    // The time passed in is a cut-off: a journal modified after it is left alone. One just written
    // is newer than a minute ago, so nothing is recovered; the call below moves the cut-off a
    // minute ahead and the same journal qualifies.
    EXPECT_TRUE(SessionAudioStorage::recoverEpisodeJournals(root, QDateTime::currentDateTime().addSecs(-60), *logger).empty())
        << "a journal written since then may still be growing";
    ASSERT_TRUE(QFile::exists(journal));

    const std::vector<RecoveredEpisode> saved =
        SessionAudioStorage::recoverEpisodeJournals(root, QDateTime::currentDateTime().addSecs(60), *logger);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].sessionID, night);
    // The timestamp comes back from the file name, clip_300, so it is a whole second.
    EXPECT_EQ(saved[0].timestamp, 300.0);
    EXPECT_EQ(saved[0].relativePath, "AudioSessions/" + night.toString(QUuid::WithoutBraces).toUpper() + "/clip_300.m4a");
    // The journal was copied before finish(), so the end of the 4 s tone may be missing from it.
    EXPECT_GT(saved[0].duration, 3.5f);
    EXPECT_LT(saved[0].duration, 4.2f);
    EXPECT_FALSE(QFile::exists(journal));
    const std::optional<DecodedAudio> clip = decodeAudioFile(QDir(documentsDirectory()).filePath(saved[0].relativePath));
    ASSERT_TRUE(clip);
    // Samples 24000 to 120000 are the stretch from 0.5 s to 2.5 s, clear of both ends of the clip.
    // That is 96000 samples, the length of the reference sine.
    const std::vector<float> middle(clip->samples.begin() + 24000, clip->samples.begin() + 120000);
    EXPECT_NEAR(rmsOf(middle), rmsOf(sine(96000, 48000)), 0.05) << "the journal's audio is not the episode's";

    // Each function leaves one journal and returns its path. They run inside the loop, so a case
    // is set up only after the previous one has been recovered and checked.
    const std::pair<const char*, std::function<QString()>> removedOnly[] = {
        {"its clip is complete", [&] {
             // leaveJournal() deletes the finished clip, so an empty file is put back under its
             // name. The journal holds 2 s, long enough to be saved, so only the existing clip can
             // rule it out.
             const QString j = leaveJournal(nightFolder(), "clip_400.m4a", 2.0);
             touch(nightFolder() + "/clip_400.m4a");
             return j;
         }},
        {"under a second of audio", [&] { return leaveJournal(nightFolder(), "clip_500.m4a", 0.3); }},
        {"not audio", [&] {
             touch(nightFolder() + "/clip_600.journal.aac", "no frames here");
             return nightFolder() + "/clip_600.journal.aac";
         }},
    };
    for (const auto& [name, make] : removedOnly) {
        const QString left = make();
        EXPECT_TRUE(SessionAudioStorage::recoverEpisodeJournals(root, QDateTime::currentDateTime().addSecs(60), *logger).empty()) << name;
        EXPECT_FALSE(QFile::exists(left)) << name;
    }
    EXPECT_TRUE(QFile::exists(nightFolder() + "/clip_400.m4a")) << "a complete clip was replaced";
}
// A disk that fills up mid-episode fails its file, but the journal keeps what it held until then
// for the next start.
TEST_F(SessionAudioStorageTest, AFailedEpisodeLeavesItsJournalForTheNextStart) {
    // The writer is opened directly here, not through the storage, so the folder must exist first.
    QDir().mkpath(nightFolder());
    const QString journal = nightFolder() + "/" + AdtsJournal::nameFor("clip_700.m4a");
    {
        AacClipEncoder encoder;
        AacFileWriter writer(encoder);
        ASSERT_EQ(writer.open(nightFolder() + "/clip_700.m4a", 48000, journal), "");
        // The limit is tied to this block and ends with it, so the recovery below can write its
        // clip. 40,000 bytes * 8 / 64,000 bits per second = 5 s, half of the 10 s tone.
        const FileSizeLimit full(40'000); // about 5 s at 64 kb/s
        const std::vector<float> tone = sine(10 * 48000, 48000);
        QString error = writer.append(tone.data(), tone.size());
        // The failure may show while appending or only when the file is completed. finish() is
        // called only if append() reported nothing, so the first error is the one kept.
        if (error.isEmpty())
            error = writer.finish();
        EXPECT_NE(error, "") << "the file was written whole";
    }
    ASSERT_TRUE(QFile::exists(journal)) << "the failure took the journal";
    const std::vector<RecoveredEpisode> saved = SessionAudioStorage::recoverEpisodeJournals(
        dir.filePath("AudioSessions"), QDateTime::currentDateTime().addSecs(60), *logger);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_GT(saved[0].duration, 2.0f);
    EXPECT_TRUE(QFile::exists(nightFolder() + "/clip_700.m4a"));
}
// The episode's file fails with the disk full: its half-written temporary file is closed at
// once (the rest of the episode would only keep the disk full), its journal stays for the next
// start, and the episode's end reports the failure.
TEST_F(SessionAudioStorageTest, AFullDiskFreesTheFailedEpisodesFileAtOnce) {
    SessionAudioWriter writer(*logger);
    QStringList failures;
    // Every outcome is recorded, even one with an empty error, so the size check at the end proves
    // the episode was reported exactly once.
    QObject::connect(&writer, &SessionAudioWriter::written, [&](const SessionAudioWriter::Outcome& outcome) {
        failures << outcome.error;
    });
    const SessionAudioWriter::Ticket episode = writer.beginEpisode(48000, night, 700);
    {
        const FileSizeLimit full(40'000); // about 5 s at 64 kb/s
        writer.appendToEpisode(episode, sine(10 * 48000, 48000));
        // The append runs in the background, so it must be over before the block ends and the
        // limit is lifted.
        writer.waitForIdle();
    }
    // The temporary file has no name until it is complete: what would hold the disk is an open
    // descriptor of this process.
    std::vector<std::string> open;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone; // the listing's own descriptor is closed by now
        // A descriptor that has vanished gives an error code instead of an exception, and its
        // empty target cannot match the folder prefix.
        const std::string target = std::filesystem::read_symlink(fd.path(), gone).string();
        if (target.starts_with(nightFolder().toStdString()))
            open.push_back(target);
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(open.empty()) << open.front();
    // Hidden files are listed too, so a leftover under a dot name would also fail this.
    EXPECT_EQ(QDir(nightFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{AdtsJournal::nameFor("clip_700.m4a")});
    // There is room on the disk again by now, yet the failed episode must not come back to life:
    // later samples produce no clip, and its end still reports the error.
    writer.appendToEpisode(episode, sine(48000, 48000));
    writer.finishEpisode(episode);
    writer.waitForIdle();
    writer.deliverOutcomes();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(failures[0], "");
    EXPECT_FALSE(QFile::exists(nightFolder() + "/clip_700.m4a"));
}
// The folders of nights that kept no audio go when the next night starts; the others stay whole,
// and so does the starting night's own, still empty.
TEST_F(SessionAudioStorageTest, ANightStartRemovesEmptyNightFolders) {
    const QString root = dir.filePath("AudioSessions");
    const QUuid starting = QUuid::createUuid();
    const QString startingFolder = root + "/" + SessionAudioStorage::folderName(starting);
    // The name is not a night id, so the removal has to go by the folder being empty.
    QDir().mkpath(root + "/EMPTY");
    QDir().mkpath(startingFolder);
    QDir().mkpath(nightFolder());
    touch(nightFolder() + "/clip_5.m4a");
    SessionAudioWriter writer(*logger);
    writer.removeStaleTemporaries(starting);
    // The removal is queued on the writer, so the folders are checked only once it is idle.
    writer.waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(root + "/EMPTY"));
    EXPECT_TRUE(QFileInfo::exists(startingFolder)) << "the starting night's folder went";
    EXPECT_TRUE(QFileInfo::exists(nightFolder() + "/clip_5.m4a"));
}
} // namespace
