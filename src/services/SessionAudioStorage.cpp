/*
 * Builds the folder and file names for each night's clips, encodes clips into them, measures and
 * deletes the folders, and rescues episodes that a dead process left behind as journals. Every
 * name comes from the session ID and the timestamp through folderName() and clipFileName(), so
 * recovery can work out from a journal's number which clip it belongs to. The static functions are
 * given their root by the caller and use no member state. Saving reports a failure as an absent
 * result plus a log line, while recovery keeps the journal so a later run can try again.
 */
#include "services/SessionAudioStorage.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "platform/AacFileWriter.h"
#include "platform/AudioFiles.h"
#include "services/DecimalFormat.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <cmath>

namespace {
// Part of both the directory on disk and the relative paths handed to callers, so changing it also
// stops paths stored earlier from matching.
const QString kRootName = QStringLiteral("AudioSessions");

/// What became of a journal: its seconds of audio now in the clip; 0 with no error when it held
/// too little to keep (or no audio); 0 with the error when the clip could not be written.
struct JournalCopy {
    double seconds = 0;
    QString error;
};

// In pieces: a 10-minute episode decoded whole would be 115 MB of samples.
JournalCopy copyJournal(const QString& journal, const QString& clip) {
    AudioFileReader reader;
    // The rate is a divisor below. Returning without an error makes the caller treat the journal
    // as holding no audio and remove it.
    if (!reader.open(journal) || reader.sampleRate() <= 0)
        return {};
    // Declared before the writer that is built on it, so it is destroyed after it.
    AacClipEncoder encoder;
    AacFileWriter writer(encoder);
    JournalCopy copy;
    if (copy.error = writer.open(clip, reader.sampleRate()); !copy.error.isEmpty())
        return copy;
    // 16384 floats are 64 KB, about a third of a second at 48 kHz.
    std::vector<float> piece(16384);
    std::size_t total = 0;
    while (const std::size_t n = reader.read(piece.data(), piece.size())) {
        if (copy.error = writer.append(piece.data(), n); !copy.error.isEmpty())
            return copy;
        total += n;
    }
    // One second of audio is as many samples as the rate: at 48000 Hz, 47999 samples are dropped
    // and 48000 are kept.
    if (double(total) < reader.sampleRate())
        return {}; // the writer drops its file
    // The seconds are set only once finish() has succeeded, so a value above 0 means the clip is
    // complete.
    if (copy.error = writer.finish(); copy.error.isEmpty())
        copy.seconds = double(total) / reader.sampleRate();
    return copy;
}
} // namespace

SessionAudioStorage::SessionAudioStorage(AppLogger& logger) : logger_(logger) {}

QString SessionAudioStorage::relativeClipPath(const QString& nightFolder, const QString& fileName) {
    return kRootName + QLatin1Char('/') + nightFolder + QLatin1Char('/') + fileName;
}

std::optional<QString> SessionAudioStorage::sessionAudioDirectory() const {
    const QString documents = documentsDirectory();
    if (documents.isEmpty())
        return std::nullopt;
    return QDir(documents).filePath(kRootName);
}

