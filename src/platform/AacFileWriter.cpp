/*
 * Joins the encoder to the muxer: open() prepares both, append() pushes samples whose packets
 * reach the muxer through sink_, and finish() drains the encoder before it closes the file.
 */
#include "platform/AacFileWriter.h"
#include <cmath>

QString AacFileWriter::open(const QString& path, double sampleRate) {
    if (!(sampleRate >= 1 && sampleRate <= 1e6) || std::floor(sampleRate) != sampleRate)
        return QStringLiteral("unsupported sample rate %1").arg(sampleRate);
    if (QString e = encoder_.prepare(int(sampleRate), kBitRate); !e.isEmpty())
        return e;
    // The muxer needs the encoder's parameters, and context() is null until prepare() has
    // succeeded.
    if (QString e = muxer_.open(path, "ipod", encoder_.context()); !e.isEmpty())
        return e;
    sink_ = [this](AVPacket* packet) { return muxer_.write(packet); };
    encoder_.begin();
    return {};
}

QString AacFileWriter::append(const float* samples, std::size_t count) {
    if (count > 0 && !samples)
        return QStringLiteral("no samples");
    return encoder_.add(samples, count, sink_);
}

QString AacFileWriter::finish() {
    if (QString e = encoder_.end(sink_); !e.isEmpty())
        return e;
    return muxer_.finish();
}
