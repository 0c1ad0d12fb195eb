/*
 * Starts the graphical app: it reads the options, applies a data directory if one was named,
 * builds the app object, shows it and enters the event loop. The option, data directory and
 * creation steps share one error string, and a failure in them prints it and ends the process
 * before the loop runs. A named audio input file is handed over before the window is shown and
 * before a night can start.
 */
#include "app/AppOptions.h"
#include "app/DormivoxApp.h"
#include "app/ScreenshotRunner.h"
#include "platform/HeapTuning.h"
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

int main(int argc, char* argv[]) {
    reuseLargeBuffers();
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Dormivox"));
    QGuiApplication::setApplicationName(QStringLiteral("Dormivox"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.dormivox.Dormivox"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QString error;
    const auto options = parseAppOptions(QGuiApplication::arguments(), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // A message that begins with "Usage" ends with 0; other option errors end with 2, which
        // sets them apart from the 1 of later start-up failures.
        return error.startsWith(QLatin1String("Usage")) ? 0 : 2;
    }
    if (!options->dataDir.isEmpty() && !applyAppDataDirectory(options->dataDir, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto dormivox = DormivoxApp::create(&error);
    if (!dormivox) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!options->audioInput.isEmpty())
        dormivox->useAudioInputFile(options->audioInput);
    if (!dormivox->show())
        return 1;
    if (options->startNight)
        dormivox->night().startSession();
    // Declared outside the if so that the runner lives until exec() returns.
    std::unique_ptr<ScreenshotRunner> shots;
    if (!options->screenshotDir.isEmpty()) {
        auto* window = qobject_cast<QQuickWindow*>(dormivox->engine().rootObjects().constFirst());
        shots = std::make_unique<ScreenshotRunner>(dormivox->engine(), *window,
                                                   options->screenshotDir);
        shots->start();
    }
    return QGuiApplication::exec();
}
