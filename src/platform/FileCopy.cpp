/*
 * Checks both paths, then streams the source into a QSaveFile, which takes the destination's place
 * only at commit(). copyFile() runs checkFileCopy() itself, so a caller that checked earlier is
 * still covered if the files changed since. A return before commit() discards the partial copy and
 * leaves an existing destination as it was.
 */
#include "platform/FileCopy.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>

namespace {
constexpr qint64 kBlockBytes = 1 << 20;

FileCopyResult failed(FileCopyError error, const QString& detail = {}) { return {error, detail}; }

enum class Kind { absent, regular, other };

// QFileInfo::isFile() is also true for devices and pipes, and opening a pipe to look would block:
// ask the file system. A symbolic link counts as what it points to (a dangling one as other).
Kind kindOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // lstat() sees the link itself, so a dangling link passes here and then fails stat() below:
    // other, not absent.
    if (::lstat(name.constData(), &info) != 0)
        return Kind::absent;
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return Kind::other;
    return Kind::regular;
}
} // namespace

FileCopyResult checkFileCopy(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    if (kindOf(source) != Kind::regular)
        return failed(FileCopyError::sourceMissing);
    if (!from.isReadable())
        return failed(FileCopyError::sourceUnreadable);
    const Kind to = kindOf(destination);
    if (to == Kind::other)
        return failed(FileCopyError::destinationNotAFile);
    // Canonical paths resolve links and dot segments, so a destination link leading back to the
    // source is caught too.
    if (to == Kind::regular && from.canonicalFilePath() == QFileInfo(destination).canonicalFilePath())
        return failed(FileCopyError::sameFile);
    return {};
}

FileCopyResult copyFile(const QString& source, const QString& destination) {
    if (FileCopyResult check = checkFileCopy(source, destination); !check.ok())
        return check;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(FileCopyError::sourceUnreadable, in.errorString());
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return failed(FileCopyError::writeFailed, out.errorString());
    while (!in.atEnd()) {
        const QByteArray block = in.read(kBlockBytes);
        // read() returns an empty array on failure as well as at the end; error() tells the two
        // apart.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return failed(FileCopyError::sourceUnreadable, in.errorString());
        if (out.write(block) != block.size())
            return failed(FileCopyError::writeFailed, out.errorString());
    }
    if (!out.commit())
        return failed(FileCopyError::writeFailed, out.errorString());
    return {};
}
