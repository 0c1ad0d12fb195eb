// The system player: the whole file decoded to memory by FFmpeg, played through a QAudioSink fed
// from a QIODevice that walks the samples and wraps around for loops.
#include "platform/AudioFiles.h"
#include "platform/AudioPlayer.h"
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Serves the decoded samples as float PCM; counts loops and ends after the last one.
class SampleFeed final : public QIODevice {
public:
    // Keeps a reference, so the vector must outlive the feed and stay in place.
    explicit SampleFeed(const std::vector<float>& samples) : samples_(samples) {}

    std::size_t position = 0; ///< next sample to serve
    int loopsLeft = 0;        ///< −1 endless

    bool isSequential() const override { return true; }
    // Counts only the rest of the current pass, not the loops still to come.
    qint64 bytesAvailable() const override {
        return qint64(samples_.size() - std::min(position, samples_.size())) * qint64(sizeof(float)) +
               QIODevice::bytesAvailable();
    }

protected:
    // Fills the request across loop boundaries, so repeats follow without a gap. With 10 samples,
    // position 8, one loop left and room for 5 floats, it copies 2, wraps, copies 3 and leaves
    // position at 3 and loopsLeft at 0. After the last pass it returns 0, which lets the sink run
    // idle.
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 written = 0;
        const qint64 wanted = maxSize / qint64(sizeof(float));
        while (written < wanted) {
            if (position >= samples_.size()) {
                if (loopsLeft == 0 || samples_.empty())
                    break;
                if (loopsLeft > 0)
                    --loopsLeft;
                position = 0;
            }
            const qint64 n = std::min<qint64>(wanted - written, qint64(samples_.size() - position));
            std::copy_n(samples_.data() + position, n, reinterpret_cast<float*>(data) + written);
            position += std::size_t(n);
            written += n;
        }
        return written * qint64(sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const std::vector<float>& samples_;
};

// Plays from memory through a sink that exists only while playing, so sink_ doubles as the playing
// flag. stop() keeps the feed's position, and the next play() carries on from there.
class SystemAudioPlayer final : public AudioPlayer {
public:
    explicit SystemAudioPlayer(DecodedAudio audio) : audio_(std::move(audio)), feed_(audio_.samples) {}
    ~SystemAudioPlayer() override { stop(); }

    bool play() override {
        if (isPlaying())
            return true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return fail(QStringLiteral("no audio output device"));
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Float);
        format.setChannelCount(1);
        format.setSampleRate(int(audio_.sampleRate));
        if (!device.isFormatSupported(format))
            return fail(QStringLiteral("the audio output device cannot play %1 Hz mono").arg(audio_.sampleRate));
        // A position at the end, as after seeking to the full duration, starts over; any other is
        // kept.
        if (feed_.position >= audio_.samples.size())
            feed_.position = 0;
        // Each play() reloads the full loop count, also when it resumes halfway through.
        feed_.loopsLeft = loops_;
        feed_.open(QIODevice::ReadOnly);
        // Made by the thread that plays: a player may be decoded on a worker.
        if (!context_)
            context_ = std::make_unique<QObject>();
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setVolume(volume_);
        // An idle sink may also just have run short of data, so playback counts as over only when
        // the samples and the loops are used up as well.
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, context_.get(), [this](QAudio::State state) {
            if (state == QAudio::IdleState && feed_.position >= audio_.samples.size() && feed_.loopsLeft == 0)
                finish();
        });
        sink_->start(&feed_);
        if (sink_->error() != QAudio::NoError) {
            // Undoes the half-made start, so isPlaying() stays false and a later play() can open
            // the feed again.
            sink_.reset();
            feed_.close();
            return fail(QStringLiteral("the audio output device cannot be opened"));
        }
        error_.clear();
        return true;
    }

    void stop() override {
        if (!sink_)
            return;
        sink_->stop();
        sink_.reset();
        feed_.close();
    }

    float volume() const override { return volume_; }
    void setVolume(float volume) override {
        // std::clamp would let NaN through, so it is turned into silence first.
        volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        if (sink_)
            sink_->setVolume(volume_);
    }
    int numberOfLoops() const override { return loops_; }
    void setNumberOfLoops(int loops) override {
        // Any value below -1 becomes -1, endless. During playback the new count replaces the loops
        // still left at once.
        loops_ = std::max(loops, -1);
        if (sink_)
            feed_.loopsLeft = loops_;
    }
    double currentTime() const override {
        // Measures what the sink has taken from the feed, which runs ahead of what is heard by
        // whatever is still buffered.
        return double(std::min(feed_.position, audio_.samples.size())) / audio_.sampleRate;
    }
    void setCurrentTime(double seconds) override {
        if (!std::isfinite(seconds))
            return;
        // Seeks outside the file are limited to its ends: at 48,000 Hz, 1.5 s gives sample 72,000
        // and a negative time gives 0. NaN and infinities were ignored above.
        const double frame = std::clamp(seconds, 0.0, duration()) * audio_.sampleRate;
        feed_.position = std::size_t(frame);
    }
    double duration() const override { return double(audio_.samples.size()) / audio_.sampleRate; }
    bool isPlaying() const override { return sink_ != nullptr; }
    QString errorString() const override { return error_; }

private:
    bool fail(const QString& message) {
        error_ = message;
        return false;
    }
    void finish() {
        // Leaves the sink's own signal handler before the sink goes away.
        QMetaObject::invokeMethod(context_.get(), [this] {
            // The state is checked again because the owner may have stopped or restarted playback
            // before this queued call runs. If context_ is destroyed first, Qt drops the call.
            if (sink_ && sink_->state() == QAudio::IdleState && feed_.loopsLeft == 0) {
                stop();
                feed_.position = 0;
            }
        }, Qt::QueuedConnection);
    }

    // Declared before feed_, which refers to its samples and so must be built after it and
    // destroyed before it.
    DecodedAudio audio_;
    SampleFeed feed_;
    /// Receives the sink's signals; never the sink itself, which stop() deletes.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QAudioSink> sink_;
    float volume_ = 1.0f;
    int loops_ = 0;
    QString error_;
};

class SystemAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& filePath, QString* error) override {
        std::optional<DecodedAudio> audio = decodeAudioFile(filePath, error);
        if (!audio)
            return nullptr;
        // currentTime() and duration() divide by the sample rate, so a player is never made with a
        // rate of zero or less.
        if (audio->samples.empty() || audio->sampleRate <= 0) {
            if (error)
                *error = QStringLiteral("the file holds no playable audio");
            return nullptr;
        }
        return std::make_unique<SystemAudioPlayer>(std::move(*audio));
    }
};

} // namespace

AudioPlayerFactory& AudioPlayerFactory::system() {
    // Built on first use, once even when several threads ask together, and shared by all callers.
    static SystemAudioPlayerFactory instance;
    return instance;
}
