/*
 * Each packet from the shared encoder reaches sink_, which copies it to the journal, if one is
 * open, and then gives it to the muxer. The calls run in order: open() once, append() as often as
 * audio arrives, finish() once.
 */
#include "platform/AacFileWriter.h"
#include "platform/FfmpegError.h"
#include <cmath>
extern "C" {
#include <libavcodec/packet.h>
}

QString AacFileWriter::open(const QString& path, double sampleRate, const QString& journalPath) {
    quietFfmpeg();
    if (!(sampleRate >= 1 && sampleRate <= 1e6) || std::floor(sampleRate) != sampleRate)
        return QStringLiteral("unsupported sample rate %1").arg(sampleRate);
    if (QString e = encoder_.prepare(int(sampleRate), kBitRate); !e.isEmpty())
        return e;
    if (QString e = muxer_.open(path, "ipod", encoder_.context()); !e.isEmpty())
        return e;
    if (!journalPath.isEmpty())
        journal_.open(journalPath, int(sampleRate));
    sink_ = [this](AVPacket* packet) {
        // Before the muxer, which takes the packet's data.
        if (journal_.isOpen() && !journal_.append(packet->data, packet->size).isEmpty())
            journal_.close(); // what it holds so far stays
        return muxer_.write(packet);
    };
    encoder_.begin();
    return {};
}

QString AacFileWriter::append(const float* samples, std::size_t count) {
    if (count > 0 && !samples)
        return QStringLiteral("no samples");
    return encoder_.add(samples, count, sink_);
}

QString AacFileWriter::finish() {
    // The encoder still owes the clip's last packets, so it ends before the muxer does. The
    // journal goes last, so an error in either step leaves it on disk.
    if (QString e = encoder_.end(sink_); !e.isEmpty())
        return e;
    if (QString e = muxer_.finish(); !e.isEmpty())
        return e;
    journal_.discard();
    return {};
}
