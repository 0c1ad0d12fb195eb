// The screen tests: each tst_*.qml drives the real screens offscreen over an in-memory store, a
// manual clock and a night controller whose capture, analysis, sounds and screen are fakes.
// Built a second time with DORMIVOX_REAL_NIGHT (test_qml_night), the controller records a
// generated recording through the real capture service and the file input, pumped by the test,
// and classifies it with the real engine.
#include "FakeClipPlayers.h"
#include "TestHooks.h"
#include "app/AppContext.h"
#include "app/DormivoxApp.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "platform/AudioPlayer.h"
#include "platform/DesktopScreenControl.h"
#include "services/SessionAudioStorage.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#ifdef DORMIVOX_REAL_NIGHT
#include "platform/AudioInputFile.h"
#include "services/DemoNightGenerator.h"
#endif
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(DormivoxPlugin)

class QmlTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() {
        // The app's own style: its controls are sized differently from the platform default's.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QStandardPaths::setTestModeEnabled(true);
        // Exports land in the temporary directory under fixed, dated names: each test program
        // gets its own, so programs running side by side never read each other's files.
        const QString temp = dir_.filePath(QStringLiteral("tmp"));
        QDir().mkpath(temp);
        qputenv("TMPDIR", QFile::encodeName(temp));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        setDocumentsDirectory(dir_.path());
        store_ = ModelContainer::openInMemory();
        seedDefaultData(store_->mainContext());
        night_ = std::make_unique<RecordViewModel>(RecordViewModel::Collaborators{
            nightCapture(), nightAnalyzer(), &sleepSound_, &alarm_, &screen_,
            &AppSettings::shared(), &AppLogger::shared(), &clock_});
        night_->setup(&store_->mainContext());
        AppContext::install({&store_->mainContext(), &clock_, &players_, night_.get(), &screen_,
                             [](const QUuid& id) {
                                 SessionAudioStorage(AppLogger::shared()).deleteSessionAudio(id);
                             },
                             NightMetricFunctions::engine(),
                             SessionExportFunctions::exportService()});
        hooks_ = std::make_unique<TestHooks>(clock_, capture_, analyzer_, *store_);
#ifdef DORMIVOX_REAL_NIGHT
        hooks_->setRealCapture(realCapture_.get());
#endif
        hooks_->resetSettings();
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QLatin1String(kQmlImportPath));
        qmlRegisterSingletonInstance("DormivoxTest", 1, 0, "TestHooks", hooks_.get());
    }
    void cleanupTestCase() {
        night_.reset();
#ifdef DORMIVOX_REAL_NIGHT
        captureAdapter_.reset();
        realCapture_.reset();
#endif
        store_.reset();
    }

private:
#ifdef DORMIVOX_REAL_NIGHT
    // A minute of night, half of it snoring from its first seconds on, replayed buffer by buffer
    // as the test pumps it.
    NightCapture* nightCapture() {
        const QString recording = dir_.filePath(QStringLiteral("night.wav"));
        QString error;
        if (!writeDemoNightWav(recording, {1.0 / 60, 7, 0.5, 22050}, &error))
            qFatal("cannot write the test recording: %s", qPrintable(error));
        realCapture_ = std::make_unique<AudioRecordingService>(
            [recording] { return std::make_unique<FileAudioInput>(recording); }, nullptr, clock_,
            AppLogger::shared());
        captureAdapter_ = std::make_unique<CaptureAdapter>(*realCapture_);
        return captureAdapter_.get();
    }
    NightAnalyzer* nightAnalyzer() { return &engineAdapter_; }
    std::unique_ptr<AudioRecordingService> realCapture_;
    std::unique_ptr<CaptureAdapter> captureAdapter_;
    AnalyzerAdapter engineAdapter_{SnoreDetectionEngine::shared()};
#else
    NightCapture* nightCapture() { return &capture_; }
    NightAnalyzer* nightAnalyzer() { return &analyzer_; }
#endif
    QTemporaryDir dir_;
    ManualScheduler clock_{QDateTime(QDate(2025, 3, 12), QTime(23, 0))};
    FakeCapture capture_;
    FakeAnalyzer analyzer_;
    FakeSleepSound sleepSound_;
    FakeAlarm alarm_;
    FakeClipPlayers players_;
    DesktopScreenControl screen_;
    std::unique_ptr<ModelContainer> store_;
    std::unique_ptr<RecordViewModel> night_;
    std::unique_ptr<TestHooks> hooks_;
};

QUICK_TEST_MAIN_WITH_SETUP(dormivox_screens, QmlTestSetup)

#include "QmlTestMain.moc"
