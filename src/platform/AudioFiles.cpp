/*
 * Writes mono float samples to AAC or PCM files and reads audio files back as mono float. Both
 * write functions pass through writeChecked(), which tests the arguments before a file is touched
 * and turns an error text into a bool. Reading is a pull: read() empties pending_, and
 * decodeMore() refills it by moving packets from the demuxer through the decoder into
 * appendFrame(), which mixes the channels down. The AAC path shares one encoder across calls under
 * a mutex, while each PCM file and each reader has FFmpeg objects of its own.
 */
#include "platform/AudioFiles.h"
#include "platform/AacFileWriter.h"
#include "platform/FileMuxer.h"
#include "platform/FfmpegError.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// ---- writing -------------------------------------------------------------------------------

QString checkRate(double rate) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The floor test refuses rates such as 44100.5, so the later cast to int loses nothing.
    if (!(rate >= 1 && rate <= 1e6) || std::floor(rate) != rate)
        return QStringLiteral("unsupported sample rate %1").arg(rate);
    return {};
}

// 32-bit float PCM needs no state between files: one encoder per file.
class PcmFileWriter {
public:
    // Frees whatever write() got as far as allocating, so its early returns need no cleanup;
    // FFmpeg's free functions accept null.
    ~PcmFileWriter() {
        avcodec_free_context(&codec_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
    }

    QString write(const QString& path, const float* samples, std::size_t count, int rate) {
        // The encoder is opened first because the muxer takes its stream parameters from codec_.
        if (QString e = openEncoder(rate); !e.isEmpty())
            return e;
        if (QString e = muxer_.open(path, "caf", codec_); !e.isEmpty())
            return e;
        if (QString e = encodeAll(samples, count); !e.isEmpty())
            return e;
        return muxer_.finish();
    }

private:
    QString openEncoder(int rate) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_F32LE);
        if (!codec)
            return QStringLiteral("no encoder for pcm_f32le");
        codec_ = avcodec_alloc_context3(codec);
        codec_->sample_rate = rate;
        codec_->sample_fmt = AV_SAMPLE_FMT_FLT;
        av_channel_layout_default(&codec_->ch_layout, 1);
        // With a time base of one sample, a frame's pts is simply the index of its first sample.
        codec_->time_base = AVRational{1, rate};
        if (int rc = avcodec_open2(codec_, codec, nullptr); rc < 0)
            return QStringLiteral("cannot open %1 encoder at %2 Hz: %3")
                .arg(codec->name).arg(rate).arg(ffmpegError(rc));
        return {};
    }

    // Feeds the samples in frames of up to 4096. For 10000 samples the frames hold 4096, 4096 and
    // 1808, at pts 0, 4096 and 8192. With a count of 0 the loop is skipped and only the flush is
    // sent.
    QString encodeAll(const float* samples, std::size_t count) {
        constexpr int kFrame = 4096;
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        frame_->nb_samples = kFrame;
        if (int rc = av_frame_get_buffer(frame_, 0); rc < 0)
            return ffmpegError(rc);
        for (std::size_t pos = 0; pos < count; pos += kFrame) {
            const int n = int(std::min<std::size_t>(kFrame, count - pos));
            // The encoder may still hold a reference to the previous frame's buffer; this gives
            // the frame a buffer of its own before it is overwritten. The buffer was sized for
            // kFrame samples, and only the last frame is shorter.
            if (int rc = av_frame_make_writable(frame_); rc < 0)
                return ffmpegError(rc);
            frame_->nb_samples = n;
            std::copy_n(samples + pos, n, reinterpret_cast<float*>(frame_->data[0]));
            frame_->pts = int64_t(pos);
            if (QString e = send(frame_); !e.isEmpty())
                return e;
        }
        // A null frame tells the encoder that the input has ended, so send() then collects what it
        // still holds.
        return send(nullptr);
    }

    // Sends one frame and takes out every packet that is ready, so the encoder has room again at
    // the next call. EAGAIN (more input wanted) and EOF (fully flushed) are both the normal way
    // out.
    QString send(AVFrame* frame) {
        if (int rc = avcodec_send_frame(codec_, frame); rc < 0)
            return ffmpegError(rc);
        for (;;) {
            const int rc = avcodec_receive_packet(codec_, packet_);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return {};
            if (rc < 0)
                return ffmpegError(rc);
            if (QString e = muxer_.write(packet_); !e.isEmpty())
                return e;
        }
    }

    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    FileMuxer muxer_;
};

