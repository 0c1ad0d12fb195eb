// Shared entry point of every test executable: a Qt event loop for signals and timers, and
// QStandardPaths test mode so no test ever touches the user's real settings, log or nights.
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("DormivoxTest");
    QCoreApplication::setApplicationName("dormivox-test");
    // Each test process keeps the app's shared settings in a folder of its own: tests run side by
    // side, and one that switches the language for a moment must not change another's report.
    // Every run so starts from the default settings, whatever an earlier one left behind.
    const QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 1;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    // Exports are written to the temporary folder under names made of the date: side by side, two
    // tests' backups of one day would overwrite each other there. Others may pass through it, as
    // the system's own lets a test's child running as another user reach a folder shared with it.
    const QTemporaryDir tempDir;
    if (!tempDir.isValid() ||
        !QFile::setPermissions(tempDir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ExeGroup |
                                                   QFile::ExeOther))
        return 1;
    qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
