#pragma once
// What the screen tests reach beyond the screens: the manual clock, the fakes behind the night
// controller and the settings. Exposed to QML as the singleton TestHooks (module DormivoxTest).
#include "../viewmodels/NightFakes.h"
#include "platform/Scheduler.h"
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class AudioRecordingService;
class HealthKitService;
class ModelContainer;

class TestHooks : public QObject {
    Q_OBJECT
public:
    TestHooks(ManualScheduler& clock, FakeCapture& capture, FakeAnalyzer& analyzer, ModelContainer& store,
              QObject* parent = nullptr);
    ~TestHooks() override;

    /// Moves the night controller's clock, firing its due timers.
    Q_INVOKABLE void advanceClock(double seconds);
    /// Puts the settings the screens read back to a fresh install's values.
    Q_INVOKABLE void resetSettings();
    /// Ends any night and clears the controller's selection.
    Q_INVOKABLE void resetNight();
    /// The capture refuses the next start with this error (empty: it starts).
    Q_INVOKABLE void failNextStart(const QString& error);
    Q_INVOKABLE int storedNightCount() const;
    /// A generated recording of `minutes` run through the real night pipeline, started `daysAgo`
    /// days before the clock's now; returns the stored night's id ("" on failure).
    Q_INVOKABLE QString analyzeNight(double daysAgo, double minutes, int seed, double snoringShare,
                                     const QStringList& factorIDs = {},
                                     const QStringList& remedyIDs = {});
    /// A stored night with the given figures (rating < 0: unrated; empty notes: none).
    Q_INVOKABLE QString insertNight(double daysAgo, double hours, double snoreScore,
                                    double breathFlowScore, int rating = -1,
                                    const QString& notes = {}, const QStringList& factorIDs = {},
                                    const QStringList& remedyIDs = {});
    /// Gives a stored night a rest rating.
    Q_INVOKABLE void rateNight(const QString& id, int rating);
    Q_INVOKABLE void deleteAllNights();
    /// Audio clips still attached to a stored night (-1: no such night).
    Q_INVOKABLE int clipCount(const QString& id) const;
    /// With the real capture: delivers this many seconds of the recording through the file
    /// input and moves the clock as far; false when no file input is running.
    Q_INVOKABLE bool pumpAudio(double seconds);
    /// With the fake capture: the live values a running capture would publish.
    Q_INVOKABLE void feedCapture(double elapsed, double level, const QList<float>& waveform);
    /// With the fake capture: a loud segment at `elapsed` whose clip cannot be written.
    Q_INVOKABLE void loseClip(double elapsed);
    void setRealCapture(AudioRecordingService* capture) { realCapture_ = capture; }
    /// Files for share and export tests, in the test run's own folder.
    Q_INVOKABLE QString temporaryPath(const QString& name) const;
    Q_INVOKABLE bool writeTextFile(const QString& path, const QString& text) const;
    Q_INVOKABLE QString readTextFile(const QString& path) const;
    Q_INVOKABLE QString clipboardText() const;

    // Stored audio, the log, the health store, notifications and the clip players.
    /// documents/AudioSessions (not created).
    Q_INVOKABLE QString audioRoot() const;
    Q_INVOKABLE void removeAudioRoot();
    /// Writes `count` real AAC clips of `seconds` each into AudioSessions/<folder>/clip_<5·i>.m4a.
    Q_INVOKABLE void writeClips(const QString& folder, int count, double seconds);
    /// A file of `text` in AudioSessions/<folder>/<name>.
    Q_INVOKABLE void writeAudioFile(const QString& folder, const QString& name, const QString& text);
    /// A sparse file of `megabytes` in AudioSessions/<folder>: storage figures without the disk.
    Q_INVOKABLE void writeLargeAudioFile(const QString& folder, double megabytes);
    Q_INVOKABLE bool audioFileExists(const QString& folder, const QString& name) const;
    /// Stores a night starting `daysAgo` days before the clock's now with `clips` clip records and
    /// real clip files in its folder; returns its id (the folder name).
    Q_INVOKABLE QString addNightWithClips(int daysAgo, int clips);
    Q_INVOKABLE int clipRecordCount(const QString& nightId) const;
    Q_INVOKABLE void removeAllNights();
    /// Replaces the log's content.
    Q_INVOKABLE void writeLog(const QString& text);
    Q_INVOKABLE QString readLogFile() const;
    /// The controls under `root` in sight that a screen reader would announce without a name
    /// (buttons, switches, tabs, menus, text fields and the like), as their object names or class
    /// names.
    Q_INVOKABLE QStringList unnamedControls(QObject* root) const;
    /// "grant", "refuse" or "" (no health data on the device).
    Q_INVOKABLE void setHealthStore(const QString& mode);
    Q_INVOKABLE QStringList pendingNotifications() const;
    Q_INVOKABLE void clearNotifications();
    Q_INVOKABLE int playerCount() const;
    Q_INVOKABLE bool playerPlaying(int index) const;
    Q_INVOKABLE double playerTime(int index) const;
    Q_INVOKABLE void setPlayerTime(int index, double seconds);
    /// The player reached its end by itself.
    Q_INVOKABLE void finishPlayer(int index);

    /// A night analysed by the real pipeline from a generated recording of `minutes` (5-s clips
    /// of every snoring segment); its id. The same arguments give the same night.
    Q_INVOKABLE QString seedAnalysedNight(double minutes, double snoringShare, int seed);
    /// Edits a stored night for the cases a recording cannot make: "bdi", "breathFlowScore",
    /// "endDate" (null: none), "factorIDs", "clipCount" (keeps the first n clips), "silent" (every segment silence).
    Q_INVOKABLE void setNightValue(const QString& id, const QString& field, const QVariant& value);
    /// Files the screens opened for playing, in order.
    Q_INVOKABLE QStringList playedFiles() const;
    Q_INVOKABLE void resetPlayers();

private:
    ManualScheduler& clock_;
    FakeCapture& capture_;
    FakeAnalyzer& analyzer_;
    ModelContainer& store_;
    QTemporaryDir recordings_;
    AudioRecordingService* realCapture_ = nullptr;
    std::unique_ptr<HealthKitService> health_;
    std::vector<std::shared_ptr<class SleepSession>> edited_; ///< edits live in these objects
};
