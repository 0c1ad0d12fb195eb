// Shared entry point of every test executable: a Qt event loop for signals and timers, and
// QStandardPaths test mode so no test ever touches the user's real settings, log or nights.
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName("DormivoxTest");
    QCoreApplication::setApplicationName("dormivox-test");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
