// The window's own speed, measured on the real app over a fresh demo data folder:
//   1. from process start (DORMIVOX_BENCH_T0, ns since the epoch, set by bench_shell.sh just
//      before exec) to the first frame of the splash;
//   2. from a tab switch to the next frame, over every tab several times;
//   3. resident memory (VmRSS) of the idle app once every tab has been shown.
// Run by bench/bench_shell.sh; prints one line per figure.
#include "ProcStatus.h"
#include "app/AppOptions.h"
#include "app/DormivoxApp.h"
#include "models/AppSettings.h"
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

namespace {
double msSinceEpoch() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

long rssKiB() { return procStatusKiB("VmRSS"); }

void printStats(const char* what, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf("%s: median %.1f ms, p95 %.1f ms, max %.1f ms (%zu)\n", what, median, p95,
                ms.back(), ms.size());
}

// Switches tabs one after the other, each as soon as the previous switch has reached the screen.
class TabSwitcher : public QObject {
public:
    TabSwitcher(QQuickWindow& window, int rounds) : window_(window), remaining_(rounds * 5) {
        connect(&window_, &QQuickWindow::frameSwapped, this, &TabSwitcher::frame);
    }
    void start() { QTimer::singleShot(500, this, [this] { switchTab(); }); }

private:
    void switchTab() {
        tab_ = (tab_ + 1) % 5;
        timer_.start();
        waiting_ = true;
        QMetaObject::invokeMethod(&window_, "showTab", Q_ARG(QVariant, tab_));
        window_.update();
    }
    void frame() {
        if (!waiting_)
            return;
        waiting_ = false;
        // The first round builds each tab's screen; later rounds switch between built ones.
        (first_ ? firstRound_ : times_).push_back(timer_.nsecsElapsed() / 1e6);
        if (tab_ == 0)
            first_ = false;
        if (--remaining_ > 0) {
            QTimer::singleShot(20, this, [this] { switchTab(); });
            return;
        }
        finish();
    }
    void finish() {
        printStats("first visit of each tab to next frame (screen built)", firstRound_);
        printStats("tab switch to next frame (tabs already built)", times_);
        QTimer::singleShot(1000, this, [this] {
            std::printf("idle RSS on the tabs: %.1f MB\n", rssKiB() / 1024.0);
            switchLanguage();
        });
    }
    // Then the language, back and forth: every built screen is translated again at once.
    void switchLanguage() {
        if (languageTimes_.size() == 10) {
            printStats("language switch to next frame (all tabs built)", languageTimes_);
            QCoreApplication::quit();
            return;
        }
        timer_.start();
        AppSettings::shared().setAppLanguage(languageTimes_.size() % 2 ? QStringLiteral("en")
                                                                       : QStringLiteral("ru"));
        connect(&window_, &QQuickWindow::frameSwapped, this, [this] {
            languageTimes_.push_back(timer_.nsecsElapsed() / 1e6);
            QTimer::singleShot(200, this, [this] { switchLanguage(); });
        }, Qt::SingleShotConnection);
        window_.update();
    }

    QQuickWindow& window_;
    int remaining_;
    int tab_ = 0;
    bool waiting_ = false;
    bool first_ = true;
    QElapsedTimer timer_;
    std::vector<double> times_;
    std::vector<double> firstRound_;
    std::vector<double> languageTimes_;
};
} // namespace

int main(int argc, char* argv[]) {
    const double t0 = qEnvironmentVariable("DORMIVOX_BENCH_T0").toDouble() / 1e6;
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Dormivox"));
    QGuiApplication::setApplicationName(QStringLiteral("Dormivox"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QString error;
    if (argc < 2 || !applyAppDataDirectory(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "usage: shell_bench DATA_DIR\n%s\n", qPrintable(error));
        return 2;
    }
    AppSettings::shared().setHasCompletedOnboarding(true);
    auto dormivox = DormivoxApp::create(&error);
    if (!dormivox || !dormivox->show()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(dormivox->engine().rootObjects().constFirst());
    TabSwitcher switcher(*window, 20);
    QMetaObject::Connection first;
    first = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        QObject::disconnect(first);
        std::printf("process start to first splash frame: %.1f ms\n", msSinceEpoch() - t0);
        std::fflush(stdout);
        // The splash takes 2.3 s; the tabs are shown after it.
        QTimer::singleShot(2600, window, [&] { switcher.start(); });
    });
    return QGuiApplication::exec();
}
