/*
 * Runs the command-line program as a child process whose home, settings, data and temporary files
 * all lie in one temporary directory. The constructor prepares the environment, start applies it
 * together with the limits and launches the child, and run waits and collects the result.
 * demoNight builds on run to make input files. The directory lives as long as the harness, so
 * paths must not be used after it.
 */
#include "cli/CliTestSupport.h"
#include <QFile>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

CliHarness::CliHarness() {
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), home_.path());
    // Set explicitly because XDG variables inherited from the user's session would take precedence
    // over HOME.
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
    environment_.insert(QStringLiteral("TMPDIR"), home_.path());
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
}

void CliHarness::start(QProcess& process, const QStringList& args, const RunLimits& limits) const {
    process.setProcessEnvironment(environment_);
    const rlim_t fileSize = rlim_t(limits.fileSizeLimit);
    const bool dropRoot = limits.unprivileged && ::geteuid() == 0;
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed, so
    // the values are worked out beforehand and captured as plain copies.
    process.setChildProcessModifier([fileSize, dropRoot] {
        if (fileSize > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            // By default SIGXFSZ would kill the child; once ignored, which lasts through exec, the
            // write fails with an error instead.
            const rlimit limit{fileSize, fileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The group goes first: after setuid the process may no longer change it.
        if (dropRoot && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
    });
    process.setWorkingDirectory(home_.path());
    if (!limits.standardOutputFile.isEmpty())
        process.setStandardOutputFile(limits.standardOutputFile);
    process.start(QStringLiteral(DORMIVOX_CLI_PATH), args);
    process.closeWriteChannel();
}

// QTemporaryDir grants access to its owner only; other users need the execute bit to enter it.
void CliHarness::shareHome() const {
    QFile::setPermissions(home_.path(), QFile::permissions(home_.path()) | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
}

CliRun CliHarness::run(const QStringList& args) const { return run(args, RunLimits{}); }

CliRun CliHarness::run(const QStringList& args, const RunLimits& limits) const {
    QProcess process;
    start(process, args, limits);
    CliRun result;
    // The second wait reaps the killed child, so its exit status and partial output can be read.
    if (!process.waitForFinished(limits.timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString CliHarness::demoNight(const QString& name, double hours, double snoringShare, int seed,
                              int rate) const {
    const QString file = path(name);
    // Ten digits keep short lengths accurate: 3 s is 0.0008333333333 h.
    const CliRun r = run({QStringLiteral("demo-night"), QStringLiteral("-o"), file,
                          QStringLiteral("--hours"), QString::number(hours, 'g', 10),
                          QStringLiteral("--snoring-share"), QString::number(snoringShare),
                          QStringLiteral("--seed"), QString::number(seed),
                          QStringLiteral("--rate"), QString::number(rate)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return file;
}
