// Time to the first full frame of the settings tab's two heavier pages, run offscreen through the
// real QML module: the audio-file browser over 1,000 night folders of 20 clips each (hard links to
// one real AAC clip, so the tree takes no space) and the log viewer over a 1 MB log. Prints the
// median and the worst of several openings, and the process's peak RSS.
//   screens_settings_bench [runs]
#include "ProcStatus.h"
#include "app/AppContext.h"
#include "app/DormivoxApp.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "platform/AudioFiles.h"
#include "platform/AudioPlayer.h"
#include "platform/Scheduler.h"
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

namespace {
constexpr int kNights = 1000;
constexpr int kClipsPerNight = 20;

// Encodes one 5 s sine tone (110,250 samples at 22,050 Hz) and gives it 20,000 names. The source
// clip lies beside AudioSessions, not in it, so it adds nothing to the browsed tree.
void buildAudioTree(const QString& documents) {
    const QString root = QDir(documents).filePath(QStringLiteral("AudioSessions"));
    const QString clip = QDir(documents).filePath(QStringLiteral("clip.m4a"));
    std::vector<float> samples(5 * 22050);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * float(std::sin(double(i) * 0.07));
    writeAacM4a(clip, samples.data(), samples.size(), 22050);
    const QByteArray source = QFile::encodeName(clip);
    for (int n = 0; n < kNights; ++n) {
        const QString folder = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        QDir().mkpath(folder);
        for (int c = 0; c < kClipsPerNight; ++c) {
            // The names count in steps of five, from clip_0.m4a to clip_95.m4a.
            const QByteArray target = QFile::encodeName(QDir(folder).filePath(QStringLiteral("clip_%1.m4a").arg(c * 5)));
            // Where the file system refuses a hard link, the clip is copied instead; the tree then
            // takes real space and longer to build.
            if (::link(source.constData(), target.constData()) != 0)
                QFile::copy(clip, QString::fromLocal8Bit(target));
        }
    }
}

void writeLog(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // Counts UTF-8 bytes, not characters, since the text has signs that take several bytes. Only
    // whole lines are written, so the file passes the requested size by less than one line.
    qint64 written = 0;
    for (int i = 0; written < bytes; ++i)
        written += file.write(QStringLiteral("[2025-03-12 23:41:07.250] [INFO] [SnoreDetectionEngine.cpp:110] "
                                             "Classify: SNORE (heuristic_primary(pr=0.40,ff=2.0)) energy=-52.3dBFS, spl≈43dB → Loud #%1\n")
                                  .arg(i).toUtf8());
}

// Tests the condition before handling events, so one that already holds costs no wait. The last
// call to done() also accepts a condition met just as the time ran out.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

/// Milliseconds from creating the page until the first frame drawn after `ready` holds.
double openPage(QQmlEngine& engine, QQuickWindow& window, const char* type,
                const std::function<bool(QObject*)>& ready) {
    QQmlComponent component(&engine);
    // The component is loaded before the timer starts, so the figure covers creating the page, its
    // loading of data and the drawing.
    component.setData(QByteArray("import Dormivox\n") + type + " { width: 390; height: 844 }", QUrl());
    QElapsedTimer timer;
    timer.start();
    auto* page = qobject_cast<QQuickItem*>(component.create());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        // Stands for a page that could not be created; the reason goes to stderr.
        return -1;
    }
    page->setParentItem(window.contentItem());
    // Running out of time does not end the measurement: a page that never gets ready shows up as a
    // figure of at least 20,000 ms.
    waitFor([&] { return ready(page); }, 20000);
    // Connected only now, so frames drawn while the page was still loading do not count. The
    // requested update brings a frame even if nothing in the scene has changed since.
    bool swapped = false;
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    window.requestUpdate();
    waitFor([&] { return swapped; }, 5000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    // The page has no other owner here. It goes before the next page opens, so two pages never
    // share the window.
    delete page;
    QCoreApplication::processEvents();
    return ms;
}

long peakRssKiB() { return procStatusKiB("VmHWM"); }

// Sorts its own copy and needs at least one value. With the default 5 runs the median is the third
// smallest and the worst is the last.
void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-48s median %7.1f ms   worst %7.1f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                ms.back(), ms.size());
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The style must be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    QTemporaryDir dir;
    // Set before the tree and log are written, so that the pages look for their files in the same
    // temporary folder.
    setDocumentsDirectory(dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // Preparing the files has its own timer and stays out of the page figures.
    QElapsedTimer setup;
    setup.start();
    buildAudioTree(dir.path());
    writeLog(QDir(dir.path()).filePath(QStringLiteral("app_log.txt")), 1'000'000);
    std::printf("tree of %d folders x %d clips and a 1 MB log written in %.1f s\n", kNights,
                kClipsPerNight, double(setup.elapsed()) / 1000);

    AppContext context;
    context.scheduler = &Scheduler::system();
    context.players = &AudioPlayerFactory::system();
    AppContext::install(context);

    QQmlEngine engine;
    engine.addImportPath(QLatin1String(kQmlImportPath));
    QQuickWindow window;
    window.resize(390, 844);
    window.show();
    // A window that is not exposed draws no frames, so the first page would otherwise also be
    // charged for showing the window. After 2 s the run goes on regardless.
    waitFor([&] { return window.isExposed(); }, 2000);

    std::vector<double> browser, logs;
    for (int i = 0; i < runs; ++i) {
        // The page is ready when its browser object exists, is not loading and lists all 1,000
        // folders. The count keeps an idle but still unfilled list from passing as ready.
        browser.push_back(openPage(engine, window, "AudioFilesView", [](QObject* page) {
            QObject* b = page->property("browser").value<QObject*>();
            return b && !b->property("loading").toBool() &&
                   b->property("sessions").toList().size() == kNights;
        }));
        // The viewer must have more than one line, so an empty log or a lone line does not count
        // as loaded.
        logs.push_back(openPage(engine, window, "LogViewerView", [](QObject* page) {
            QObject* v = page->property("viewer").value<QObject*>();
            return v && !v->property("loading").toBool() && v->property("lineCount").toInt() > 1;
        }));
    }
    report("audio browser, 1000 folders x 20 clips", browser);
    report("log viewer, 1 MB log", logs);
    // The peak covers the whole process so far, including encoding the clip and building the tree,
    // not just the open pages.
    std::printf("peak RSS %ld KiB\n", peakRssKiB());
    return 0;
}
