#pragma once
// The default microphone through Qt Multimedia: mono float, 22,050 Hz asked for, the device's real
// rate read back and used. The QAudioSource lives on its own thread ("com.dormivox.audioinput"),
// which converts what the device delivers into 4096-frame mono float buffers in pre-sized storage
// and hands them to the consumer there. A device that fails or goes silent while running (unplugged,
// sound server gone) is reported through failed() and finished().
#include "platform/AudioInput.h"
#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QThread>
#include <memory>

class MicrophoneCapture;

/// Decides when a running microphone has failed: its source stopped with an error, or it has
/// delivered nothing for kStallMs while not paused (a removed device's stream may stay open and
/// silent without any error). Times are milliseconds of a monotonic clock.
class MicrophoneWatch {
public:
    static constexpr qint64 kStallMs = 10000;

    /// Delivery starts or resumes now.
    void run(qint64 nowMs) {
        running_ = true;
        lastMs_ = nowMs;
    }
    void pause() { running_ = false; }
    void delivered(qint64 nowMs) { lastMs_ = nowMs; }
    /// The failure a state change of the source means, or empty.
    static QString stateFailure(QAudio::State state, QAudio::Error error);
    /// The failure of a source that has been silent too long, or empty.
    QString stall(qint64 nowMs) const;
    static QString errorText(QAudio::Error error);

private:
    bool running_ = false;
    qint64 lastMs_ = 0;
};

class MicrophoneAudioInput final : public AudioInput {
    Q_OBJECT
public:
    static constexpr double kPreferredSampleRate = 22050;

    explicit MicrophoneAudioInput(QObject* parent = nullptr);
    ~MicrophoneAudioInput() override;

    /// Fails with "no audio input device" when the system has none.
    bool prepare(QString* error) override;
    double sampleRate() const override { return format_.isValid() ? format_.sampleRate() : 0; }
    bool start(AudioInputConsumer* consumer, QString* error) override;
    void pause() override;
    bool resume(QString* error) override;
    void stop() override;

private:
    void reportFailure(quint64 run, const QString& failure);

    QAudioDevice device_;
    QAudioFormat format_;
    QThread thread_;
    MicrophoneCapture* capture_ = nullptr; // lives on thread_
    quint64 run_ = 0; ///< counts starts and stops, so a failure of a capture already stopped is ignored
};
