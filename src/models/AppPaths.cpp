#include "models/AppPaths.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& overridePath() {
    static QString path;
    return path;
}
} // namespace

QString documentsDirectory() {
    QString path = overridePath();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created on every lookup, so a directory removed meanwhile returns; a failure is not
    // reported.
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

void setDocumentsDirectory(const QString& path) { overridePath() = path; }

namespace {
// A folder of ours only: a real directory (not a link), owned by this user, open to no one else.
bool isPrivateDirectory(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
           && (st.st_mode & 077) == 0;
}
} // namespace

// The system's temporary folder is shared by every user, and exports are written there under
// names anyone can guess: a planted link or pipe would take a night's data, and a file another
// user left would make the export fail. So the app writes into a folder of its own inside it.
QString privateDirectoryIn(const QString& base) {
    if (base.isEmpty())
        return base;
    const QByteArray named = QFile::encodeName(
        QDir(base).filePath(QStringLiteral("dormivox-%1").arg(::geteuid())));
    if ((::mkdir(named.constData(), 0700) == 0 || errno == EEXIST) && isPrivateDirectory(named))
        return QFile::decodeName(named);
    // Someone else holds that name: a fresh folder of ours for this run.
    QByteArray pattern = QFile::encodeName(QDir(base).filePath(QStringLiteral("dormivox-XXXXXX")));
    if (::mkdtemp(pattern.data()))
        return QFile::decodeName(pattern);
    return {};
}

QString temporaryDirectory() {
    static const QString path =
        privateDirectoryIn(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    return path;
}
