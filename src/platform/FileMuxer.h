#pragma once
// Muxes one encoded stream into a file: written under a temporary name beside the target, synced
// to disk and renamed into place by finish(), so no file under a final name is ever incomplete,
// even after a power cut. Without finish() the temporary file is removed.
#include <QString>
#include <QTemporaryFile>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

class FileMuxer {
public:
    FileMuxer() = default;
    ~FileMuxer();
    FileMuxer(const FileMuxer&) = delete;
    FileMuxer& operator=(const FileMuxer&) = delete;

    /// muxer: FFmpeg's short name ("ipod", "caf"). Error text, or empty.
    QString open(const QString& path, const char* muxer, const AVCodecContext* codec);
    /// Takes the packet's data; timestamps in the codec's time base.
    QString write(AVPacket* packet);
    QString finish();

private:
    QString commit();

    QString path_;
    QTemporaryFile file_;
    AVFormatContext* format_ = nullptr;
    int timeBaseNum_ = 1, timeBaseDen_ = 1;
};
