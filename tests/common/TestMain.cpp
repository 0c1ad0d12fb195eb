// Shared entry point of every test executable: a Qt event loop for signals and timers, and
// QStandardPaths test mode so no test ever touches the user's real settings, log or nights.
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("DormivoxTest");
    QCoreApplication::setApplicationName("dormivox-test");
    // Every run starts from the default settings, whatever an earlier run left behind.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "Dormivox", "Dormivox").clear();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
