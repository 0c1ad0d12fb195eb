#pragma once
// Compact encoding of one night's segments as a single BLOB (one row per night instead of one
// per segment: a night of 8 hours has 5,760 segments).
//
// Layout, little-endian:
//   u8  format (1)
//   u32 segment count n
//   u32 dictionary size d, then d strings (u32 byte length + UTF-8): every distinct snoreLevel
//       and breathLabelRaw string of the night, so unknown strings round-trip unchanged
//   u8  code width w (1 when d <= 256, else 4)
//   n × f64 startTime, n × f32 energydB, n × w snoreLevel code, n × w breathLabelRaw code
// About 14 bytes per segment; every field round-trips bit for bit.
#include "models/SleepRecords.h"
#include <QByteArray>
#include <optional>
#include <vector>

QByteArray encodeSegments(const std::vector<SegmentPtr>& segments);
/// New, unattached segments; no value when the data is malformed (including bytes left over).
std::optional<std::vector<SegmentPtr>> decodeSegments(const QByteArray& data);

/// CRC-32 (zlib's) of a block: stored beside it, so damage SQLite cannot see is found on reading.
quint32 segmentBlockChecksum(const QByteArray& data);
/// Decodes a block as stored: its data, the segment count stored beside it and its checksum
/// (absent for blocks written before checksums were kept). No value, with *damage saying what
/// is wrong, when the block is damaged.
std::optional<std::vector<SegmentPtr>> decodeStoredBlock(const QByteArray& data, qint64 count,
                                                         std::optional<qint64> checksum,
                                                         QString* damage);
