// The system player: the whole file decoded to memory by FFmpeg, kept as 16-bit samples (half
// the memory of float: a 10-minute 48-kHz clip holds 58 MB), played through a QAudioSink fed from
// a QIODevice that walks the samples and wraps around for loops.
#include "platform/AudioFiles.h"
#include "platform/AudioPlayer.h"
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

struct Pcm16 {
    std::vector<qint16> samples; ///< mono
    double sampleRate = 0;
};

qint16 toPcm16(float x) {
    return qint16(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
}

/// Decodes a chunk at a time, so no float copy of the whole file is ever held.
std::optional<Pcm16> decodePcm16(const QString& path, QString* error) {
    AudioFileReader reader;
    if (!reader.open(path, error))
        return std::nullopt;
    Pcm16 audio;
    audio.sampleRate = reader.sampleRate();
    const double expected = std::max(0.0, reader.containerDuration() * audio.sampleRate);
    audio.samples.reserve(std::size_t(expected) + 8192);
    std::vector<float> chunk(16384);
    while (const std::size_t n = reader.read(chunk.data(), chunk.size()))
        std::transform(chunk.begin(), chunk.begin() + std::ptrdiff_t(n),
                       std::back_inserter(audio.samples), toPcm16);
    if (audio.samples.empty() && !reader.error().isEmpty()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return audio;
}

/// Where playback stands; kept by the player, moved by the feed.
struct Playhead {
    std::size_t position = 0; ///< next sample to serve
    int loopsLeft = 0;        ///< −1 endless
};

// Serves the samples as 16-bit PCM; counts loops and ends after the last one.
class SampleFeed final : public QIODevice {
public:
    SampleFeed(const std::vector<qint16>& samples, Playhead& head)
        : samples_(samples), head_(head) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return qint64(left()) * qint64(sizeof(qint16)) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 written = 0;
        const qint64 wanted = maxSize / qint64(sizeof(qint16));
        while (written < wanted) {
            if (head_.position >= samples_.size()) {
                if (head_.loopsLeft == 0 || samples_.empty())
                    break;
                if (head_.loopsLeft > 0)
                    --head_.loopsLeft;
                head_.position = 0;
            }
            const qint64 n = std::min(wanted - written, qint64(left()));
            std::copy_n(samples_.data() + head_.position, n,
                        reinterpret_cast<qint16*>(data) + written);
            head_.position += std::size_t(n);
            written += n;
        }
        return written * qint64(sizeof(qint16));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::size_t left() const { return samples_.size() - std::min(head_.position, samples_.size()); }

    const std::vector<qint16>& samples_;
    Playhead& head_;
};

class SystemAudioPlayer final : public AudioPlayer {
public:
    explicit SystemAudioPlayer(Pcm16 audio) : audio_(std::move(audio)) {}
    ~SystemAudioPlayer() override { stop(); }

    bool play() override {
        if (isPlaying())
            return true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return fail(QStringLiteral("no audio output device"));
        QAudioFormat format;
        format.setSampleFormat(QAudioFormat::Int16);
        format.setChannelCount(1);
        format.setSampleRate(int(audio_.sampleRate));
        if (!device.isFormatSupported(format))
            return fail(QStringLiteral("the audio output device cannot play %1 Hz mono").arg(audio_.sampleRate));
        if (head_.position >= audio_.samples.size())
            head_.position = 0;
        head_.loopsLeft = loops_;
        // The feed, the sink and the sink's context belong to the thread that plays: a player is
        // usually decoded on a worker.
        feed_ = std::make_unique<SampleFeed>(audio_.samples, head_);
        feed_->open(QIODevice::ReadOnly);
        if (!context_)
            context_ = std::make_unique<QObject>();
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setVolume(volume_);
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, context_.get(),
                         [this](QAudio::State state) {
                             if (state == QAudio::IdleState && atEnd())
                                 finish();
                         });
        sink_->start(feed_.get());
        if (sink_->error() != QAudio::NoError) {
            stop();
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
        feed_.reset();
    }

    float volume() const override { return volume_; }
    void setVolume(float volume) override {
        volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
        if (sink_)
            sink_->setVolume(volume_);
    }
    int numberOfLoops() const override { return loops_; }
    void setNumberOfLoops(int loops) override {
        loops_ = std::max(loops, -1);
        if (sink_)
            head_.loopsLeft = loops_;
    }
    double currentTime() const override {
        return double(std::min(head_.position, audio_.samples.size())) / audio_.sampleRate;
    }
    void setCurrentTime(double seconds) override {
        if (!std::isfinite(seconds))
            return;
        const double frame = std::clamp(seconds, 0.0, duration()) * audio_.sampleRate;
        head_.position = std::size_t(frame);
    }
    double duration() const override { return double(audio_.samples.size()) / audio_.sampleRate; }
    bool isPlaying() const override { return sink_ != nullptr; }
    QString errorString() const override { return error_; }

private:
    bool atEnd() const { return head_.position >= audio_.samples.size() && head_.loopsLeft == 0; }
    bool fail(const QString& message) {
        error_ = message;
        return false;
    }
    void finish() {
        // Leaves the sink's own signal handler before the sink goes away.
        QMetaObject::invokeMethod(context_.get(), [this] {
            if (sink_ && sink_->state() == QAudio::IdleState && head_.loopsLeft == 0) {
                stop();
                head_.position = 0;
            }
        }, Qt::QueuedConnection);
    }

    Pcm16 audio_;
    Playhead head_;
    /// Receives the sink's signals; never the sink itself, which stop() deletes.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<SampleFeed> feed_; ///< only while playing
    std::unique_ptr<QAudioSink> sink_;
    float volume_ = 1.0f;
    int loops_ = 0;
    QString error_;
};

class SystemAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& filePath, QString* error) override {
        std::optional<Pcm16> audio = decodePcm16(filePath, error);
        if (!audio)
            return nullptr;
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
