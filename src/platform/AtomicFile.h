#pragma once
// A file written whole or not at all. Writes go to a temporary file beside the target, which
// commit() syncs to disk and renames over the target; until then, and after any failure, the
// target is as it was. Failures keep the system's own reason (the errno text).
//
// A target that cannot be replaced is written directly instead: a FIFO, a device or a terminal,
// "-" for the standard output, and the names of open descriptors (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N), which write to that descriptor as the shell would.
//
// Unbuffered: every write reaches the file (or fails) before it returns, so a full disk is seen
// at the write that meets it, never hidden in a buffer flushed at close.
#include <QIODevice>
#include <QString>

class AtomicFile : public QIODevice {
    Q_OBJECT
public:
    explicit AtomicFile(QString path, QObject* parent = nullptr);
    ~AtomicFile() override;
    Q_DISABLE_COPY_MOVE(AtomicFile)

    /// True when a target of this name is written directly rather than replaced.
    static bool writesDirectly(const QString& path);

    /// Opens for writing (the mode is ignored beyond that); false with errorString().
    bool open(OpenMode mode = WriteOnly) override;
    /// Ends writing: syncs and renames into place (or closes the direct target). False with
    /// errorString() when anything failed since open(); the temporary file is then removed.
    bool commit();
    /// Abandons the write; the target stays as it was (a direct target keeps what was written).
    void cancel();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool failWithErrno(const QString& what);
    void closeDescriptor();

    QString path_;
    QString temporary_; ///< empty for a direct target
    int fd_ = -1;
    bool failed_ = false;
};
