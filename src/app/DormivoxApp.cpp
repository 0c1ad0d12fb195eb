#include "app/DormivoxApp.h"
#include "app/Texts.h"
#include "models/AppLogger.h"
#include "models/AppSettings.h"
#include "services/AlarmService.h"
#include "services/AudioRecordingService.h"
#include "services/SnoreDetectionEngine.h"
#include "services/SoundClassifierService.h"
#include "services/SoundscapePlayer.h"
#include <QGuiApplication>
#include <QQmlContext>
#include <QtQml>

namespace {
// The capture feeds the sound classifier, whose reading the segment classifier consults.
void connectClassifier() {
    SoundClassifierService& classifier = SoundClassifierService::shared();
    AudioRecordingService::shared().setBufferSink(&classifier);
    SnoreDetectionEngine::shared().setReadingSource(&classifier);
}
} // namespace

std::unique_ptr<DormivoxApp> DormivoxApp::create(QString* error) {
    QString reason;
    auto container = ModelContainer::open(ModelContainer::defaultPath(), &reason);
    if (!container) {
        *error = QStringLiteral("Failed to create ModelContainer: ") + reason;
        return nullptr;
    }
    seedDefaultData(container->mainContext());
    connectClassifier();
    return std::unique_ptr<DormivoxApp>(new DormivoxApp(std::move(container)));
}

DormivoxApp::DormivoxApp(std::unique_ptr<ModelContainer> container)
    : modelContainer_(std::move(container)), capture_(AudioRecordingService::shared()),
      analyzer_(SnoreDetectionEngine::shared()), sleepSound_(SoundscapePlayer::shared()),
      alarm_(AlarmService::shared()),
      recordViewModel_({&capture_, &analyzer_, &sleepSound_, &alarm_, &screen_,
                        &AppSettings::shared(), &AppLogger::shared(), &Scheduler::system()}) {
    recordViewModel_.setup(&modelContainer_->mainContext());
    watchLifecycle();
}

DormivoxApp::~DormivoxApp() { AppLogger::shared().flush(); }

void DormivoxApp::watchLifecycle() {
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &recordViewModel_,
                     [this](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             recordViewModel_.autoSaveSession();
                     });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &recordViewModel_,
                     [this] { recordViewModel_.autoSaveSession(); });
    QObject::connect(&termination_, &TerminationSignals::terminationRequested, qApp,
                     [] { QCoreApplication::quit(); });
}

bool DormivoxApp::show() {
    qmlRegisterSingletonInstance("Dormivox", 1, 0, "RecordViewModel", &recordViewModel_);
    qmlRegisterSingletonInstance("Dormivox", 1, 0, "AppSettings", &AppSettings::shared());
    qmlRegisterSingletonInstance("Dormivox", 1, 0, "ScreenControl", &screen_);
    qmlRegisterSingletonInstance("Dormivox", 1, 0, "Texts", &Texts::shared());
    engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Dormivox/Main.qml")));
    return !engine_.rootObjects().isEmpty();
}
