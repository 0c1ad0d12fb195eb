#pragma once
// What the screen tests reach beyond the screens: the manual clock, the fakes behind the night
// controller and the settings. Exposed to QML as the singleton TestHooks (module DormivoxTest).
#include "../viewmodels/NightFakes.h"
#include "common/FakePlayer.h"
#include "platform/Scheduler.h"
#include <QObject>
#include <QVariant>

class ModelContainer;

class TestHooks : public QObject {
    Q_OBJECT
public:
    TestHooks(ManualScheduler& clock, FakeCapture& capture, ModelContainer& store,
              FakePlayerFactory& players, QObject* parent = nullptr);

    /// Moves the night controller's clock, firing its due timers.
    Q_INVOKABLE void advanceClock(double seconds);
    /// Puts the settings the screens read back to a fresh install's values.
    Q_INVOKABLE void resetSettings();
    /// Ends any night and clears the controller's selection.
    Q_INVOKABLE void resetNight();
    /// The capture refuses the next start with this error (empty: it starts).
    Q_INVOKABLE void failNextStart(const QString& error);
    Q_INVOKABLE int storedNightCount() const;

    /// A night analysed by the real pipeline from a generated recording of `minutes` (5-s clips
    /// of every snoring segment); its id. The same arguments give the same night.
    Q_INVOKABLE QString seedAnalysedNight(double minutes, double snoringShare, int seed);
    /// Edits a stored night for the cases a recording cannot make: "bdi", "breathFlowScore",
    /// "endDate" (null: none), "factorIDs", "clipCount" (keeps the first n clips), "silent" (every segment silence).
    Q_INVOKABLE void setNightValue(const QString& id, const QString& field, const QVariant& value);
    /// Files the screens opened for playing, in order.
    Q_INVOKABLE QStringList playedFiles() const { return players_.opened; }
    Q_INVOKABLE void resetPlayers();

private:
    ManualScheduler& clock_;
    FakeCapture& capture_;
    ModelContainer& store_;
    FakePlayerFactory& players_;
    std::vector<std::shared_ptr<class SleepSession>> edited_; ///< edits live in these objects
};
