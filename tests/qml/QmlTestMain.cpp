// The screen tests: each tst_*.qml drives the real screens offscreen over an in-memory store, a
// manual clock and a night controller whose capture, analysis, sounds and screen are fakes.
#include "TestHooks.h"
#include "app/AppContext.h"
#include "app/DormivoxApp.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "platform/AudioPlayer.h"
#include "platform/DesktopScreenControl.h"
#include "viewmodels/RecordViewModel.h"
#include <QQmlEngine>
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
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        setDocumentsDirectory(dir_.path());
        store_ = ModelContainer::openInMemory();
        seedDefaultData(store_->mainContext());
        night_ = std::make_unique<RecordViewModel>(RecordViewModel::Collaborators{
            &capture_, &analyzer_, &sleepSound_, &alarm_, &screen_, &AppSettings::shared(),
            &AppLogger::shared(), &clock_});
        night_->setup(&store_->mainContext());
        AppContext::install({&store_->mainContext(), &clock_, &players_,
                             night_.get(), &screen_, [](const QUuid&) {},
                             NightMetricFunctions::engine(),
                             SessionExportFunctions::exportService()});
        hooks_ = std::make_unique<TestHooks>(clock_, capture_, *store_, players_);
        hooks_->resetSettings();
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QLatin1String(kQmlImportPath));
        qmlRegisterSingletonInstance("DormivoxTest", 1, 0, "TestHooks", hooks_.get());
    }
    void cleanupTestCase() {
        night_.reset();
        store_.reset();
    }

private:
    QTemporaryDir dir_;
    ManualScheduler clock_{QDateTime(QDate(2025, 3, 12), QTime(23, 0))};
    FakeCapture capture_;
    FakeAnalyzer analyzer_;
    FakeSleepSound sleepSound_;
    FakeAlarm alarm_;
    FakePlayerFactory players_;
    DesktopScreenControl screen_;
    std::unique_ptr<ModelContainer> store_;
    std::unique_ptr<RecordViewModel> night_;
    std::unique_ptr<TestHooks> hooks_;
};

QUICK_TEST_MAIN_WITH_SETUP(dormivox_screens, QmlTestSetup)

#include "QmlTestMain.moc"