// The clip writers of a night share one warm encoder (see AacClipEncoder).
QString writeAacFile(const QString& path, const float* samples, std::size_t count, int rate) {
    static std::mutex mutex;
    static AacClipEncoder encoder;
    // Held from open() to finish(), because the encoder can serve only one writer at a time. The
    // writer is declared after the lock, so it is destroyed before the mutex is released.
    const std::lock_guard lock(mutex);
    AacFileWriter writer(encoder);
    if (QString e = writer.open(path, rate); !e.isEmpty())
        return e;
    if (QString e = writer.append(samples, count); !e.isEmpty())
        return e;
    return writer.finish();
}

template <typename Write>
bool writeChecked(const float* samples, std::size_t count, double rate, QString* error,
                  Write write) {
    quietFfmpeg();
    QString failure = count > 0 && !samples ? QStringLiteral("no samples") : checkRate(rate);
    if (failure.isEmpty())
        failure = write(int(rate));
    // Set on success too, which clears any text the caller's string held before.
    setError(error, failure);
    return failure.isEmpty();
}

} // namespace

// ---- reading ---------------------------------------------------------------------------------

namespace {
constexpr int kPcmPacketBytes = 64 * 1024;
} // namespace

AudioFileReader::~AudioFileReader() { close(); }

// Returns every field but error_ to its unopened state. It may run after an open() that stopped
// halfway, or twice in a row, since the FFmpeg calls accept null and reset the pointers they free.
void AudioFileReader::close() {
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    stream_ = -1;
    channels_ = 1;
    sampleRate_ = containerDuration_ = 0;
    draining_ = finished_ = false;
    damagedPackets_ = 0;
    planar_.clear();
    pending_.clear();
    pendingPos_ = 0;
}

bool AudioFileReader::open(const QString& path, QString* error) {
    quietFfmpeg();
    close();
    error_.clear();
    // Any failure past this point goes through here, so a half-opened reader is never left behind.
    auto fail = [&](const QString& text) {
        close();
        error_ = text;
        setError(error, text);
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no such file: %1").arg(QFileInfo(path).fileName()));
    if (int rc = avformat_open_input(&format_, QFile::encodeName(path).constData(), nullptr, nullptr); rc < 0)
        return fail(QStringLiteral("cannot open audio file: %1").arg(ffmpegError(rc)));
    if (int rc = avformat_find_stream_info(format_, nullptr); rc < 0)
        return fail(QStringLiteral("cannot read audio file: %1").arg(ffmpegError(rc)));
    // The WAV demuxer cuts 4-KB packets by default: each costs a few allocations and locks, a quarter
    // of a quiet night's decoding. Set only now, so the stream's probing reads what it always did.
    if (std::strcmp(format_->iformat->name, "wav") == 0)
        av_opt_set_int(format_->priv_data, "max_size", kPcmPacketBytes, 0);
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder)
        return fail(QStringLiteral("the file holds no audio"));
    const AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec_, stream->codecpar);
    if (int rc = avcodec_open2(codec_, decoder, nullptr); rc < 0)
        return fail(QStringLiteral("cannot decode audio: %1").arg(ffmpegError(rc)));
    // Later code divides by both values, for the length in seconds and for the channel mean, so
    // zero must not get through.
    if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0)
        return fail(QStringLiteral("the audio stream has no sample rate or channels"));
    sampleRate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    // The stream's own length is preferred, counted in its time base: 480000 ticks of 1/48000 are
    // 10 seconds. The container's length is in units of AV_TIME_BASE. If neither is known the
    // value stays 0, which readAudioFileInfo() takes as a reason to count frames.
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
        containerDuration_ = double(stream->duration) * av_q2d(stream->time_base);
    else if (format_->duration > 0)
        containerDuration_ = double(format_->duration) / AV_TIME_BASE;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    pending_.reserve(16384);
    return true;
}

