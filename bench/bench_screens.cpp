// The history and trends tabs with ten years of nights (3,650) stored, offscreen with the
// software renderer: time to the first full frame of each tab, from a search keystroke to the
// filtered list drawn, every frame of scrolling the whole list (how many exceed 16 ms) and deleting
// a night; and the audio browser opening a night of 1,000 clips (a night recorded in "Snore Only"
// mode).
// Prints one line per figure; run: build/bench/bench_screens
#include "ProcStatus.h"
#include "app/AppContext.h"
#include "app/DormivoxApp.h"
#include "app/HistoryRows.h"
#include "models/AppPaths.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "platform/AudioPlayer.h"
#include "platform/DesktopScreenControl.h"
#include "platform/Scheduler.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <cstdio>

// Opens the real QML screens in one window and measures the wall time from an action to the next
// frame swapped. The main function seeds a store in memory, installs the AppContext, shows the
// window and then runs the sections in turn, history and trends twice each. Each section opens its
// own screen through openScreen, times its actions with toNextFrame and deletes the screen,
// leaving the window free for the next. Goals are only printed beside the figures: a missed one
// does not change the exit code. The plugin import links in the static QML module that the screens
// come from.
Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

namespace {
constexpr int kNights = 3650;
const QStringList kFactors{"alcohol", "lateMeal", "stress", "sedatives", "congestion"};
const QStringList kRemedies{"mouthTape", "sideSleeping", "nasalStrips"};

// Night i starts i + 1 days before `now`, less up to an hour, and lasts from 6 to just under 9
// hours. Even the newest has therefore ended at least 15 hours before `now`, and no two nights
// overlap. The fixed seed repeats the values, while the dates move with the clock.
void seedNights(ModelContext& context, const QDateTime& now) {
    QRandomGenerator random(42);
    for (int i = 0; i < kNights; ++i) {
        SleepSession::Fields f;
        f.startDate = now.addDays(-i - 1).addSecs(-random.bounded(3600));
        f.endDate = f.startDate.addSecs(6 * 3600 + random.bounded(3 * 3600));
        f.snoreScore = float(random.bounded(140.0));
        f.breathFlowScore = float(60 + random.bounded(40.0));
        if (random.bounded(3) != 0)
            f.restRating = random.bounded(6);
        // About one night in five, some 730 in all, gets a note with the word that benchHistory
        // types into the search field.
        if (random.bounded(5) == 0)
            f.notes = QStringLiteral("кашель, заложен нос, ночь %1").arg(i);
        if (random.bounded(2) == 0)
            f.factorIDs = {kFactors[random.bounded(int(kFactors.size()))]};
        if (random.bounded(3) == 0)
            f.remedyIDs = {kRemedies[random.bounded(int(kRemedies.size()))]};
        context.insert(SleepSession::create(f));
    }
    context.save();
}

/// Milliseconds from `action` to the next frame the window shows.
template <typename F> double toNextFrame(QQuickWindow& window, F action) {
    // The action itself runs inside the timing, so synchronous work such as creating a screen
    // counts.
    bool swapped = false;
    const auto c = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    QElapsedTimer timer;
    timer.start();
    action();
    // Asks for a frame even when the action changed nothing visible; otherwise the loop below,
    // which has no time limit and ends only on a swap, could wait for ever. The window must
    // already be shown for the same reason.
    window.requestUpdate();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 5);
    // The handler refers to the local `swapped`, so it must be gone before this function returns.
    QObject::disconnect(c);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds a one-line QML document around the type name, sized like the window. The caller owns the
// returned item: setParentItem only places it in the scene, so each section deletes its screen
// itself. A screen that cannot be created ends the process with the QML errors.
QQuickItem* openScreen(QQmlEngine& engine, QQuickWindow& window, const char* name) {
    QQmlComponent component(&engine);
    component.setData(QByteArray("import Dormivox\n") + name + " { width: 390; height: 800 }", {});
    auto* item = qobject_cast<QQuickItem*>(component.create());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    item->setParentItem(window.contentItem());
    return item;
}

void report(const char* what, double ms, double budget) {
    std::printf("%-48s %8.1f ms  (goal <= %.0f)\n", what, ms, budget);
}

// Sorts its own copy, so the caller's frames keep their order. An even count yields the upper of
// the two middle values: 12 keystrokes give the seventh smallest. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

long rssKiB() { return procStatusKiB("VmRSS"); }

void benchHistory(QQmlEngine& engine, QQuickWindow& window) {
    QQuickItem* screen = nullptr;
    report("history: open tab to first full frame",
           toNextFrame(window, [&] { screen = openScreen(engine, window, "HistoryScreen"); }), 150);

    auto* search = screen->findChild<QQuickItem*>(QStringLiteral("historySearch"));
    auto* list = screen->findChild<QQuickItem*>(QStringLiteral("historyList"));
    // Key events sent to the window go to the item with active focus, so without this the typing
    // would miss the search field.
    search->forceActiveFocus();
    std::vector<double> keys;
    const QString typed = QStringLiteral("кашель");
    for (QChar ch : typed)
        keys.push_back(toNextFrame(window, [&] {
            // The character travels as the event's text, with key code 0, since the field inserts
            // text and needs no key code for a letter.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(&window, &press);
        }));
    // Six backspaces undo the six letters. This adds six samples for a widening filter and leaves
    // the field empty, so the scrolling below covers the whole list.
    for (int i = 0; i < typed.size(); ++i)
        keys.push_back(toNextFrame(window, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &press);
        }));
    report("history: search keystroke to list drawn (median)", median(keys), 30);
    report("history: search keystroke to list drawn (worst)", *std::max_element(keys.begin(), keys.end()), 30);

    const double step = 60; // about one row per frame: a brisk fling
    std::vector<double> frames;
    int over = 0;
    list->setProperty("contentY", 0);
    // contentHeight is an estimate until every row was seen, so it is read again at each step.
    for (double y = step; y < list->property("contentHeight").toDouble() - list->height(); y += step) {
        const double ms = toNextFrame(window, [&] { list->setProperty("contentY", y); });
        frames.push_back(ms);
        over += ms >= 16 ? 1 : 0;
    }
    std::printf("history: scrolled %zu frames over %d rows; over 16 ms: %d; median %.1f ms, worst %.1f ms\n",
                frames.size(), list->property("count").toInt(), over, median(frames),
                frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()));

    // Deleting nights one after another from the list (their audio folders are not on disk).
    auto* history = screen->findChild<HistoryViewModel*>();
    auto* rows = screen->findChild<HistoryRows*>();
    std::vector<double> deletes;
    for (int i = 0; i < 9; ++i) {
        // The middle row is looked up again each time, because the previous deletion has changed
        // the list.
        const QString id = rows->sessionIdAt(rows->rowCount() / 2);
        deletes.push_back(toNextFrame(window, [&] { history->deleteSessionById(id, false); }));
    }
    report("history: delete a night to next frame (median)", median(deletes), 16);
    // Also ends the life of the search, list, history and rows objects found inside the screen.
    delete screen;
}

