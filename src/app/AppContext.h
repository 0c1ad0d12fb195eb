#pragma once
// What the screens' controllers need from the app: the store's main context, the clock, the audio
// players, the night controller and the screen. The app installs its own at start-up; the screen
// tests install an in-memory store, a manual clock and fakes. QML types built by the screens read
// it when they are created.
#include "viewmodels/HistoryViewModel.h"
#include "viewmodels/ResultsViewModel.h"

class AudioPlayerFactory;
class DesktopScreenControl;
class HealthKitService;
class ModelContext;
class RecordViewModel;
class Scheduler;

struct AppContext {
    ModelContext* mainContext = nullptr;
    Scheduler* scheduler = nullptr;
    AudioPlayerFactory* players = nullptr;
    RecordViewModel* recordViewModel = nullptr;
    DesktopScreenControl* screen = nullptr;
    SessionAudioDeleter deleteSessionAudio;
    NightMetricFunctions metrics;
    SessionExportFunctions exporter;
    /// The health permission; null means HealthKitService::shared().
    HealthKitService* health = nullptr;

    /// The installed context; every pointer is null before install().
    static const AppContext& current();
    static void install(AppContext context);
    ResultsDependencies resultsDependencies() const;
};

/// The stored night with this id (a UUID, with or without braces) in the installed store; null
/// when there is no such night or no store.
SessionPtr findStoredSession(const QString& id);
