/*
 * Starts the application, owns its long-lived parts and ends them in order. create() locks the
 * data folder, opens the store and wires the classifier before the constructor connects the
 * night's view model to them. The constructor then installs the shared context, so show() can load
 * QML whose types read it on creation. Settings are written with a delay, so leaving the
 * foreground, quitting and destruction each flush them.
 */
#include "app/DormivoxApp.h"
#include "app/AppContext.h"
#include "app/Exports.h"
#include "app/OffMainThread.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "platform/AudioInputFile.h"
#include "platform/AudioPlayer.h"
#include "services/AlarmService.h"
#include "services/AudioRecordingService.h"
#include "services/ExportService.h"
#include "services/SnoreDetectionEngine.h"
#include "services/SoundClassifierService.h"
#include "services/SoundscapePlayer.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

namespace {
// The capture feeds the sound classifier, whose reading the segment classifier consults.
void connectClassifier() {
    // One object sits at both ends: it receives the captured buffers and answers the engine's
    // request for a reading.
    SoundClassifierService& classifier = SoundClassifierService::shared();
    AudioRecordingService::shared().setBufferSink(&classifier);
    SnoreDetectionEngine::shared().setReadingSource(&classifier);
}
} // namespace

std::unique_ptr<DormivoxApp> DormivoxApp::create(QString* error) {
    const QString store = ModelContainer::defaultPath();
    // The lock file lies beside the store, so instances with different data folders can run
    // together. It is taken before the store is opened, so a second instance stops without
    // touching the data.
    auto lock = std::make_unique<QLockFile>(QFileInfo(store).dir().filePath(QStringLiteral("Dormivox.lock")));
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone, however long a night is
    // A timeout of 0 gives the answer at once instead of waiting for the other process.
    if (!lock->tryLock(0)) {
        *error = lock->error() == QLockFile::LockFailedError
                     ? QStringLiteral("Dormivox is already running with the data in ") + QFileInfo(store).absolutePath()
                     : QStringLiteral("Cannot lock the data folder ") + QFileInfo(store).absolutePath();
        return nullptr;
    }
    QString reason;
    auto container = ModelContainer::open(store, &reason);
    // Returning here destroys the lock object too, which frees the data folder for another try.
    if (!container) {
        *error = QStringLiteral("Failed to create ModelContainer: ") + reason;
        return nullptr;
    }
    seedDefaultData(container->mainContext());
    // The night's auto-saves run on the window's thread; the disk waits go to a worker.
    container->checkpointInBackground();
    connectClassifier();
    return std::unique_ptr<DormivoxApp>(new DormivoxApp(std::move(container), std::move(lock)));
}

DormivoxApp::DormivoxApp(std::unique_ptr<ModelContainer> container, std::unique_ptr<QLockFile> instanceLock)
    : instanceLock_(std::move(instanceLock)), modelContainer_(std::move(container)), capture_(AudioRecordingService::shared()),
      analyzer_(SnoreDetectionEngine::shared()), sleepSound_(SoundscapePlayer::shared()),
      alarm_(AlarmService::shared()),
      recordViewModel_({&capture_, &analyzer_, &sleepSound_, &alarm_, &screen_,
                        &AppSettings::shared(), &AppLogger::shared(), &Scheduler::system()}) {
    // The view model gets its store first, before the context hands it to screens and before a
    // lifecycle signal can ask it to save.
    recordViewModel_.setup(&modelContainer_->mainContext());
    AppSettings::shared().deferWrites(kSettingsWriteDelayMs);
    installContext();
    watchLifecycle();
    // The view model is the timer's context object, so the call is dropped if it is destroyed
    // before the delay ends.
    QTimer::singleShot(kRecoveryDelayMs, &recordViewModel_, [this] { recoverUnfinishedEpisodes(); });
}

// A snoring episode is written into its file only when it ends, so a night whose process died
// left its last episode in a journal. A journal another process is still writing is fresh.
void DormivoxApp::recoverUnfinishedEpisodes() {
    const std::optional<QString> root = SessionAudioStorage(AppLogger::shared()).sessionAudioDirectory();
    if (!root)
        return;
    // Copied so that the worker uses no member of this object, which may be gone before it
    // finishes.
    const QDateTime started = started_;
    runOffMainThread(
        &recordViewModel_,
        [root = *root, started] {
            // The earlier of the two times is the limit, so journals of a night begun in this run
            // are left alone. With started_ at 22:00:00, a run at 22:00:04 uses 21:59:54, and one
            // at 22:01:00 uses 22:00:00.
            const QDateTime olderThan = std::min(started, QDateTime::currentDateTime().addSecs(-10));
            return SessionAudioStorage::recoverEpisodeJournals(root, olderThan, AppLogger::shared());
        },
        [](RecordViewModel* night, const std::vector<RecoveredEpisode>& episodes) {
            night->adoptRecoveredEpisodes(episodes);
        });
}

DormivoxApp::~DormivoxApp() {
    Exports::abandonRunningImport(); // before the store it writes into goes
    AppLogger::shared().flush();
    AppSettings::shared().flush();
}

void DormivoxApp::installContext() {
    ModelContext* context = &modelContainer_->mainContext();
    // The backup export and import of the settings screen work on the app's store.
    ExportService::shared().setModelContext(context);
    // The values follow the field order of AppContext; health is not given and stays null. The
    // context holds plain pointers to members of this object, so it must not be used after the app
    // is destroyed.
    AppContext::install({context, &Scheduler::system(), &AudioPlayerFactory::system(),
                         &recordViewModel_, &screen_, recordingServiceAudioDeleter(),
                         NightMetricFunctions::engine(), SessionExportFunctions::exportService()});
}

void DormivoxApp::watchLifecycle() {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &recordViewModel_,
                     [this](Qt::ApplicationState state) {
                         // Any state but active counts, so the night is saved on each such change,
                         // not only when the app is hidden.
                         if (state != Qt::ApplicationActive) {
                             recordViewModel_.autoSaveSession();
                             AppSettings::shared().flush();
                         }
                     });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &recordViewModel_,
                     [this] {
                         recordViewModel_.saveBeforeQuit();
                         AppSettings::shared().flush();
                     });
    // A termination request becomes a normal quit, so it passes through aboutToQuit and the night
    // is saved there.
    QObject::connect(&termination_, &TerminationSignals::terminationRequested, qApp,
                     [] { QCoreApplication::quit(); });
}

void DormivoxApp::useAudioInputFile(const QString& path) {
    AudioRecordingService& capture = AudioRecordingService::shared();
    // Each input the service asks for is a new one on the same path, so a later night does not
    // share a reader with an earlier one.
    capture.setInputFactory(
        [path] { return std::make_unique<FileAudioInput>(path, FileAudioInput::Mode::realTime); });
    QObject::connect(&capture, &AudioRecordingService::inputFinished, &recordViewModel_, [this] {
        const QString state = recordViewModel_.sessionStateName();
        // The end of the file ends the night only while one is recording or paused; in other
        // states there is nothing to stop.
        if (state == QLatin1String("recording") || state == QLatin1String("paused"))
            recordViewModel_.stopSession();
    });
}

bool DormivoxApp::show() {
    engine_.addImportPath(QLatin1String(kQmlImportPath));
    engine_.load(QUrl(QLatin1String(kMainQml)));
    // The engine has no root object when the main QML failed to load, so false means that no
    // window came up.
    return !engine_.rootObjects().isEmpty();
}
