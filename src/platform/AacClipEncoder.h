#pragma once
// One AAC encoder (mono, FFmpeg's `aac`) kept open from clip to clip. Its rate control needs a few
// seconds of audio to settle, and a fresh encoder per 5-second clip spent more than half of its
// time there. Every clip is fed between stretches of silence at least as long as the encoder looks
// back, so its packets hold nothing of its neighbours and decode on their own, as a fresh
// encoder's do; only the rate control's state carries over. Not thread-safe: one caller at a time.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class AacClipEncoder {
public:
    /// Takes one packet of the clip, timestamps in 1/rate from −priming at the clip's first
    /// sample; a non-empty error text stops the clip.
    using PacketSink = std::function<QString(AVPacket* packet)>;

    AacClipEncoder() = default;
    ~AacClipEncoder();
    AacClipEncoder(const AacClipEncoder&) = delete;
    AacClipEncoder& operator=(const AacClipEncoder&) = delete;

    /// Keeps the open encoder when rate and bit rate match, else opens a new one (global header,
    /// as the MPEG-4 muxer wants). Error text, or empty.
    QString prepare(int rate, std::int64_t bitRate);
    /// The open encoder's parameters for the muxer's stream; null before prepare().
    const AVCodecContext* context() const { return codec_; }
    /// Encodes one clip. After a failure the encoder is closed, so the next clip starts fresh.
    QString encode(const float* samples, std::size_t count, const PacketSink& sink);
    /// A clip fed as it arrives: begin(), any number of add(), end(). The same sink throughout;
    /// after a failure the encoder is closed.
    void begin();
    QString add(const float* samples, std::size_t count, const PacketSink& sink);
    QString end(const PacketSink& sink);
    void close();

private:
    struct Clip {
        std::int64_t start;     ///< the clip's first sample in the encoder's running stream
        std::size_t count;      ///< the clip's samples so far
        std::int64_t lastPts;   ///< the last packet the clip needs; unknown (max) until end()
        std::int64_t delivered; ///< pts of the last packet handed on
    };
    QString sendFrame(const PacketSink& sink);
    QString finishClip(const PacketSink& sink);
    QString deliver(const PacketSink& sink);
    QString failed(const QString& error);

    Clip clip_{};
    int filled_ = 0; ///< samples of the current frame not yet sent

    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::int64_t position_ = 0; ///< next input sample of the running stream, always after silence
};
