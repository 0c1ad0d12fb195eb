#pragma once
// The application: opens the record store, seeds the catalogues, creates the one night controller
// over the shared services, installs what the screens need, saves a running night whenever the app
// is left or ends, and shows the window.
#include "models/ModelContainer.h"
#include "platform/DesktopScreenControl.h"
#include "platform/TerminationSignals.h"
#include "viewmodels/NightPortAdapters.h"
#include "viewmodels/RecordViewModel.h"
#include <QDateTime>
#include <QLockFile>
#include <QQmlApplicationEngine>
#include <memory>

class DormivoxApp {
public:
    /// Opens the store; on failure *error holds "Failed to create ModelContainer: " + the reason.
    static std::unique_ptr<DormivoxApp> create(QString* error);
    ~DormivoxApp();

    /// Loads the window; false when the QML cannot be loaded.
    bool show();
    QQmlApplicationEngine& engine() { return engine_; }
    RecordViewModel& night() { return recordViewModel_; }
    /// Nights record this file, replayed in real time through the capture, instead of the
    /// microphone; the night is stopped when the file ends, as a person would in the morning.
    void useAudioInputFile(const QString& path);
    ModelContainer& modelContainer() { return *modelContainer_; }

    /// A settings change reaches the file this long after the last of a burst (a dragged slider).
    static constexpr int kSettingsWriteDelayMs = 400;
    /// Unfinished episodes of a night whose process died are saved this long after the start.
    static constexpr int kRecoveryDelayMs = 15'000;

private:
    DormivoxApp(std::unique_ptr<ModelContainer> container, std::unique_ptr<QLockFile> instanceLock);
    void installContext();
    void watchLifecycle();
    void recoverUnfinishedEpisodes();

    /// One app a data folder: a second one would take the first one's open episode journals for
    /// a dead night's and recover, or delete, what is still being written.
    std::unique_ptr<QLockFile> instanceLock_;
    std::unique_ptr<ModelContainer> modelContainer_;
    DesktopScreenControl screen_;
    CaptureAdapter capture_;
    AnalyzerAdapter analyzer_;
    SleepSoundAdapter sleepSound_;
    AlarmAdapter alarm_;
    RecordViewModel recordViewModel_;
    TerminationSignals termination_;
    QDateTime started_ = QDateTime::currentDateTime();
    QQmlApplicationEngine engine_;
};

/// Where the app's QML module lives in the resources.
inline constexpr auto kQmlImportPath = "qrc:/qt/qml";
inline constexpr auto kMainQml = "qrc:/qt/qml/Dormivox/Main.qml";
