#pragma once
// A one- or two-page PDF of a night for a doctor: the night's facts and scores, the night chart
// and breathing strip (drawn by NightChart, as in the picture), the time per snoring level, the
// kept clips, the factors and remedies by name and the medical disclaimer, in the app's language.
//
// The facts are copied out of the store on the thread that owns it (snapshot()); the PDF can then
// be written on any thread (write()).
#include "models/SleepRecords.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ModelContext;

struct NightReportClip {
    double timestamp = 0; ///< s since the night's start
    float duration = 0;   ///< s
    QString levelRaw;
    bool isProtected = false;
};

struct NightReportData {
    QString language; ///< the appLanguage the texts follow
    SleepSessionFields night; ///< the stored values
    QString formattedDuration;
    QString recordingMode; ///< its name
    std::vector<SegmentPtr> segments; ///< by start time; their fields never change
    double seconds = 60;              ///< what the chart spans
    std::vector<float> minutesByLevel; ///< index = SnoreLevel
    float totalSleepMinutes = 0, totalSnoreMinutes = 0;
    std::vector<NightReportClip> clips; ///< kept clips (not marked as not snoring) by time
    QStringList factorNames, remedyNames;
    QStringList levelNames; ///< index = SnoreLevel, in `language`
    QStringList breathNames; ///< index = BreathLabel, in `language`
};

namespace NightReportPdf {

/// Copies what the report shows. Custom factor and remedy names come from `context` when given;
/// built-in ones are named in the current language.
NightReportData snapshot(SleepSession& session, ModelContext* context);
/// Writes the PDF atomically; false with *error on failure. Needs a QGuiApplication (fonts).
bool write(const NightReportData& data, const QString& path, QString* error);

} // namespace NightReportPdf
