/*
 * Captures from the default input device on a dedicated thread and delivers mono float blocks to
 * the consumer there. The owner's object picks the format in prepare(), then drives a capture
 * object living on thread_ through blocking queued calls, so each call returns only once the audio
 * thread has carried it out. Bytes flow from the device through readAvailable() and convert() into
 * a block that is handed over when full. Those blocking calls would deadlock if made from the
 * audio thread, so the consumer must not call pause(), resume() or stop() from its callback.
 */
#include "platform/AudioInputMicrophone.h"
#include <QAudioSource>
#include <QMediaDevices>
#include <cstring>
#include <vector>

// Runs on the audio thread: owns the QAudioSource and turns its bytes into mono float buffers.
class MicrophoneCapture : public QObject {
public:
    MicrophoneCapture(QAudioDevice device, QAudioFormat format, AudioInputConsumer* consumer)
        : device_(std::move(device)), format_(format), consumer_(consumer) {
        bytes_.resize(std::size_t(format_.bytesForFrames(AudioInput::kBufferFrames)));
        mono_.resize(AudioInput::kBufferFrames);
    }

    // Runs on the audio thread, so the source is created in the thread that uses it. Returns an
    // empty string on success and the message otherwise.
    QString start() {
        source_ = new QAudioSource(device_, format_, this);
        source_->setBufferSize(format_.bytesForFrames(AudioInput::kBufferFrames * 2));
        io_ = source_->start();
        if (!io_ || source_->error() != QAudio::NoError)
            return errorText();
        connect(io_, &QIODevice::readyRead, this, &MicrophoneCapture::readAvailable);
        return {};
    }
    void suspend() {
        if (source_)
            source_->suspend();
    }
    QString resume() {
        if (!source_)
            return QStringLiteral("the microphone is not open");
        source_->resume();
        return source_->error() == QAudio::NoError ? QString() : errorText();
    }
    // Deletes the source on the thread that made it. io_ came from the source, so it is dropped
    // together with it; a second call finds null pointers and does nothing.
    void stop() {
        if (source_)
            source_->stop();
        delete source_;
        source_ = nullptr;
        io_ = nullptr;
    }

private:
    QString errorText() const {
        switch (source_->error()) {
        case QAudio::OpenError: return QStringLiteral("the audio input device cannot be opened");
        case QAudio::IOError: return QStringLiteral("the audio input device failed");
        case QAudio::UnderrunError: return QStringLiteral("the audio input device stalled");
        case QAudio::FatalError: return QStringLiteral("the audio input device is not available");
        default: return QStringLiteral("the audio input device did not start");
        }
    }

    // Drains the device until a read yields nothing, delivering a block each time mono_ is full. A
    // block begun before a pause is kept in mono_ and completed after the resume.
    void readAvailable() {
        const int frameBytes = format_.bytesPerFrame();
        for (;;) {
            // Asks for no more than completes the block, which keeps both buffers in bounds. With
            // 8-byte frames, 1000 frames filled and 3 bytes left over, room is 3096 * 8 - 3 =
            // 24765.
            const qint64 room = qint64(AudioInput::kBufferFrames - filled_) * frameBytes - partialBytes_;
            const qint64 got = io_->read(bytes_.data() + partialBytes_, room);
            if (got <= 0)
                return;
            const qint64 total = partialBytes_ + got;
            const int frames = int(total / frameBytes);
            convert(bytes_.data(), frames);
            // A read may end inside a frame: 23 bytes of 8-byte frames give 2 frames, and the
            // other 7 bytes move to the front to be joined by the next read.
            partialBytes_ = total - qint64(frames) * frameBytes;
            std::memmove(bytes_.data(), bytes_.data() + qint64(frames) * frameBytes, std::size_t(partialBytes_));
            if (filled_ == AudioInput::kBufferFrames) {
                consumer_->consumeBuffer(mono_.data(), filled_, sampleTime_);
                sampleTime_ += filled_;
                filled_ = 0;
            }
        }
    }

    // Mixes the device's frames down to mono float in mono_.
    void convert(const char* data, int frames) {
        const int channels = format_.channelCount();
        for (int f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += format_.normalizedSampleValue(data + (f * channels + c) * format_.bytesPerSample());
            // Averages the channels, so the result stays in the range of its inputs: 0.5 and -0.1
            // give 0.2.
            mono_[std::size_t(filled_++)] = sum / float(channels);
        }
    }

    QAudioDevice device_;
    QAudioFormat format_;
    AudioInputConsumer* consumer_;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    std::vector<char> bytes_;
    std::vector<float> mono_;
    qint64 partialBytes_ = 0;
    int filled_ = 0;
    std::int64_t sampleTime_ = 0;
};

MicrophoneAudioInput::MicrophoneAudioInput(QObject* parent) : AudioInput(parent) {
    thread_.setObjectName(QStringLiteral("com.dormivox.audioinput"));
}

MicrophoneAudioInput::~MicrophoneAudioInput() { stop(); }

bool MicrophoneAudioInput::prepare(QString* error) {
    device_ = QMediaDevices::defaultAudioInput();
    if (device_.isNull()) {
        if (error)
            *error = QStringLiteral("no audio input device");
        return false;
    }
    QAudioFormat wanted;
    wanted.setSampleFormat(QAudioFormat::Float);
    wanted.setChannelCount(1);
    wanted.setSampleRate(int(kPreferredSampleRate));
    if (device_.isFormatSupported(wanted)) {
        format_ = wanted;
        return true;
    }
    // The device's own format; conversion to mono float happens on the audio thread.
    format_ = device_.preferredFormat();
    if (!format_.isValid()) {
        if (error)
            *error = QStringLiteral("the audio input device offers no usable format");
        return false;
    }
    return true;
}

bool MicrophoneAudioInput::start(AudioInputConsumer* consumer, QString* error) {
    if (device_.isNull() || !format_.isValid() || !consumer) {
        if (error)
            *error = QStringLiteral("no audio input device");
        return false;
    }
    stop();
    capture_ = new MicrophoneCapture(device_, format_, consumer);
    // The capture has no parent because Qt refuses to move an object that has one. It is moved
    // before the thread starts, and the connection below deletes it when the thread finishes.
    capture_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, capture_, &QObject::deleteLater);
    thread_.start(QThread::TimeCriticalPriority);
    QString failure;
    // The call waits until the new thread's event loop has run it, so the lambda may write to the
    // local failure by reference.
    QMetaObject::invokeMethod(capture_, [&] { failure = capture_->start(); }, Qt::BlockingQueuedConnection);
    if (failure.isEmpty())
        return true;
    stop();
    if (error)
        *error = failure;
    return false;
}

void MicrophoneAudioInput::pause() {
    if (capture_)
        QMetaObject::invokeMethod(capture_, [this] { capture_->suspend(); }, Qt::BlockingQueuedConnection);
}

bool MicrophoneAudioInput::resume(QString* error) {
    if (!capture_)
        return false;
    QString failure;
    QMetaObject::invokeMethod(capture_, [&] { failure = capture_->resume(); }, Qt::BlockingQueuedConnection);
    // Also written on success, as an empty string; without a capture the error is left untouched.
    if (error)
        *error = failure;
    return failure.isEmpty();
}

void MicrophoneAudioInput::stop() {
    if (!capture_)
        return;
    // The source has to be stopped while the thread's event loop still runs; after quit() this
    // blocking call would never return.
    QMetaObject::invokeMethod(capture_, [this] { capture_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    capture_ = nullptr; // deleted on the thread's finish
}