// Fills out across as many decoded frames as it takes, so a short count means that the audio ended
// or decoding stopped, and 0 that nothing is left. What does not fit stays in pending_ behind
// pendingPos_ for the next call.
std::size_t AudioFileReader::read(float* out, std::size_t maxFrames) {
    std::size_t done = 0;
    while (done < maxFrames && isOpen()) {
        if (pendingPos_ == pending_.size()) {
            pending_.clear();
            pendingPos_ = 0;
            if (finished_ || !decodeMore())
                break;
            continue;
        }
        const std::size_t n = std::min(maxFrames - done, pending_.size() - pendingPos_);
        std::copy_n(pending_.data() + pendingPos_, n, out + done);
        pendingPos_ += n;
        done += n;
    }
    return done;
}

// Decodes until at least one frame was appended to pending_; false at the end or on an error.
bool AudioFileReader::decodeMore() {
    for (;;) {
        // The decoder is asked for output before it is given more input, since one packet may
        // yield several frames or none.
        const int rc = avcodec_receive_frame(codec_, frame_);
        if (rc == 0) {
            appendFrame(frame_);
            av_frame_unref(frame_);
            if (!pending_.empty())
                return true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            finished_ = true;
            return false;
        }
        // A frame that does not decode is skipped as a damaged packet is, as players do: the
        // next packet is read, so the file is still read to its end.
        if (rc != AVERROR(EAGAIN))
            ++damagedPackets_;
        // While draining there are no more packets to feed, so anything but a frame ends the
        // reading.
        if (draining_) {
            finished_ = true;
            return false;
        }
        const int readRc = av_read_frame(format_, packet_);
        if (readRc < 0) {
            // A read error is recorded but handled like the end of the file: the decoder is still
            // drained, so audio decoded up to that point reaches the caller.
            if (readRc != AVERROR_EOF)
                error_ = QStringLiteral("cannot read audio file: %1").arg(ffmpegError(readRc));
            draining_ = true;
            // The null packet starts draining; decoders that delay their output hand over their
            // last frames only after it.
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        // Packets of other streams, such as cover art, are dropped, but they still need the unref
        // below.
        if (packet_->stream_index == stream_) {
            const int sendRc = avcodec_send_packet(codec_, packet_);
            // A damaged packet is skipped, as players do; the rest of the file still plays.
            if (sendRc < 0 && sendRc != AVERROR(EAGAIN))
                ++damagedPackets_;
        }
        av_packet_unref(packet_);
    }
}

// Converts one decoded frame to planar float and appends the mean of its channels to pending_. A
// stereo pair of 0.5 and -0.1 becomes (0.5 - 0.1) * 0.5 = 0.2.
void AudioFileReader::appendFrame(const AVFrame* frame) {
    const int n = frame->nb_samples;
    if (n <= 0)
        return;
    // The converter is built from the first frame, not from the header, and then kept until
    // close(). channels_ is taken from the same layout, so the plane arithmetic below agrees with
    // what the converter writes.
    if (!swr_) {
        AVChannelLayout layout;
        av_channel_layout_copy(&layout, &frame->ch_layout);
        if (layout.nb_channels <= 0)
            av_channel_layout_default(&layout, channels_);
        // Same layout in and out: only the sample format changes; the mixdown is ours.
        swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLTP, frame->sample_rate, &layout,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        channels_ = layout.nb_channels;
        av_channel_layout_uninit(&layout);
        if (!swr_ || swr_init(swr_) < 0) {
            error_ = QStringLiteral("unsupported audio sample format");
            finished_ = true;
            return;
        }
    }
    // Grows but never shrinks, so later frames of the same size reuse the memory. Planes are
    // packed by this frame's n: for 1024 stereo samples the second one starts at float 1024.
    if (planar_.size() < std::size_t(n) * std::size_t(channels_))
        planar_.resize(std::size_t(n) * std::size_t(channels_));
    uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    for (int c = 0; c < channels_ && c < AV_NUM_DATA_POINTERS; ++c)
        planes[c] = reinterpret_cast<uint8_t*>(planar_.data() + std::size_t(c) * std::size_t(n));
    const int got = swr_convert(swr_, planes, n, const_cast<const uint8_t**>(frame->extended_data), n);
    if (got <= 0)
        return;
    // Appends after what is already there, since pending_ may hold samples not yet read.
    const std::size_t base = pending_.size();
    pending_.resize(base + std::size_t(got));
    float* mono = pending_.data() + base;
    std::copy_n(planar_.data(), got, mono);
    for (int c = 1; c < channels_; ++c) {
        const float* channel = planar_.data() + std::size_t(c) * std::size_t(n);
        for (int i = 0; i < got; ++i)
            mono[i] += channel[i];
    }
    // Dividing by the channel count keeps the mix within the range of its inputs; mono skips the
    // pass.
    if (channels_ > 1) {
        const float scale = 1.0f / float(channels_);
        for (int i = 0; i < got; ++i)
            mono[i] *= scale;
    }
}

// ---- the declared operations ----------------------------------------------------------------

std::optional<AudioFileInfo> readAudioFileInfo(const QString& path, QString* error) {
    AudioFileReader reader;
    if (!reader.open(path, error))
        return std::nullopt;
    AudioFileInfo info{reader.containerDuration(), reader.sampleRate()};
    if (info.durationSeconds <= 0) {
        // Containers without a length (raw streams): count the frames.
        std::vector<float> scratch(16384);
        std::size_t frames = 0;
        while (std::size_t n = reader.read(scratch.data(), scratch.size()))
            frames += n;
        // The rate cannot be zero here, because open() refuses such a stream. 441000 frames at
        // 44100 Hz give 10 seconds.
        info.durationSeconds = double(frames) / info.sampleRate;
    }
    return info;
}

std::optional<DecodedAudio> decodeAudioFile(const QString& path, QString* error) {
    AudioFileReader reader;
    if (!reader.open(path, error))
        return std::nullopt;
    DecodedAudio audio;
    audio.sampleRate = reader.sampleRate();
    // Only a hint to save reallocations: the loop below sizes the result by what is really
    // decoded, so a wrong or missing container length does no harm to it.
    audio.samples.reserve(std::size_t(std::max(0.0, reader.containerDuration() * audio.sampleRate)) + 8192);
    constexpr std::size_t kChunk = 16384;
    for (;;) {
        // Grows by a chunk, decodes straight into the new part and cuts back to what arrived; the
        // last round reads 0 and leaves the size as it was.
        const std::size_t base = audio.samples.size();
        audio.samples.resize(base + kChunk);
        const std::size_t n = reader.read(audio.samples.data() + base, kChunk);
        audio.samples.resize(base + n);
        if (n == 0)
            break;
    }
    // An error counts only when nothing was decoded. A file that breaks off midway returns the
    // part before the break, and one that ends without samples or error returns empty audio.
    if (audio.samples.empty() && !reader.error().isEmpty()) {
        setError(error, reader.error());
        return std::nullopt;
    }
    return audio;
}

bool writeAacM4a(const QString& path, const float* samples, std::size_t count, double sampleRate,
                 QString* error) {
    return writeChecked(samples, count, sampleRate, error,
                        [&](int rate) { return writeAacFile(path, samples, count, rate); });
}

bool writeCafFloat32(const QString& path, const float* samples, std::size_t count,
                     double sampleRate, QString* error) {
    return writeChecked(samples, count, sampleRate, error, [&](int rate) {
        // The temporary lives until write() has returned, so its FFmpeg objects are freed with
        // each file.
        return PcmFileWriter().write(path, samples, count, rate);
    });
}
