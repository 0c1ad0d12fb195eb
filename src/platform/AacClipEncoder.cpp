/*
 * Encodes mono float samples to AAC, keeping one encoder open across clips and cutting its
 * continuous packet stream into clips by timestamp. After a successful prepare(), a clip is
 * begin(), then add() as often as needed, then end(); encode() does all three for samples already
 * in memory. Samples collect in one reused frame, sendFrame() submits it, and deliver() passes the
 * clip's packets to the sink with times relative to its first sample. position_ counts the samples
 * sent since the encoder was opened, padding and silence included. An error closes the encoder,
 * and prepare() must then open it again.
 */
#include "platform/AacClipEncoder.h"
#include "platform/FfmpegError.h"
#include <algorithm>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace {
// Silent frames after each clip: the encoder hands a packet out two frames after its input, and a
// fresh encoder starts from two frames of silence.
constexpr int kSilentFrames = 2;
// Bounds the silence fed in to flush a clip, so an encoder that stops handing out packets ends in
// an error instead of an endless loop.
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
    // With unchanged settings the open encoder and its position_ carry on, so the next clip
    // continues the same stream.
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
    // One tick is one sample, which lets timestamps and sample counts be mixed freely in the
    // arithmetic below.
    codec_->time_base = AVRational{1, rate};
    // Puts the decoder configuration into the codec context's extradata instead of the packets.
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
    // The encoder fixes its frame size on opening, so the frame can be sized and allocated only
    // after avcodec_open2.
    frame_->nb_samples = codec_->frame_size;
    if (int rc = av_frame_get_buffer(frame_, 0); rc < 0) {
        close();
        return ffmpegError(rc);
    }
    return {};
}

QString AacClipEncoder::encode(const float* samples, std::size_t count, const PacketSink& sink) {
    begin();
    if (QString e = add(samples, count, sink); !e.isEmpty())
        return e;
    return end(sink);
}

// Packets must lie strictly after the initial delivered mark. With 1024-sample frames and a clip
// starting at 4096 the mark is 2048, so the packet at 3072 is the first one kept. The end is still
// unknown, hence the maximum as lastPts until end() sets it.
void AacClipEncoder::begin() {
    const std::int64_t frame = codec_ ? codec_->frame_size : 0;
    // From the priming packet before the first sample on.
    clip_ = {position_, 0, std::numeric_limits<std::int64_t>::max(), position_ - 2 * frame};
    filled_ = 0;
}

QString AacClipEncoder::add(const float* samples, std::size_t count, const PacketSink& sink) {
    if (!codec_)
        return QStringLiteral("aac encoder not open");
    const std::size_t frame = std::size_t(codec_->frame_size);
    for (std::size_t pos = 0; pos < count;) {
        // The encoder may still hold a reference to the last frame's buffer, so a new fill must
        // not write into shared memory. A partly filled frame has not been sent yet and needs no
        // second check.
        if (filled_ == 0)
            if (int rc = av_frame_make_writable(frame_); rc < 0)
                return failed(ffmpegError(rc));
        // Takes what fits in the frame or what is left of the input, so chunks of any size may be
        // added and a remainder waits for the next call.
        const std::size_t n = std::min(frame - std::size_t(filled_), count - pos);
        std::copy_n(samples + pos, n, reinterpret_cast<float*>(frame_->data[0]) + filled_);
        filled_ += int(n);
        pos += n;
        clip_.count += n;
        if (std::size_t(filled_) == frame)
            if (QString e = sendFrame(sink); !e.isEmpty())
                return failed(e);
    }
    return {};
}

QString AacClipEncoder::end(const PacketSink& sink) {
    if (!codec_)
        return QStringLiteral("aac encoder not open");
    const QString e = finishClip(sink);
    return e.isEmpty() ? e : failed(e);
}

QString AacClipEncoder::failed(const QString& error) {
    // After an error the stream's position is no longer reliable. Closing makes later add() and
    // end() calls fail until prepare() succeeds again.
    close();
    return error;
}

// The last frame is padded with silence, then silent frames follow until the encoder has handed
// out the clip's last packet; none for an empty clip.
QString AacClipEncoder::finishClip(const PacketSink& sink) {
    const std::int64_t frame = codec_->frame_size;
    // Rounds up to whole frames: 1500 samples at 1024 per frame give 2 frames, so for a clip
    // starting at 0 the last packet has pts 1024. An empty clip sets lastPts to the delivered
    // mark, which lets no packet through.
    const std::int64_t frames = (std::int64_t(clip_.count) + frame - 1) / frame;
    clip_.lastPts = clip_.count == 0 ? clip_.delivered : clip_.start + (frames - 1) * frame;
    if (filled_ > 0)
        if (QString e = sendFrame(sink); !e.isEmpty())
            return e;
    // At least two silent frames are sent even if the last packet is already out, so that the next
    // clip's priming packet holds silence and not this clip's tail.
    for (int i = 0; i < kSilentFrames || clip_.delivered < clip_.lastPts; ++i) {
        if (i == kMaxSilentFrames)
            return QStringLiteral("the aac encoder held back the end of the clip");
        if (int rc = av_frame_make_writable(frame_); rc < 0)
            return ffmpegError(rc);
        if (QString e = sendFrame(sink); !e.isEmpty())
            return e;
    }
    return {};
}

// Whole frames only: the unfilled rest of the frame is silence, so the stream runs on.
QString AacClipEncoder::sendFrame(const PacketSink& sink) {
    auto* out = reinterpret_cast<float*>(frame_->data[0]);
    std::fill(out + filled_, out + codec_->frame_size, 0.0f);
    // Reset before sending, so the next add() starts a fresh frame; for a purely silent frame it
    // was already 0 and the fill covered the whole frame.
    filled_ = 0;
    frame_->pts = position_;
    position_ += codec_->frame_size;
    if (int rc = avcodec_send_frame(codec_, frame_); rc < 0)
        return ffmpegError(rc);
    return deliver(sink);
}

// Packets before the clip's priming packet are the silence after the previous clip: dropped.
QString AacClipEncoder::deliver(const PacketSink& sink) {
    for (;;) {
        const int rc = avcodec_receive_packet(codec_, packet_);
        // EAGAIN means the encoder wants more input before it gives another packet, which is the
        // normal way out of this loop.
        if (rc == AVERROR(EAGAIN))
            return {};
        if (rc < 0)
            return ffmpegError(rc);
        const std::int64_t pts = packet_->pts;
        // The upper bound takes effect once finishClip() has set lastPts, and drops the packets of
        // the trailing silence.
        if (pts <= clip_.delivered || pts > clip_.lastPts) {
            av_packet_unref(packet_);
            continue;
        }
        const std::int64_t relative = pts - clip_.start;
        packet_->pts = packet_->dts = relative;
        // Trims the padding off the last packet: with 1500 samples the packet at 1024 lasts 476
        // instead of 1024. The priming packet has the negative time -1024 and keeps its full
        // length.
        packet_->duration =
            std::min<std::int64_t>(codec_->frame_size, std::int64_t(clip_.count) - relative);
        clip_.delivered = pts;
        // The packet is released right after the call, so a sink that needs the data longer must
        // take its own reference or copy.
        const QString e = sink(packet_);
        av_packet_unref(packet_);
        if (!e.isEmpty())
            return e;
    }
}
