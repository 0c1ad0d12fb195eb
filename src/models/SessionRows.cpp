/*
 * Maps nights and clips to SQL parameters and back from result columns. For nights, parameter n
 * and column n hold the same field, because column 0 is the row id. For clips, parameter 1 is the
 * night's row, so a field is bound one place above the column it is read from: timestamp is
 * parameter 2 but column 1. Both directions rely on the column order of the header's SQL, so they
 * must change together.
 */
#include "models/SessionRows.h"
#include <QJsonArray>
#include <QJsonDocument>

namespace {
QString encodeList(const QStringList& list) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array, including empty text, gives an empty list; an element that is not
// a string becomes an empty string.
QStringList decodeList(const QString& text) {
    QStringList list;
    for (const auto& value : QJsonDocument::fromJson(text.toUtf8()).array())
        list.append(value.toString());
    return list;
}

QDateTime fromMsecs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }
} // namespace

namespace SessionRows {
// Parameter 14 of kUpdate, the row id, is left for the caller to bind.
void bindFields(SqlStatement& s, const SleepSessionFields& f) {
    s.bind(1, f.id.toString(QUuid::WithoutBraces).toUpper());
    s.bind(2, f.startDate.toMSecsSinceEpoch());
    s.bind(3, f.endDate ? std::optional<qint64>(f.endDate->toMSecsSinceEpoch()) : std::nullopt);
    s.bind(4, double(f.snoreScore));
    s.bind(5, double(f.breathFlowScore));
    s.bind(6, double(f.bdi));
    s.bind(7, double(f.breathingRate));
    s.bind(8, double(f.sleepQuality));
    s.bind(9, f.restRating ? std::optional<qint64>(*f.restRating) : std::nullopt);
    s.bind(10, f.notes);
    s.bind(11, encodeList(f.factorIDs));
    s.bind(12, encodeList(f.remedyIDs));
    s.bind(13, f.recordingMode);
}

SleepSessionFields readFields(const SqlStatement& s) {
    // Copied from one blank: a new night's defaults draw a random id and read the clock, for
    // every night fetched.
    static const SleepSessionFields blank;
    SleepSessionFields f = blank;
    f.id = QUuid::fromString(s.text(1));
    f.startDate = fromMsecs(s.int64(2));
    if (!s.isNull(3))
        f.endDate = fromMsecs(s.int64(3));
    f.snoreScore = float(s.real(4));
    f.breathFlowScore = float(s.real(5));
    f.bdi = float(s.real(6));
    f.breathingRate = float(s.real(7));
    f.sleepQuality = float(s.real(8));
    if (!s.isNull(9))
        f.restRating = int(s.int64(9));
    // NULL stays an absent note, while stored empty text comes back as a present, empty one.
    if (!s.isNull(10))
        f.notes = s.text(10);
    f.factorIDs = decodeList(s.text(11));
    f.remedyIDs = decodeList(s.text(12));
    f.recordingMode = s.text(13);
    return f;
}

void bindClip(SqlStatement& s, qint64 sessionRow, const AudioSample& clip) {
    s.bind(1, sessionRow);
    s.bind(2, clip.timestamp());
    s.bind(3, double(clip.duration()));
    s.bind(4, clip.filePath());
    s.bind(5, clip.snoreLevelRaw());
    s.bind(6, clip.isProtected());
    s.bind(7, clip.isMarkedNotSnoring());
}

AudioSamplePtr readClip(const SqlStatement& s) {
    auto clip = std::make_shared<AudioSample>(s.real(1), float(s.real(2)), s.text(3), s.text(4),
                                              s.int64(5) != 0, s.int64(6) != 0);
    // A new record starts dirty with row 0; this marks the clip as stored and unchanged.
    clip->storeState() = {s.int64(0), false};
    return clip;
}
} // namespace SessionRows
