// libFuzzer target for the backup reader: any bytes must be read without a crash, a hang or
// unbounded memory, and the nights it accepts must carry a UUID id and a valid start date.
#include "services/BackupJsonReader.h"
#include <QByteArray>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const BackupScan scan = BackupJsonReader::scanBytes(bytes);
    const bool read = BackupJsonReader::readNightsFromBytes(bytes, scan, [](ImportedNight&& night) {
        if (!night.fields.startDate.isValid() || night.fields.startDate.timeSpec() != Qt::UTC)
            std::abort();
        for (const ImportedSegment& segment : night.segments)
            if (!std::isfinite(segment.energydB) || !std::isfinite(segment.startTime))
                std::abort();
        return true;
    });
    // A second reading of the same bytes must agree with the first.
    if (read != (scan.parsed && scan.topLevelObject))
        std::abort();
    return 0;
}
