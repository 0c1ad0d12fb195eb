#pragma once
// Runs the built dormivox-cli in a temporary home, so no test touches the user's data or settings.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

struct CliRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
    /// The stderr lines (without the empty tail).
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

/// How a run differs from a plain one.
struct RunLimits {
    int timeoutMs = 600'000; ///< killed after this long (then `crashed`)
    /// No file the process writes may grow beyond this many bytes (0: no limit): a disk that
    /// fills up, for any user and on any filesystem. Writes past it fail with "File too large".
    qint64 fileSizeLimit = 0;
    /// Run as the user "nobody" when the tests run as root, so that file permissions hold.
    bool unprivileged = false;
    /// The standard output goes into this file instead of `out` (with fileSizeLimit, a full disk).
    QString standardOutputFile;
};

class CliHarness {
public:
    CliHarness();
    /// Runs dormivox-cli with args and waits for it (stdin closed).
    CliRun run(const QStringList& args) const;
    CliRun run(const QStringList& args, const RunLimits& limits) const;
    /// The same process, started but not waited for.
    void start(QProcess& process, const QStringList& args, const RunLimits& limits = {}) const;
    /// Lets every user read the temporary directory (for unprivileged runs).
    void shareHome() const;
    /// A path inside the temporary directory.
    QString path(const QString& name) const { return home_.filePath(name); }
    /// Writes a synthetic night; fails the test when the CLI fails.
    QString demoNight(const QString& name, double hours, double snoringShare = 0.3,
                      int seed = 7, int rate = 22050) const;

private:
    QTemporaryDir home_;
    QProcessEnvironment environment_;
};
