#pragma once
// What the screen tests reach beyond the screens: the manual clock, the fakes behind the night
// controller and the settings. Exposed to QML as the singleton TestHooks (module DormivoxTest).
#include "../viewmodels/NightFakes.h"
#include "platform/Scheduler.h"
#include <QObject>

class AudioRecordingService;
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
    /// With the real capture: delivers this many seconds of the recording through the file
    /// input and moves the clock as far; false when no file input is running.
    Q_INVOKABLE bool pumpAudio(double seconds);
    /// With the fake capture: the live values a running capture would publish.
    Q_INVOKABLE void feedCapture(double elapsed, double level, const QList<float>& waveform);
    void setRealCapture(AudioRecordingService* capture) { realCapture_ = capture; }
    /// Files for share and export tests, in the test run's own folder.
    Q_INVOKABLE QString temporaryPath(const QString& name) const;
    Q_INVOKABLE bool writeTextFile(const QString& path, const QString& text) const;
    Q_INVOKABLE QString readTextFile(const QString& path) const;
    Q_INVOKABLE QString clipboardText() const;

private:
    ManualScheduler& clock_;
    FakeCapture& capture_;
    ModelContainer& store_;
    AudioRecordingService* realCapture_ = nullptr;
};
