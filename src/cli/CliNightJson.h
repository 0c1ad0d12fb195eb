#pragma once
// Nights as JSON for scripts: a short form for `list` (no segments are loaded) and a full form
// for `analyze --json` (segment counts per level and label, scores, clip paths).
#include "models/SleepRecords.h"
#include <QJsonObject>

namespace cli {

/// id, start, end (ISO 8601 UTC, null while open), durationMinutes, recordingMode and the four
/// scores.
QJsonObject nightListJson(const SleepSession& session);
/// nightListJson plus segmentCount, levels {raw level: count}, breathLabels {raw label: count}
/// and clips [paths relative to the data directory, in time order].
QJsonObject nightDetailJson(SleepSession& session);
/// The object as one compact line with a line feed.
QString jsonLine(const QJsonObject& object);

} // namespace cli
