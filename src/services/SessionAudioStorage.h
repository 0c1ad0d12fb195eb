#pragma once
// The folder tree that holds every night's audio: documents/"AudioSessions"/<NIGHT-UUID>/clip_T.m4a.
// Clips are AAC in .m4a (mono, 64 kb/s, the samples' own rate), written under a temporary name and
// renamed into place when complete. Every failure ends in an absent result; only write failures are
// logged. Used on the main thread, except deleteSessionFolders, which a worker may run.
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class AppLogger;

/// A snoring episode's audio saved from the journal of a process that died while writing it.
struct RecoveredEpisode {
    QUuid sessionID;
    double timestamp = 0; ///< seconds of recording time, from the file name
    float duration = 0;   ///< seconds
    QString relativePath; ///< "AudioSessions/<ID>/clip_T.m4a"
};

class SessionAudioStorage {
public:
    /// Paths below documentsDirectory() (models/AppPaths.h), read at each call.
    explicit SessionAudioStorage(AppLogger& logger);

    /// documents + "AudioSessions"; absent when there is no documents directory. Not created here.
    std::optional<QString> sessionAudioDirectory() const;
    /// The night's folder in upper-case UUID form (36 characters with hyphens).
    static QString folderName(const QUuid& sessionID);
    /// "clip_" + whole seconds of timestamp (truncated toward zero) + ".m4a"; absent when the
    /// timestamp is not a finite number that fits.
    static std::optional<QString> clipFileName(double timestamp);
    /// "AudioSessions/" + night folder + "/" + file name: a clip's path as its record stores it.
    static QString relativeClipPath(const QString& nightFolder, const QString& fileName);

    /// Writes the clip and returns its path relative to the documents directory
    /// ("AudioSessions/<ID>/clip_T.m4a"), or absent when nothing was written (then logged, and
    /// the reason in *error). A clip with the same whole-second timestamp replaces the earlier file.
    std::optional<QString> saveAudioClipFromBuffer(const float* samples, std::size_t count, double sampleRate,
                                                   const QUuid& sessionID, double timestamp,
                                                   QString* error = nullptr);
    std::optional<QString> saveAudioClipFromBuffer(const std::vector<float>& samples, double sampleRate,
                                                   const QUuid& sessionID, double timestamp) {
        return saveAudioClipFromBuffer(samples.data(), samples.size(), sampleRate, sessionID, timestamp);
    }
    /// Removes the night's folder with everything in it; missing folders are ignored.
    void deleteSessionAudio(const QUuid& sessionID);
    /// The same on a worker of the global thread pool; returns at once. The folder's path is read
    /// here, on the calling thread.
    void deleteSessionAudioInBackground(const QUuid& sessionID);
    /// Removes these nights' folders below root (a sessionAudioDirectory() read beforehand);
    /// missing folders are ignored. Only the file system is touched, so any thread may call it.
    static void deleteSessionFolders(const QString& root, const std::vector<QUuid>& sessionIDs);
    /// Turns every episode journal below root last written before `olderThan` into its clip_T.m4a
    /// and removes the journal. A journal whose clip is already complete, or that holds less than
    /// a second of audio, is only removed; one whose clip cannot be written stays for the next try.
    /// Only the file system is touched, so any thread may call it.
    static std::vector<RecoveredEpisode> recoverEpisodeJournals(const QString& root,
                                                                const QDateTime& olderThan,
                                                                AppLogger& logger);
    /// Total size of all files under the root in mebibytes; 0 when the root is missing.
    double storageUsedMB() const;

private:
    AppLogger& logger_;
};