void benchTrends(QQmlEngine& engine, QQuickWindow& window) {
    QQuickItem* screen = nullptr;
    report("trends: open tab for all time to first full frame", toNextFrame(window, [&] {
               // The range is changed in the same action that opens the screen, so the frame
               // measured is the first one with all nights. The object is found by its property,
               // not by its type, and the last match is used.
               screen = openScreen(engine, window, "TrendsScreen");
               QObject* trends = nullptr;
               for (QObject* child : screen->findChildren<QObject*>())
                   if (child->property("selectedTimeRange").isValid())
                       trends = child;
               trends->setProperty("selectedTimeRange", 3);
           }), 150);
    auto* chart = screen->findChild<QQuickItem*>(QStringLiteral("snoreChart"));
    std::printf("trends: points drawn per chart: %d\n", chart->property("pointCount").toInt());
    delete screen;
}
// A night's folder of 1,000 clip files (empty ones: the browser only lists them here).
void benchAudioFiles(QQmlEngine& engine, QQuickWindow& window, const QString& documents) {
    // This folder name is passed again to toggleExpanded below; the two must stay the same.
    const QString night = documents + QStringLiteral("/AudioSessions/5C4A0FF1-1E4B-4958-B7B4-CF2B4F843AE4");
    QDir().mkpath(night);
    for (int i = 0; i < 1000; ++i) {
        QFile file(night + QStringLiteral("/clip_%1.m4a").arg(i * 25));
        file.open(QIODevice::WriteOnly);
    }
    QQuickItem* screen = openScreen(engine, window, "AudioFilesView");
    QObject* browser = screen->property("browser").value<QObject*>();
    // Waits until loading has ended and a session is listed. An idle browser with an empty list
    // keeps the loop going too.
    while (browser->property("loading").toBool() || browser->property("sessions").toList().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // An untimed frame draws the collapsed list first, so that its cost is not charged to opening
    // the night.
    toNextFrame(window, [] {});
    report("audio files: open a night of 1000 clips", toNextFrame(window, [&] {
               QMetaObject::invokeMethod(browser, "toggleExpanded",
                                         Q_ARG(QString, QStringLiteral("5C4A0FF1-1E4B-4958-B7B4-CF2B4F843AE4")));
           }), 150);
    auto* list = screen->findChild<QQuickItem*>(QStringLiteral("folderList"));
    std::vector<double> frames;
    // The height is read again at each step, and 300 frames, or 18,000 pixels, are the most that
    // are scrolled.
    for (double y = 60; y < list->property("contentHeight").toDouble() - list->height() && frames.size() < 300; y += 60)
        frames.push_back(toNextFrame(window, [&] { list->setProperty("contentY", y); }));
    std::printf("audio files: scrolled %zu frames; median %.1f ms, worst %.1f ms\n", frames.size(), median(frames),
                frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()));
    delete screen;
}
} // namespace

