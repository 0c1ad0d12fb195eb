/*
 * Builds a two-level snapshot of a directory tree, with file sizes added up per folder and
 * overall, and reads audio durations in a separate call. The listing keeps no state between calls,
 * and a root that cannot be read gives an empty result with listed still false.
 */
#include "viewmodels/AudioSessionListing.h"
#include "platform/AudioFiles.h"
#include "viewmodels/SettingsFormat.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
constexpr double kBytesPerMB = 1048576.0;

AudioSessionFolder listFolder(const QFileInfo& dir) {
    AudioSessionFolder folder{dir.fileName(), SettingsFormat::folderName(dir.fileName()), {}, 0};
    // Hidden and system files are included, so they count towards the total; subfolders are not
    // entered. Order is left to the sort below.
    const QFileInfoList entries =
        QDir(dir.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    folder.files.reserve(std::size_t(entries.size()));
    for (const QFileInfo& file : entries) {
        const double mb = double(std::max<qint64>(file.size(), 0)) / kBytesPerMB;
        folder.files.push_back({file.filePath(), file.fileName(), mb, std::nullopt});
        folder.totalSizeMB += mb;
    }
    // Plain text order: clip_100.m4a before clip_20.m4a.
    std::sort(folder.files.begin(), folder.files.end(),
              [](const AudioFileItem& a, const AudioFileItem& b) { return a.name < b.name; });
    return folder;
}
} // namespace

AudioSessionListing listAudioSessions(const QString& root) {
    AudioSessionListing listing;
    const QDir dir(root);
    if (root.isEmpty() || !QFileInfo(root).isDir() || !dir.isReadable())
        return listing;
    listing.listed = true;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // An unreadable folder is left out entirely rather than shown as empty.
        if (!QDir(entry.filePath()).isReadable())
            continue;
        listing.sessions.push_back(listFolder(entry));
        listing.totalStorageMB += listing.sessions.back().totalSizeMB;
    }
    // Entries arrive sorted by name, and the stable sort keeps that order between folders of equal
    // size.
    std::stable_sort(listing.sessions.begin(), listing.sessions.end(),
                     [](const AudioSessionFolder& a, const AudioSessionFolder& b) {
                         return a.totalSizeMB > b.totalSizeMB;
                     });
    return listing;
}

std::optional<double> audioFileDuration(const QString& path) {
    const std::optional<AudioFileInfo> info = readAudioFileInfo(path);
    // Written as a negated comparison so that NaN is rejected along with negative lengths.
    if (!info || !(info->durationSeconds >= 0))
        return std::nullopt;
    return info->durationSeconds;
}
