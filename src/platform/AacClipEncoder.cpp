#include "platform/AacClipEncoder.h"
#include "platform/FfmpegError.h"
#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {
// Silent frames after each clip: the encoder hands a packet out two frames after its input, and a
// fresh encoder starts from two frames of silence.
constexpr int kSilentFrames = 2;
constexpr int kMaxSilentFrames = 8;
} // namespace

AacClipEncoder::~AacClipEncoder() { close(); }

void AacClipEncoder::close() {
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    position_ = 0;
}

QString AacClipEncoder::prepare(int rate, std::int64_t bitRate) {
    if (codec_ && codec_->sample_rate == rate && codec_->bit_rate == bitRate)
        return {};
    close();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return QStringLiteral("no encoder for aac");
    codec_ = avcodec_alloc_context3(codec);
    codec_->sample_rate = rate;
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&codec_->ch_layout, 1);
    codec_->bit_rate = bitRate;
    codec_->time_base = AVRational{1, rate};
    codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int rc = avcodec_open2(codec_, codec, nullptr); rc < 0) {
        close();
        return QStringLiteral("cannot open aac encoder at %1 Hz: %2")
            .arg(rate)
            .arg(ffmpegError(rc));
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = rate;
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    frame_->nb_samples = codec_->frame_size;
    if (int rc = av_frame_get_buffer(frame_, 0); rc < 0) {
        close();
        return ffmpegError(rc);
    }
    return {};
}

QString AacClipEncoder::encode(const float* samples, std::size_t count, const PacketSink& sink) {
    if (!codec_)
        return QStringLiteral("aac encoder not open");
    const std::int64_t frame = codec_->frame_size;
    const std::int64_t frames = (std::int64_t(count) + frame - 1) / frame;
    // From the priming packet before the first sample to the packet of the last frame; none
    // for an empty clip.
    Clip clip{position_, count, position_ + (frames - 1) * frame, position_ - 2 * frame};
    if (count == 0)
        clip.lastPts = clip.delivered;
    const QString error = encodeClip(samples, clip, sink);
    if (!error.isEmpty())
        close();
    return error;
}

QString AacClipEncoder::encodeClip(const float* samples, Clip& clip, const PacketSink& sink) {
    const std::size_t frame = std::size_t(codec_->frame_size);
    for (std::size_t pos = 0; pos < clip.count; pos += frame) {
        const int n = int(std::min(frame, clip.count - pos));
        if (QString e = feed(samples + pos, n, clip, sink); !e.isEmpty())
            return e;
    }
    for (int i = 0; i < kSilentFrames || clip.delivered < clip.lastPts; ++i) {
        if (i == kMaxSilentFrames)
            return QStringLiteral("the aac encoder held back the end of the clip");
        if (QString e = feed(nullptr, 0, clip, sink); !e.isEmpty())
            return e;
    }
    return {};
}

// Whole frames only: a short last frame is padded with silence, so the stream runs on.
QString AacClipEncoder::feed(const float* samples, int n, Clip& clip, const PacketSink& sink) {
    if (int rc = av_frame_make_writable(frame_); rc < 0)
        return ffmpegError(rc);
    auto* out = reinterpret_cast<float*>(frame_->data[0]);
    if (samples)
        std::copy_n(samples, n, out);
    std::fill(out + n, out + codec_->frame_size, 0.0f);
    frame_->pts = position_;
    position_ += codec_->frame_size;
    if (int rc = avcodec_send_frame(codec_, frame_); rc < 0)
        return ffmpegError(rc);
    return deliver(clip, sink);
}

// Packets before the clip's priming packet are the silence after the previous clip: dropped.
QString AacClipEncoder::deliver(Clip& clip, const PacketSink& sink) {
    for (;;) {
        const int rc = avcodec_receive_packet(codec_, packet_);
        if (rc == AVERROR(EAGAIN))
            return {};
        if (rc < 0)
            return ffmpegError(rc);
        const std::int64_t pts = packet_->pts;
        if (pts <= clip.delivered || pts > clip.lastPts) {
            av_packet_unref(packet_);
            continue;
        }
        const std::int64_t relative = pts - clip.start;
        packet_->pts = packet_->dts = relative;
        packet_->duration =
            std::min<std::int64_t>(codec_->frame_size, std::int64_t(clip.count) - relative);
        clip.delivered = pts;
        const QString e = sink(packet_);
        av_packet_unref(packet_);
        if (!e.isEmpty())
            return e;
    }
}