int main(int argc, char* argv[]) {
    // A platform chosen by the caller is kept. Both variables must be set before the application
    // object and the first window, which read them on creation.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QT_QUICK_BACKEND").isEmpty())
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settingsDir;
    // Must come before the first use of AppSettings::shared(), since a new path does not affect
    // QSettings objects that already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    AppSettings::shared().setAppLanguage(QStringLiteral("ru"));

    const QDateTime now = QDateTime::currentDateTime();
    auto store = ModelContainer::openInMemory();
    seedNights(store->mainContext(), now);
    DesktopScreenControl screenControl;
    // Takes pointers to the store and the screen control, so both must outlive the screens. They
    // are declared before the engine and the window and thus destroyed after them.
    AppContext::install({&store->mainContext(), &Scheduler::system(), &AudioPlayerFactory::system(),
                         nullptr, &screenControl, [](const QUuid&) {},
                         NightMetricFunctions::engine(), SessionExportFunctions::exportService()});

    QQmlEngine engine;
    engine.addImportPath(QLatin1String(kQmlImportPath));
    QQuickWindow window;
    window.resize(390, 800);
    window.show();
    // This first frame takes the cost of showing the window and starting the renderer, which would
    // otherwise fall on the first history figure.
    toNextFrame(window, [] {});
    std::printf("%d nights stored; RSS before the screens %ld KiB\n", kNights, rssKiB());
    // The first opening also compiles the screen's QML; the second is what a user meets on every
    // later visit of a tab built once more.
    benchHistory(engine, window);
    benchHistory(engine, window);
    benchTrends(engine, window);
    benchTrends(engine, window);
    QTemporaryDir documents;
    // Set before the audio screen is created, so that the thousand clip files are made and looked
    // for in a temporary folder.
    setDocumentsDirectory(documents.path());
    benchAudioFiles(engine, window, documents.path());
    std::printf("RSS after %ld KiB\n", rssKiB());
    return 0;
}
