#pragma once
// What the screen tests reach beyond the screens: the manual clock, the fakes behind the night
// controller and the settings. Exposed to QML as the singleton TestHooks (module DormivoxTest).
#include "../viewmodels/NightFakes.h"
#include "platform/Scheduler.h"
#include <QObject>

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

private:
    ManualScheduler& clock_;
    FakeCapture& capture_;
    ModelContainer& store_;
};
