/*
 * Runs FFmpeg's muxer over custom I/O callbacks that write into a QTemporaryFile named after the
 * target. The order is open(), write() for each packet, then finish(), which writes the trailer
 * and empties FFmpeg's I/O buffer before commit() syncs and renames. Auto-removal stays on until
 * the rename has succeeded, so an error before that leaves an earlier target untouched.
 */
#include "platform/FileMuxer.h"
#include "platform/FfmpegError.h"
#include <cstdio>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
int writePacket(void* opaque, uint8_t* buf, int size) {
    auto* file = static_cast<QFile*>(opaque);
    const qint64 written = file->write(reinterpret_cast<const char*>(buf), size);
    return written == size ? size : AVERROR(EIO);
}

int64_t seekFile(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<QFile*>(opaque);
    // AVSEEK_FORCE is a flag mixed into whence and has to go before the comparisons. AVSEEK_SIZE
    // asks for the file size and must not move the position.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return file->size();
    const qint64 base = whence == SEEK_CUR ? file->pos() : whence == SEEK_END ? file->size() : 0;
    return file->seek(base + offset) ? file->pos() : AVERROR(EIO);
}
} // namespace

FileMuxer::~FileMuxer() {
    if (format_ && format_->pb) {
        // FFmpeg may have replaced the buffer given to avio_alloc_context(), so the current one is
        // freed through pb. With custom I/O, freeing the format context does not free pb.
        av_freep(&format_->pb->buffer);
        avio_context_free(&format_->pb);
    }
    avformat_free_context(format_);
}

QString FileMuxer::open(const QString& path, const char* muxer, const AVCodecContext* codec) {
    path_ = path;
    file_.setFileTemplate(path + QStringLiteral(".XXXXXX"));
    if (!file_.open())
        return file_.errorString();
    if (int rc = avformat_alloc_output_context2(&format_, nullptr, muxer, nullptr); rc < 0)
        return ffmpegError(rc);
    AVStream* stream = avformat_new_stream(format_, nullptr);
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    timeBaseNum_ = codec->time_base.num;
    timeBaseDen_ = codec->time_base.den;
    constexpr int kIoBuffer = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    format_->pb = avio_alloc_context(buffer, kIoBuffer, 1, &file_, nullptr, writePacket, seekFile);
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (int rc = avformat_write_header(format_, nullptr); rc < 0)
        return ffmpegError(rc);
    return {};
}

QString FileMuxer::write(AVPacket* packet) {
    // The muxer may choose its own time base while writing the header: a timestamp of 48000 at
    // 1/48000 becomes 1000 if the stream uses 1/1000.
    av_packet_rescale_ts(packet, AVRational{timeBaseNum_, timeBaseDen_}, format_->streams[0]->time_base);
    packet->stream_index = 0;
    if (int rc = av_interleaved_write_frame(format_, packet); rc < 0)
        return ffmpegError(rc);
    return {};
}

QString FileMuxer::finish() {
    if (int rc = av_write_trailer(format_); rc < 0)
        return ffmpegError(rc);
    avio_flush(format_->pb);
    return commit();
}

// rename(2) replaces an earlier file of the same name in one step.
QString FileMuxer::commit() {
    file_.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // flush() hands Qt's buffer to the kernel first; fdatasync() alone would miss those bytes.
    if (!file_.flush() || ::fdatasync(file_.handle()) != 0)
        return QStringLiteral("cannot write the file to disk: %1").arg(qt_error_string(errno));
    file_.close();
    if (file_.error() != QFile::NoError)
        return file_.errorString();
    if (std::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
        return QStringLiteral("cannot rename into place: %1").arg(qt_error_string(errno));
    file_.setAutoRemove(false);
    return {};
}
