#pragma once
// The session audio tree as the audio-file browser shows it: one folder per night under
// documents/"AudioSessions", its files by name in plain text order, sizes from the file system,
// folders largest first. Listing reads no audio; durations are read separately, per folder, from
// the files' headers. Both are safe to run on a worker thread.
#include <QString>
#include <optional>
#include <vector>

struct AudioFileItem {
    QString id;   ///< the full path
    QString name; ///< the last path component
    double sizeMB = 0;
    std::optional<double> duration; ///< seconds; absent when the file is not audio (or not read yet)
};

struct AudioSessionFolder {
    QString id;   ///< the folder name (the night's id)
    QString name; ///< first 8 characters + "..."
    std::vector<AudioFileItem> files;
    double totalSizeMB = 0;
};

struct AudioSessionListing {
    std::vector<AudioSessionFolder> sessions; ///< largest total first, ties in listing order
    double totalStorageMB = 0;
    bool listed = false; ///< false when the root could not be listed (missing, not a folder)
};

/// Lists root's folders and their files (no durations).
AudioSessionListing listAudioSessions(const QString& root);
/// Length of an audio file from its header (frames ÷ rate); absent when it is not audio.
std::optional<double> audioFileDuration(const QString& path);
