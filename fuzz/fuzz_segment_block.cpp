// libFuzzer target for the stored segment block decoder: any bytes must decode or be refused
// without a crash, a hang or an allocation beyond the input's size, and what decodes must
// encode and decode again to the same segments.
#include "models/SegmentBlock.h"
#include <QByteArray>
#include <bit>
#include <cstdlib>

namespace {
bool same(const SleepSegment& a, const SleepSegment& b) {
    return std::bit_cast<quint64>(a.startTime()) == std::bit_cast<quint64>(b.startTime()) &&
           std::bit_cast<quint32>(a.energydB()) == std::bit_cast<quint32>(b.energydB()) &&
           a.snoreLevel() == b.snoreLevel() && a.breathLabelRaw() == b.breathLabelRaw();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = decodeSegments(bytes);
    QString damage;
    const qint64 count = decoded ? qint64(decoded->size()) : 0;
    // With its own checksum and count a block reads exactly as the bare decoder reads it; with a
    // checksum of other bytes it is refused.
    const auto stored = decodeStoredBlock(bytes, count, segmentBlockChecksum(bytes), &damage);
    if (stored.has_value() != decoded.has_value())
        std::abort();
    if (decodeStoredBlock(bytes, count, segmentBlockChecksum(bytes) ^ 1u, &damage))
        std::abort();
    if (!decoded)
        return 0;
    const auto again = decodeSegments(encodeSegments(*decoded));
    if (!again || again->size() != decoded->size())
        std::abort();
    for (std::size_t i = 0; i < decoded->size(); ++i)
        if (!same(*(*decoded)[i], *(*again)[i]))
            std::abort();
    return 0;
}
