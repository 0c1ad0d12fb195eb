/*
 * Writes raw AAC frames to an unbuffered file, each behind a 7-byte ADTS header built from the
 * rate index that open() looked up. append() counts frames and syncs after about every
 * kSyncSeconds of audio; close() keeps the file and discard() removes it.
 */
#include "platform/AdtsJournal.h"
#include <array>
#include <unistd.h>

namespace {
// The sampling-frequency indices of ISO/IEC 14496-3.
constexpr std::array<int, 13> kRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kHeaderBytes = 7;
// The header's 13-bit length field counts the header too, so the largest frame is 8191 - 7 = 8184
// bytes.
constexpr int kMaxFrameBytes = (1 << 13) - 1 - kHeaderBytes;
} // namespace

QString AdtsJournal::open(const QString& path, int sampleRate) {
    close();
    rateIndex_ = -1;
    for (std::size_t i = 0; i < kRates.size(); ++i)
        if (kRates[i] == sampleRate)
            rateIndex_ = int(i);
    if (rateIndex_ < 0)
        return QStringLiteral("ADTS has no index for %1 Hz").arg(sampleRate);
    constexpr int kSamplesPerFrame = 1024;
    // At 48000 Hz this gives 30 * 48000 / 1024 = 1406 frames between syncs.
    framesPerSync_ = kSyncSeconds * sampleRate / kSamplesPerFrame;
    framesSinceSync_ = 0;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return file_.errorString();
    return {};
}

QString AdtsJournal::append(const std::uint8_t* data, int size) {
    if (!file_.isOpen())
        return QStringLiteral("journal not open");
    if (size <= 0 || size > kMaxFrameBytes || !data)
        return QStringLiteral("AAC frame of %1 bytes").arg(size);
    const int length = size + kHeaderBytes;
    constexpr int kProfileLowComplexity = 1; // audio object type 2, minus one
    constexpr int kMono = 1;
    // The length is split over three bytes. A 200-byte frame at 48000 Hz (index 3) has length 207,
    // so bytes 2 to 5 are 0x4C, 0x40, 0x19 and 0xFF.
    std::array<char, kHeaderBytes> header{
        char(0xFF),
        char(0xF1), // MPEG-4, layer 0, no CRC
        char((kProfileLowComplexity << 6) | (rateIndex_ << 2) | (kMono >> 2)),
        char(((kMono & 3) << 6) | (length >> 11)),
        char((length >> 3) & 0xFF),
        char(((length & 7) << 5) | 0x1F), // buffer fullness 0x7FF: variable rate
        char(0xFC),                       // one raw data block
    };
    // One write per frame: with the file unbuffered, a frame is either whole on disk or absent
    // from the end, which the decoder skips.
    QByteArray frame(header.data(), kHeaderBytes);
    frame.append(reinterpret_cast<const char*>(data), size);
    if (file_.write(frame) != frame.size())
        return file_.errorString();
    if (++framesSinceSync_ >= framesPerSync_) {
        framesSinceSync_ = 0;
        ::fdatasync(file_.handle());
    }
    return {};
}

void AdtsJournal::close() {
    if (file_.isOpen())
        file_.close();
}

// Only an open journal is removed; one that was closed earlier, as after a failed append, stays on
// disk.
void AdtsJournal::discard() {
    if (!file_.isOpen())
        return;
    file_.close();
    file_.remove();
}

QString AdtsJournal::nameFor(const QString& clipFileName) {
    QString name = clipFileName;
    if (name.endsWith(QLatin1String(".m4a")))
        name.chop(4);
    return name + QStringLiteral(".journal.aac");
}
