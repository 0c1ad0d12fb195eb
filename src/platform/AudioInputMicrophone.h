#pragma once
// The default microphone through Qt Multimedia: mono float, 22,050 Hz asked for, the device's real
// rate read back and used. The QAudioSource lives on its own thread ("com.dormivox.audioinput"),
// which converts what the device delivers into 4096-frame mono float buffers in pre-sized storage
// and hands them to the consumer there.
#include "platform/AudioInput.h"
#include <QAudioDevice>
#include <QAudioFormat>
#include <QThread>
#include <memory>

class MicrophoneCapture;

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
    QAudioDevice device_;
    QAudioFormat format_;
    QThread thread_;
    MicrophoneCapture* capture_ = nullptr; // lives on thread_
};
