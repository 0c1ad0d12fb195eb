/*
 * Records from the system's default input on a thread of its own and hands mono float blocks to
 * the consumer there. The owner's side chooses device and format, then creates a capture object,
 * moves it to that thread and steers it with blocking calls, so each request has been carried out
 * when the call returns. Failures travel the other way as queued calls, tagged with a run number
 * that tells a current capture from a stopped one. prepare() has to succeed before start().
 */
#include "platform/AudioInputMicrophone.h"
#include <QAudioSource>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTimer>
#include <cstring>
#include <functional>
#include <vector>

QString MicrophoneWatch::errorText(QAudio::Error error) {
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("the audio input device cannot be opened");
    case QAudio::IOError: return QStringLiteral("the audio input device failed");
    case QAudio::UnderrunError: return QStringLiteral("the audio input device stalled");
    case QAudio::FatalError: return QStringLiteral("the audio input device is not available");
    // Also reached with NoError, when the source returned no device to read from but named no
    // reason.
    default: return QStringLiteral("the audio input device did not start");
    }
}

QString MicrophoneWatch::stateFailure(QAudio::State state, QAudio::Error error) {
    // Needs both conditions: a stop without an error is an ordinary stop, and an error in another
    // state is left to the silence check.
    return state == QAudio::StoppedState && error != QAudio::NoError ? errorText(error) : QString();
}

QString MicrophoneWatch::stall(qint64 nowMs) const {
    // With the last bytes at 5000 ms, a check at 14,999 finds nothing and one at 15,000 reports
    // the stall.
    return running_ && nowMs - lastMs_ >= kStallMs
               ? QStringLiteral("the audio input device stopped delivering sound")
               : QString();
}

// Runs on the audio thread: owns the QAudioSource and turns its bytes into mono float buffers.
// A failure is handed to onFailure once, on this thread.
class MicrophoneCapture : public QObject {
public:
    using FailureHandler = std::function<void(const QString&)>;
    static constexpr int kWatchIntervalMs = 1000;

    // Built on the owner's thread and moved afterwards. The timer is a child object, so it moves
    // along and its timeouts run on the audio thread.
    MicrophoneCapture(QAudioDevice device, QAudioFormat format, AudioInputConsumer* consumer,
                      FailureHandler onFailure)
        : device_(std::move(device)), format_(format), consumer_(consumer), onFailure_(std::move(onFailure)),
          watchdog_(new QTimer(this)) {
        bytes_.resize(std::size_t(format_.bytesForFrames(AudioInput::kBufferFrames)));
        mono_.resize(AudioInput::kBufferFrames);
        clock_.start(); // monotonic: a suspended machine does not look like a silent device
        connect(watchdog_, &QTimer::timeout, this, [this] { report(watch_.stall(clock_.elapsed())); });
    }

    QString start() {
        // Created here and not in the constructor, so that the source belongs to the audio thread,
        // where start() is run.
        source_ = new QAudioSource(device_, format_, this);
        // Asks for room for two blocks, 8192 frames or about 0.37 s at 22,050 Hz, as slack for a
        // late read.
        source_->setBufferSize(format_.bytesForFrames(AudioInput::kBufferFrames * 2));
        io_ = source_->start();
        if (!io_ || source_->error() != QAudio::NoError)
            return MicrophoneWatch::errorText(source_->error());
        connect(io_, &QIODevice::readyRead, this, &MicrophoneCapture::readAvailable);
        connect(source_, &QAudioSource::stateChanged, this,
                [this](QAudio::State state) { report(MicrophoneWatch::stateFailure(state, source_->error())); });
        // Counting from the start means a device that never delivers a byte is reported too.
        watch_.run(clock_.elapsed());
        watchdog_->start(kWatchIntervalMs);
        return {};
    }
    void suspend() {
        if (source_)
            source_->suspend();
        watch_.pause();
    }
    QString resume() {
        if (!source_)
            return QStringLiteral("the microphone is not open");
        source_->resume();
        // Restarts the silence count; after a pause of 30 s the old time would look like a stall
        // at the next check.
        watch_.run(clock_.elapsed());
        return source_->error() == QAudio::NoError ? QString() : MicrophoneWatch::errorText(source_->error());
    }
    void stop() {
        watchdog_->stop();
        if (source_) {
            source_->disconnect(this); // its own stop is no failure
            source_->stop();
        }
        delete source_;
        source_ = nullptr;
        // The device belonged to the source and went with it, so the pointer must not outlive it.
        io_ = nullptr;
    }

private:
    void report(const QString& failure) {
        // Both checks pass their result on unconditionally, so an empty text means all is well.
        // failed_ is not reset, which limits a capture to one report even if the state change and
        // the silence check both fire.
        if (failure.isEmpty() || failed_)
            return;
        failed_ = true;
        watchdog_->stop();
        onFailure_(failure);
    }