QString SessionAudioStorage::folderName(const QUuid& sessionID) {
    return sessionID.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> SessionAudioStorage::clipFileName(double timestamp) {
    // Beyond ±2^53 a double no longer holds whole seconds, and no night is that long.
    if (!std::isfinite(timestamp) || std::fabs(timestamp) >= 9007199254740992.0)
        return std::nullopt;
    // 75.9 gives clip_75.m4a and -0.5 gives clip_0.m4a. The range check above keeps the cast to
    // qint64 defined.
    return QStringLiteral("clip_%1.m4a").arg(qint64(std::trunc(timestamp)));
}

std::optional<QString> SessionAudioStorage::saveAudioClipFromBuffer(const float* samples, std::size_t count,
                                                                    double sampleRate, const QUuid& sessionID,
                                                                    double timestamp, QString* failure) {
    const std::optional<QString> root = sessionAudioDirectory();
    if (!root) {
        if (failure)
            *failure = QStringLiteral("no documents directory");
        return std::nullopt;
    }
    const QString night = folderName(sessionID);
    const QString folder = QDir(*root).filePath(night);
    QDir().mkpath(folder); // a failure shows up as a failed write below
    const std::optional<QString> fileName = clipFileName(timestamp);
    QString error;
    // The checks run in this order so that fileName is dereferenced only when it has a value.
    // Writing !(sampleRate > 0) instead of sampleRate <= 0 also turns away NaN, and isfinite()
    // turns away infinity.
    if (!fileName)
        error = QStringLiteral("the clip's timestamp is not a finite number");
    else if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        error = QStringLiteral("no audio format for sample rate %1").arg(sampleRate);
    else if (writeAacM4a(QDir(folder).filePath(*fileName), samples, count, sampleRate, &error)) {
        logger_.info(QStringLiteral("Saved clip: %1, samples=%2, duration=%3s")
                         .arg(*fileName)
                         .arg(count)
                         .arg(printfText("%.1f", double(count) / sampleRate)));
        return relativeClipPath(night, *fileName);
    }
    logger_.error(QStringLiteral("Error saving clip from buffer: ") + error);
    if (failure)
        *failure = error;
    return std::nullopt;
}

void SessionAudioStorage::deleteSessionAudio(const QUuid& sessionID) {
    const std::optional<QString> root = sessionAudioDirectory();
    if (root)
        deleteSessionFolders(*root, {sessionID});
}

// A night of five-second clips holds hundreds of files, tens of milliseconds to remove.
void SessionAudioStorage::deleteSessionAudioInBackground(const QUuid& sessionID) {
    // The lambda holds copies of the root and the ID and not this object, so the storage may be
    // gone by the time the worker runs it.
    if (const std::optional<QString> root = sessionAudioDirectory())
        QThreadPool::globalInstance()->start(
            [root = *root, sessionID] { deleteSessionFolders(root, {sessionID}); });
}

void SessionAudioStorage::deleteSessionFolders(const QString& root,
                                               const std::vector<QUuid>& sessionIDs) {
    const QDir dir(root);
    // folderName() gives 36 characters even for a null ID, so the path can't collapse to the root
    // and take every night with it.
    for (const QUuid& id : sessionIDs)
        QDir(dir.filePath(folderName(id))).removeRecursively();
}

double SessionAudioStorage::storageUsedMB() const {
    const std::optional<QString> root = sessionAudioDirectory();
    if (!root || !QFileInfo(*root).isDir())
        return 0;
    qint64 bytes = 0;
    // Counts everything on disk, including journals and temporary files of writes still under way,
    // not just finished clips.
    QDirIterator it(*root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    // 1048576 is 1024 × 1024, so 3145728 bytes give 3.0.
    return double(bytes) / 1048576.0;
}

std::vector<RecoveredEpisode> SessionAudioStorage::recoverEpisodeJournals(const QString& root,
                                                                         const QDateTime& olderThan,
                                                                         AppLogger& logger) {
    // The captured number is the whole-second timestamp, which may be negative, as in
    // clipFileName().
    static const QRegularExpression journal(QStringLiteral("^clip_(-?[0-9]+)\\.journal\\.aac$"));
    std::vector<RecoveredEpisode> recovered;
    // QDir takes an empty path as the current directory, so without this the working directory
    // would be searched.
    if (root.isEmpty())
        return recovered;
    for (const QFileInfo& night : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A folder whose name is not a UUID gives a null ID, and the test below then skips all its
        // files.
        const QUuid sessionID = QUuid::fromString(night.fileName());
        for (const QFileInfo& file : QDir(night.filePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch match = journal.match(file.fileName());
            // A journal written at or after olderThan may belong to a recording still running, so
            // it is left alone.
            if (!match.hasMatch() || sessionID.isNull() || file.lastModified() >= olderThan)
                continue;
            bool ok = false;
            const qint64 seconds = match.captured(1).toLongLong(&ok);
            const std::optional<QString> clipName = clipFileName(double(seconds));
            const QString clip = night.filePath() + QLatin1Char('/') + clipName.value_or(QString());
            // If the clip already exists or the number is out of range, the result is an empty
            // JournalCopy: no error and no seconds. The journal is then removed below without
            // being listed as recovered.
            const JournalCopy copy = ok && clipName && !QFileInfo::exists(clip)
                                         ? copyJournal(file.filePath(), clip)
                                         : JournalCopy{};
            if (!copy.error.isEmpty()) {
                logger.warn(QStringLiteral("Could not save the unfinished episode %1: %2").arg(clip, copy.error));
                continue;
            }
            QFile::remove(file.filePath());
            // Seconds above 0 come only from copyJournal(), which runs only when clipName has a
            // value, so the dereference holds. The timestamp is the truncated one: an episode
            // begun at 75.9 comes back as 75.
            if (copy.seconds > 0)
                recovered.push_back({sessionID, double(seconds), float(copy.seconds),
                                     relativeClipPath(night.fileName(), *clipName)});
        }
    }
    return recovered;
}
