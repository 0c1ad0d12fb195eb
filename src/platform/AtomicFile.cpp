/*
 * Writes bytes either straight to a descriptor or to a hidden temporary file that takes the
 * target's place on success. open() picks the way by the target's name and kind, and an empty
 * temporary_ marks the direct way from then on. A failed write sets failed_, which blocks further
 * writes and makes commit() delete the temporary file instead of renaming it. Without commit(),
 * the destructor's cancel() drops the temporary file.
 */
#include "platform/AtomicFile.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

/// The descriptor a name stands for: "-", /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> namedDescriptor(const QString& path) {
    if (path == QLatin1String("-") || path == QLatin1String("/dev/stdout"))
        return 1;
    if (path == QLatin1String("/dev/stderr"))
        return 2;
    for (const QLatin1String prefix : {QLatin1String("/dev/fd/"), QLatin1String("/proc/self/fd/")}) {
        if (!path.startsWith(prefix))
            continue;
        bool ok = false;
        // For "/dev/fd/3" the rest is "3", giving descriptor 3; a rest that is negative or no
        // whole number leaves the path an ordinary name.
        const int fd = path.mid(prefix.size()).toInt(&ok);
        if (ok && fd >= 0)
            return fd;
    }
    return std::nullopt;
}

bool isOtherThanRegular(const QByteArray& path) {
    // stat() follows links, so a link to a FIFO counts too. A missing path gives false, as does a
    // directory, which open() then refuses with EISDIR.
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

/// The file a symbolic link leads to, so that the rename replaces the file and keeps the link.
QByteArray finalName(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

} // namespace

AtomicFile::AtomicFile(QString path, QObject* parent) : QIODevice(parent), path_(std::move(path)) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::writesDirectly(const QString& path) {
    return namedDescriptor(path) || isOtherThanRegular(QFile::encodeName(path));
}

bool AtomicFile::failWithErrno(const QString& what) {
    // Saved first, since building the strings below may change errno.
    const int error = errno;
    setErrorString(what.isEmpty() ? errnoText(error) : what + QStringLiteral(": ") + errnoText(error));
    failed_ = true;
    return false;
}

bool AtomicFile::open(OpenMode) {
    cancel();
    failed_ = false;
    setErrorString(QString());
    const QByteArray name = QFile::encodeName(path_);
    if (const auto descriptor = namedDescriptor(path_)) {
        // The duplicate is numbered 3 or higher, and closing it later leaves the caller's own
        // descriptor open.
        fd_ = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0)
            return failWithErrno(QString());
    } else if (isOtherThanRegular(name)) {
        fd_ = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            return failWithErrno(QString());
    } else {
        struct stat existing {};
        const QByteArray target = finalName(name);
        const bool exists = ::stat(target.constData(), &existing) == 0;
        if (exists && S_ISDIR(existing.st_mode)) {
            errno = EISDIR;
            return failWithErrno(QString());
        }
        const QFileInfo info(QFile::decodeName(target));
        for (int attempt = 0; fd_ < 0 && attempt < 100; ++attempt) {
            // The temporary file sits in the target's folder because rename() cannot cross file
            // systems. O_EXCL refuses a name already taken, and only that failure (EEXIST) earns
            // another random name.
            temporary_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                         QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            // O_CREAT with 0666 lets the umask decide, as for any new file.
            fd_ = ::open(QFile::encodeName(temporary_).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            // No file was created under this name, so cancel() must not unlink it.
            temporary_.clear();
            return failWithErrno(QString());
        }
        // The rename puts a new file in the old one's place, so the permissions are carried over:
        // a 0640 target stays 0640 even where the umask would give 0644.
        if (exists)
            ::fchmod(fd_, existing.st_mode & 07777);
    }
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AtomicFile::readData(char*, qint64) { return -1; }

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (failed_ || fd_ < 0)
        return -1;
    qint64 done = 0;
    // write() may take only part: of 10 bytes it may accept 6, and the next pass sends 4 from data
    // + 6.
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // a regular file that takes nothing more is full
            failWithErrno(QString());
            return -1;
        }
        done += n;
    }
    return done;
}

void AtomicFile::closeDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (isOpen())
        QIODevice::close();
}

bool AtomicFile::commit() {
    if (fd_ < 0) {
        if (!failed_) {
            errno = EBADF;
            failWithErrno(QString());
        }
        return false;
    }
    // A disk that filled up may only say so at the sync or the close. A direct target has
    // nothing to sync or rename; the first failure keeps its reason.
    const bool direct = temporary_.isEmpty();
    // Syncing before the rename keeps the target's name from pointing at contents that a crash
    // could still lose.
    if (!direct && !failed_ && ::fsync(fd_) != 0)
        failWithErrno(QString());
    if (::close(fd_) != 0 && !failed_)
        failWithErrno(QString());
    fd_ = -1;
    QIODevice::close();
    if (direct)
        return !failed_;
    const QByteArray temporary = QFile::encodeName(temporary_);
    // Cleared here, so a later cancel() has nothing to unlink; the local copy serves the rename
    // and the clean-up below.
    temporary_.clear();
    if (!failed_ && std::rename(temporary.constData(), finalName(QFile::encodeName(path_)).constData()) != 0)
        failWithErrno(QString());
    if (failed_)
        ::unlink(temporary.constData());
    return !failed_;
}

void AtomicFile::cancel() {
    closeDescriptor();
    if (!temporary_.isEmpty())
        ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}