    void readAvailable() {
        const int frameBytes = format_.bytesPerFrame();
        for (;;) {
            // Limits the read to what completes the current block, so convert() cannot run past
            // mono_. With 4-byte frames, 4000 frames filled and 2 bytes left over, room is 96 * 4
            // - 2 = 382. It stays above zero because filled_ is below a full block here and the
            // leftover is shorter than a frame.
            const qint64 room = qint64(AudioInput::kBufferFrames - filled_) * frameBytes - partialBytes_;
            const qint64 got = io_->read(bytes_.data() + partialBytes_, room);
            if (got <= 0)
                return;
            // Counts arriving bytes, not loudness, so a quiet room is not taken for a stalled
            // device.
            watch_.delivered(clock_.elapsed());
            const qint64 total = partialBytes_ + got;
            const int frames = int(total / frameBytes);
            convert(bytes_.data(), frames);
            // A read may end inside a frame. The odd bytes move to the front and the next read
            // appends to them: with 4-byte frames, 103 bytes give 25 frames and keep 3 bytes.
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
            // The mean, not the sum, keeps the result within the range of the channels: 0.5 and
            // -0.1 give 0.2.
            mono_[std::size_t(filled_++)] = sum / float(channels);
        }
    }

    QAudioDevice device_;
    QAudioFormat format_;
    AudioInputConsumer* consumer_;
    FailureHandler onFailure_;
    QTimer* watchdog_;
    QElapsedTimer clock_;
    MicrophoneWatch watch_;
    bool failed_ = false;
    QAudioSource* source_ = nullptr;
    QIODevice* io_ = nullptr;
    std::vector<char> bytes_;
    std::vector<float> mono_;
    qint64 partialBytes_ = 0;
    int filled_ = 0;
    // Counts frames handed over, not time passed, so a pause leaves no gap in it.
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
    const quint64 run = ++run_;
    // The handler runs on the audio thread, so it only queues the report. Waiting for the owner
    // here could deadlock, as the owner may itself be blocked on this thread in stop().
    capture_ = new MicrophoneCapture(device_, format_, consumer, [this, run](const QString& failure) {
        QMetaObject::invokeMethod(this, [this, run, failure] { reportFailure(run, failure); }, Qt::QueuedConnection);
    });
    capture_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, capture_, &QObject::deleteLater);
    thread_.start(QThread::TimeCriticalPriority);
    QString failure;
    // Capturing failure by reference works because the caller waits for the result. Such blocking
    // calls must not come from the audio thread itself, for example from consumeBuffer, as they
    // would wait for themselves.
    QMetaObject::invokeMethod(capture_, [&] { failure = capture_->start(); }, Qt::BlockingQueuedConnection);
    if (failure.isEmpty())
        return true;
    // A failed start still leaves the thread running and the source allocated, so both are taken
    // down here.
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
    // Written on success as well, then with an empty text.
    if (error)
        *error = failure;
    return failure.isEmpty();
}

void MicrophoneAudioInput::stop() {
    // Outdates any failure report still in the owner's queue. If run 2 failed and the owner stops
    // before the report arrives, run_ is 3 and the report is dropped.
    ++run_;
    if (!capture_)
        return;
    // The source has to be stopped and deleted on its own thread while that thread still handles
    // events, so this comes before quit().
    QMetaObject::invokeMethod(capture_, [this] { capture_->stop(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    capture_ = nullptr; // deleted on the thread's finish
}

// On the owner thread; the capture stays open until the owner stops it.
void MicrophoneAudioInput::reportFailure(quint64 run, const QString& failure) {
    // Checking capture_ alone would not do: after a quick restart it points to a new capture,
    // which the old report must not end.
    if (run != run_ || !capture_)
        return;
    emit failed(failure);
    emit finished();
}
