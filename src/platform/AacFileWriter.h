#pragma once
// One AAC .m4a file (mono, 64 kb/s, the samples' own rate) written as its audio arrives, through
// an AacClipEncoder that the caller keeps warm from file to file. Renamed into place by finish();
// dropped without it. A long file can keep a journal beside it (AdtsJournal) that survives the
// process dying before finish(). Not thread-safe: the encoder serves one writer at a time.
#include "platform/AacClipEncoder.h"
#include "platform/AdtsJournal.h"
#include "platform/FileMuxer.h"

class AacFileWriter {
public:
    static constexpr std::int64_t kBitRate = 64000;

    explicit AacFileWriter(AacClipEncoder& encoder) : encoder_(encoder) {}
    /// Error text, or empty; a rate that is no whole number of Hz up to 1 MHz is refused.
    /// With a journal path, every packet also goes to that journal, which finish() removes once
    /// the file is complete. After a failure, or without finish(), it stays on disk; a journal that
    /// cannot be written is closed without failing the file.
    QString open(const QString& path, double sampleRate, const QString& journalPath = {});
    QString append(const float* samples, std::size_t count);
    QString finish();

private:
    AacClipEncoder& encoder_;
    FileMuxer muxer_;
    AdtsJournal journal_;
    AacClipEncoder::PacketSink sink_;
};
