#pragma once
// Copies a file the user chose to keep somewhere else ("save a copy…"). The copy is written to a
// temporary file beside the destination and renamed into place, so an interrupted copy never
// leaves half a file under the chosen name. A regular file already at the destination is replaced
// (the save dialog has asked); anything else there (a folder, a device, a pipe) is never touched.
#include <QString>

enum class FileCopyError {
    none,
    sourceMissing, ///< no regular file at the source
    sourceUnreadable,
    destinationNotAFile, ///< a folder, device, pipe or dangling link is there
    sameFile,
    writeFailed
};

struct FileCopyResult {
    FileCopyError error = FileCopyError::none;
    QString detail; ///< the system's description of a read or write failure, else empty
    bool ok() const { return error == FileCopyError::none; }
};

/// Whether a copy from `source` to `destination` may start; done again by copyFile().
FileCopyResult checkFileCopy(const QString& source, const QString& destination);
/// Copies in blocks; blocking: call it off the main thread for large files.
FileCopyResult copyFile(const QString& source, const QString& destination);
