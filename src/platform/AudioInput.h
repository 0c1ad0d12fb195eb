#pragma once
// The capture seam: something that delivers mono float buffers (about 4096 frames each) to one
// consumer. Implementations: the microphone (MicrophoneAudioInput), a file replayed in real time
// or as fast as possible (FileAudioInput), and buffers pushed by hand (PushAudioInput, tests).
#include <QObject>
#include <QString>
#include <cstdint>

/// Receives the buffers. consumeBuffer runs on the input's delivery thread (the audio thread, or
/// the caller's thread for inputs pumped by hand) and must return at once.
class AudioInputConsumer {
public:
    virtual ~AudioInputConsumer() = default;
    /// samples: mono float −1…1, valid only during the call; sampleTime: frame position of the
    /// first sample since the capture started (pauses excluded).
    virtual void consumeBuffer(const float* samples, int frameCount, std::int64_t sampleTime) = 0;
    /// Inputs that may run ahead of real time ask this before each buffer and hold back while it
    /// is false; real-time inputs never ask.
    virtual bool readyForBuffer() const { return true; }
};

/// Lifecycle: prepare() once (opens the device or file; sampleRate() is valid after it), start(),
/// any pause()/resume() pairs, stop(). All calls on the thread that owns the object (the main
/// thread). After stop() returns no buffer is being delivered and none will be.
class AudioInput : public QObject {
    Q_OBJECT
public:
    static constexpr int kBufferFrames = 4096;

    using QObject::QObject;
    ~AudioInput() override = default;

    /// Opens the source; false with *error when there is none ("no audio input device") or it
    /// cannot be opened (the device's or decoder's own message).
    virtual bool prepare(QString* error) = 0;
    /// The source's real rate in Hz; 0 before a successful prepare().
    virtual double sampleRate() const = 0;
    /// Begins delivery to consumer (not owned, must outlive the delivery).
    virtual bool start(AudioInputConsumer* consumer, QString* error) = 0;
    /// Stops delivery until resume(); no buffer is delivered after it returns.
    virtual void pause() = 0;
    virtual bool resume(QString* error) = 0;
    virtual void stop() = 0;

signals:
    /// The source ended by itself (end of file, device lost); emitted on the owner's thread.
    void finished();
    /// The source failed while running; emitted on the owner's thread before finished().
    void failed(const QString& message);
};
