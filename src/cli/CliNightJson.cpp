/*
 * Turns a stored night into JSON for scripts. The detailed form starts from the short one, so a
 * field added there appears in both. It then adds tallies that begin with a zero for each known
 * level and label, and the clip paths. Dates leave as UTC, and scores pass through a step that
 * drops float noise.
 */
#include "cli/CliNightJson.h"
#include "services/DecimalFormat.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

namespace cli {

namespace {
QJsonValue isoDate(const std::optional<QDateTime>& date) {
    if (!date)
        return QJsonValue::Null;
    return date->toUTC().toString(Qt::ISODate);
}

// Scores are 32-bit floats; going through their shortest text keeps 23.6 from printing as
// 23.600000381469727.
double cleanFloat(float value) {
    // Non-finite scores skip the trip through text and stay as they are; Qt's JSON writer prints
    // them as null.
    return std::isfinite(value) ? QByteArray::fromStdString(jsonNumber(value)).toDouble() : double(value);
}

template <typename E> QJsonObject zeroCounts() {
    QJsonObject counts;
    // Starting from zeros keeps the set of keys the same for each night, even one without
    // segments.
    for (E e : allCases<E>())
        counts.insert(rawValue(e), 0);
    return counts;
}

void increment(QJsonObject& counts, const QString& key) {
    // A missing key reads as 0, so a stored raw label outside the enum gets its own entry,
    // starting at 1, and is not lost.
    counts.insert(key, counts.value(key).toInt() + 1);
}
} // namespace

QJsonObject nightListJson(const SleepSession& s) {
    return QJsonObject{
        {QStringLiteral("id"), s.idString()},
        {QStringLiteral("start"), isoDate(s.startDate())},
        {QStringLiteral("end"), isoDate(s.endDate())},
        {QStringLiteral("durationMinutes"), cleanFloat(s.totalSleepMinutes())},
        {QStringLiteral("recordingMode"), s.recordingMode()},
        {QStringLiteral("snoreScore"), cleanFloat(s.snoreScore())},
        {QStringLiteral("breathFlowScore"), cleanFloat(s.breathFlowScore())},
        {QStringLiteral("bdi"), cleanFloat(s.bdi())},
        {QStringLiteral("sleepQuality"), cleanFloat(s.sleepQuality())},
    };
}

QJsonObject nightDetailJson(SleepSession& s) {
    QJsonObject night = nightListJson(s);
    QJsonObject levels = zeroCounts<SnoreLevel>();
    QJsonObject labels = zeroCounts<BreathLabel>();
    for (const SegmentPtr& segment : s.segments()) {
        increment(levels, segment->snoreLevel());
        increment(labels, segment->breathLabelRaw());
    }
    std::vector<AudioSamplePtr> clips = s.audioSamples();
    // Sorts a copy, which leaves the session's own list alone. Clips with equal timestamps keep
    // their stored order.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const auto& a, const auto& b) { return a->timestamp() < b->timestamp(); });
    QJsonArray paths;
    for (const AudioSamplePtr& clip : clips)
        paths.append(clip->filePath());
    night.insert(QStringLiteral("segmentCount"), qint64(s.segments().size()));
    night.insert(QStringLiteral("levels"), levels);
    night.insert(QStringLiteral("breathLabels"), labels);
    night.insert(QStringLiteral("clips"), paths);
    return night;
}

QString jsonLine(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

} // namespace cli
