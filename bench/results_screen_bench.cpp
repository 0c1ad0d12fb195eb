// The results screen on a stored 8-hour night (5,760 segments, 100 clips), offscreen with the
// software renderer: opening it to its first full frame, a tap on the night chart to the frame
// that shows the selected bar, and writing the night's PDF report. Prints the median of runs.
//   results_screen_bench [RUNS]
#include "ProcStatus.h"
#include "app/AppContext.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include "platform/Scheduler.h"
#include "services/NightReportPdf.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>

// Links the QML module's static plugin into the program; without this reference the inline "import
// Dormivox" below could not find it.
Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

namespace {

constexpr int kSegments = 5760; // 8 hours of 5-s segments
constexpr int kClips = 100;

/// Opens nothing: the bench measures drawing, not sound.
class SilentPlayers final : public AudioPlayerFactory {
public:
    // Always fails: the reason goes through the error pointer, which must not be null, and the
    // caller gets a null player.
    std::unique_ptr<AudioPlayer> create(const QString&, QString* error) override {
        *error = QStringLiteral("silent");
        return nullptr;
    }
};

// Builds one finished night and saves it, because main closes this store and opens the file again
// before measuring. Returns the id that the view later receives as sessionId.
QString storeNight(ModelContext& context) {
    const QDateTime start(QDate(2025, 3, 12), QTime(23, 0));
    auto night = SleepSession::create({});
    night->setStartDate(start);
    night->setEndDate(start.addSecs(8 * 3600));
    night->setSnoreScore(42);
    night->setBreathFlowScore(88);
    night->setBdi(6.4f);
    night->setBreathingRate(14);
    night->setFactorIDs({QStringLiteral("alcohol"), QStringLiteral("stress")});
    const SnoreLevel levels[] = {SnoreLevel::silence, SnoreLevel::silence, SnoreLevel::noise,
                                 SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic};
    const BreathLabel labels[] = {BreathLabel::normal, BreathLabel::normal, BreathLabel::reduced, BreathLabel::low};
    // Multiplying i by 7 adds nothing modulo 7, so a level lasts 13 segments (65 s): segments 0 to
    // 25 are silence, 26 to 38 noise. Breath labels change every 5 segments (25 s). Energy steps
    // through all whole values from 30 to 69 before it repeats after 40 segments.
    for (int i = 0; i < kSegments; ++i)
        night->addSegment(std::make_shared<SleepSegment>(i * 5.0, levels[(i * 7 + i / 13) % 7],
                                                         labels[(i / 5) % 4], float(30 + (i * 37) % 40)));
    // Clips are spread evenly: 100 steps of 288 s make 28,800 s, the full 8 hours. The last one
    // starts at 28,527 s and ends 5 s later, still inside the night.
    for (int i = 0; i < kClips; ++i)
        night->addAudioSample(std::make_shared<AudioSample>(i * 288.0 + 15, 5.0f,
                                                            QStringLiteral("AudioSessions/x/clip%1.m4a").arg(i),
                                                            SnoreLevel::loud));
    context.insert(night);
    context.save();
    return night->idString();
}

// Sorts its own copy, so the caller's run order survives and open.front() is still the first run.
// The list must not be empty; with an even count the upper middle value is taken, such as the
// third of four.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Runs the event loop until the window has shown a new frame; ms since timer started.
double untilFrame(QQuickWindow& window, QElapsedTimer& timer) {
    bool swapped = false;
    auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    // The connection is made before the update is requested, so the frame cannot be missed. The
    // timer is not restarted here, so the result includes whatever the caller did since starting
    // it. The wait has no time limit.
    window.requestUpdate();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The handler writes to a local variable, so it must be gone before this function returns.
    QObject::disconnect(c);
    return timer.nsecsElapsed() / 1e6;
}

QQuickItem* findByName(QQuickItem* root, const char* name) {
    return root->findChild<QQuickItem*>(QLatin1String(name));
}

long rssKiB() { return procStatusKiB("VmRSS"); }

} // namespace

int main(int argc, char* argv[]) {
    // Both defaults must be in place before the application object picks its platform plugin. A
    // value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // Without an argument there are 7 runs. Text that is not a number reads as 0 and is raised to
    // 1, so the medians always have a value.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    // Declared before the store, so the folder is removed only after the store has been destroyed.
    QTemporaryDir dir;
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    setDocumentsDirectory(dir.path());
    const QString storePath = dir.filePath(QStringLiteral("store.sqlite"));
    QString id;
    {
        // The inner scope ends the seeding store, so the measured one below is opened from the
        // saved file.
        auto seeding = ModelContainer::open(storePath);
        id = storeNight(seeding->mainContext());
    }
    auto store = ModelContainer::open(storePath);
    SilentPlayers players;
    // The context holds plain pointers to the store's context and to players. Both are declared
    // before the engine and therefore outlive it.
    AppContext::install({&store->mainContext(), &Scheduler::system(), &players, nullptr, nullptr,
                         [](const QUuid&) {}, NightMetricFunctions::engine(),
                         SessionExportFunctions::exportService()});

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(390, 844);
    window.show();
    QQmlComponent component(&engine);
    // The component is set up once outside the timed loop; each run times only the creation of an
    // instance and its first frame.
    component.setData("import Dormivox\nSessionDetailView { width: 390; height: 844 }", QUrl());
    std::vector<double> open, tap, pdf;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"sessionId", id}}));
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        // Creation gives the view no place in the scene; without a visual parent it would not be
        // drawn.
        view->setParentItem(window.contentItem());
        open.push_back(untilFrame(window, timer));

        QQuickItem* chart = findByName(view, "snoreChart");
        // The tap moves along the chart from run to run: 20% of the width in run 0, 80% in run 6,
        // then 20% again in run 7.
        const QPointF at = chart->mapToScene(QPointF(chart->width() * (0.2 + 0.1 * (run % 7)), chart->height() / 2));
        // Restarted before the click, so the handling of the press and release counts as well as
        // the drawing.
        timer.restart();
        QTest::mouseClick(&window, Qt::LeftButton, {}, at.toPoint());
        tap.push_back(untilFrame(window, timer));
        // A frame can arrive even when the tap hit no bar, so the selection is checked separately.
        // A miss is only reported; its time stays in the median.
        if (!chart->property("hasSelection").toBool())
            std::fprintf(stderr, "the tap selected nothing\n");
        delete view;
        // Lets events left over from the deleted view run before the next timer starts.
        QCoreApplication::processEvents();
    }
    auto nights = store->mainContext().fetchSessions();
    const SessionPtr night = nights->front();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        // Both steps are timed: taking the snapshot and writing the file. Each run writes to the
        // same path, so the size printed at the end is that of the last report.
        const NightReportData data = NightReportPdf::snapshot(*night, &store->mainContext());
        if (!NightReportPdf::write(data, dir.filePath(QStringLiteral("report.pdf")), &error)) {
            std::fprintf(stderr, "PDF: %s\n", qPrintable(error));
            return 1;
        }
        pdf.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("results screen, 8-h night (%d segments, %d clips), median of %d runs:\n", kSegments, kClips, runs);
    std::printf("  open to first full frame  %7.1f ms   (first run %.1f ms)\n", median(open), open.front());
    std::printf("  tap to selected bar drawn %7.1f ms\n", median(tap));
    std::printf("  PDF report written        %7.1f ms   (%lld bytes)\n", median(pdf),
                QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).size());
    std::printf("  RSS                       %7ld KiB\n", rssKiB());
    return 0;
}
