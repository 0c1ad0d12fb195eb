#pragma once
// What the screen tests reach beyond the screens: the manual clock, the fakes behind the night
// controller and the settings. Exposed to QML as the singleton TestHooks (module DormivoxTest).
#include "../viewmodels/NightFakes.h"
#include "platform/Scheduler.h"
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class ModelContainer;

class TestHooks : public QObject {
    Q_OBJECT
public:
    TestHooks(ManualScheduler& clock, FakeCapture& capture, ModelContainer& store,
              QObject* parent = nullptr);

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
    /// Files for share and export tests, in the test run's own folder.
    Q_INVOKABLE QString temporaryPath(const QString& name) const;
    Q_INVOKABLE bool writeTextFile(const QString& path, const QString& text) const;
    Q_INVOKABLE QString readTextFile(const QString& path) const;
    Q_INVOKABLE QString clipboardText() const;

private:
    ManualScheduler& clock_;
    FakeCapture& capture_;
    ModelContainer& store_;
    QTemporaryDir recordings_;
};
