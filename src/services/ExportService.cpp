/*
 * Builds three texts from stored nights: a CSV of one night's segments, a CSV with one row per
 * night, and a Russian plain-text report. Both CSV exports take the same path: sort a copy of the
 * list, build the whole file in memory, get the path from outputPath and pass both to writeFile. A
 * failed export ends as a console line and an empty optional, so a returned path names a file that
 * was committed. The report touches no file.
 */
#include "services/ExportService.h"
#include "models/AppPaths.h"
#include "models/AppSettings.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleLine.h"
#include "services/DecimalFormat.h"
#include "services/ExportDates.h"
#include <QDir>
#include <algorithm>

namespace {
// The column order must match the order in which exportSessionToCSV and nightRow append their
// values; nothing checks it.
const char* const kSegmentHeader = "Timestamp,SnoreLevel,BreathLabel,EnergyDB\n";
const char* const kNightsHeader = "Date,StartTime,EndTime,DurationMin,SnoreScore,BreathFlowScore,"
                                  "BDI,BreathingRate,RestRating,Factors,Remedies,Notes\n";

/// Writes atomically; on failure returns the error's description.
std::optional<QString> writeFile(const QString& path, const QByteArray& bytes) {
    AtomicFile file(path);
    // The chain stops at the first failure, and a short write counts as one, so commit is reached
    // only once every byte was accepted.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

void appendDecimal(QByteArray& out, const std::string& text) {
    out.append(text.data(), qsizetype(text.size()));
}

// Commas would shift the columns and line breaks would split the row.
QString notesColumn(const std::optional<QString>& notes) {
    // Replacement is character by character: "tea, late\r\nwoke" becomes "tea; late  woke", with
    // two spaces. Missing notes give an empty column.
    QString text = notes.value_or(QString());
    text.replace(QLatin1Char(','), QLatin1Char(';'));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Builds one row of twelve columns in header order. A missing end or rating still leaves its
// comma, so the later columns stay in place.
QByteArray nightRow(const SleepSession& night) {
    const auto& f = night.fields();
    // Date and times are in the device's time zone. The end carries no date, so a night from 23:30
    // to 07:10 shows an EndTime smaller than its StartTime.
    const QDateTime start = f.startDate.toLocalTime();
    QByteArray row;
    row += start.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + ',';
    row += start.toString(QStringLiteral("HH:mm")).toUtf8() + ',';
    if (f.endDate)
        row += f.endDate->toLocalTime().toString(QStringLiteral("HH:mm")).toUtf8();
    row += ',' + fixedDecimal(night.totalSleepMinutes(), 1).toUtf8() + ',';
    // The order follows the header. Each score brings its own trailing comma, which is why the
    // rating after the loop is appended without a leading one.
    for (float score : {f.snoreScore, f.breathFlowScore, f.bdi, f.breathingRate}) {
        appendDecimal(row, defaultDecimal(score));
        row += ',';
    }
    if (f.restRating)
        row += QByteArray::number(*f.restRating);
    // Ids are joined with semicolons because a comma would start a new column; an empty list
    // leaves the column empty.
    row += ',' + f.factorIDs.join(QLatin1Char(';')).toUtf8();
    row += ',' + f.remedyIDs.join(QLatin1Char(';')).toUtf8();
    row += ',' + notesColumn(f.notes).toUtf8() + '\n';
    return row;
}
} // namespace

ExportService::ExportService(AppSettings& settings, ModelContext* context, QString outputDirectory)
    : settings_(settings), context_(context), outputDirectory_(std::move(outputDirectory)) {}

ExportService& ExportService::shared() {
    // Built on the first call, without a store and with the temporary directory as output. Until
    // setModelContext is called, the overloads that rely on the attached store give none or false.
    static ExportService instance(AppSettings::shared());
    return instance;
}

QString ExportService::outputPath(const QString& fileName) const {
    const QString directory = outputDirectory_.isEmpty() ? temporaryDirectory() : outputDirectory_;
    // No folder is no file (not one in the working directory): the write then fails as any other.
    return directory.isEmpty() ? QString() : QDir(directory).filePath(fileName);
}

std::optional<QString> ExportService::exportSessionToCSV(SleepSession& session) const {
    if (const QString& damage = session.damage(); !damage.isEmpty()) {
        writeConsoleLine(QStringLiteral("Error exporting CSV: ") + damage);
        return std::nullopt;
    }
    std::vector<SegmentPtr> segments = session.segments();
    // Sorts a copy of the pointers, so the session keeps its own order. Segments with equal start
    // times stay in stored order.
    std::stable_sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
        return a->startTime() < b->startTime();
    });
    QByteArray csv(kSegmentHeader);
    for (const auto& segment : segments) {
        appendDecimal(csv, defaultDecimal(segment->startTime()));
        csv += ',' + segment->snoreLevel().toUtf8() + ',' + segment->breathLabelRaw().toUtf8() + ',';
        appendDecimal(csv, defaultDecimal(segment->energydB()));
        csv += '\n';
    }
    const QString path =
        outputPath(QStringLiteral("session_%1.csv").arg(isoDateUtc(session.startDate())));
    if (const auto error = writeFile(path, csv)) {
        writeConsoleLine(QStringLiteral("Error exporting CSV: ") + *error);
        return std::nullopt;
    }
    return path;
}

std::optional<QString>
ExportService::exportAllSessionsToCSV(const std::vector<SessionPtr>& sessions) const {
    std::vector<SessionPtr> nights = sessions;
    std::stable_sort(nights.begin(), nights.end(), [](const auto& a, const auto& b) {
        // The reversed comparison puts the newest night first; nights with the same start keep the
        // caller's order.
        return a->startDate() > b->startDate();
    });
    QByteArray csv(kNightsHeader);
    for (const auto& night : nights)
        csv += nightRow(*night);
    const QString path = outputPath(QStringLiteral("all_sessions.csv"));
    if (const auto error = writeFile(path, csv)) {
        writeConsoleLine(QStringLiteral("Error exporting all sessions CSV: ") + *error);
        return std::nullopt;
    }
    return path;
}

QString ExportService::generateSessionReport(SleepSession& session) const {
    const auto& f = session.fields();
    QString text = QStringLiteral("Отчёт о сне\n============\nДата: ") +
                   russianLongDateShortTime(f.startDate);
    text += QStringLiteral("\nДлительность: ") + session.formattedDuration();
    // Each unit opens the literal after its value, as "%" does before BDI, so a line inserted
    // between them must keep the unit with its number. With no decimals, 72.5 reads "72".
    text += QStringLiteral("\n\nSnore Score: ") + fixedDecimal(f.snoreScore, 0);
    text += QStringLiteral("\nBreathFlow Score: ") + fixedDecimal(f.breathFlowScore, 0);
    text += QStringLiteral("%\nBDI: ") + fixedDecimal(f.bdi, 1);
    text += QStringLiteral(" событий/час\nДыхательная частота: ") + fixedDecimal(f.breathingRate, 1);
    text += QStringLiteral(" вд/мин");
    if (f.restRating)
        text += QStringLiteral("\nОценка отдыха: %1/5").arg(*f.restRating);
    if (f.notes && !f.notes->isEmpty())
        text += QStringLiteral("\n\nЗаметки: ") + *f.notes;
    text += QStringLiteral("\n\nРаспределение храпа:");
    const auto minutes = session.snoreMinutesByLevel();
    for (SnoreLevel level : {SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic}) {
        // The level's enum value is the index into the minutes, so both must keep the same order.
        // A level with 0.04 minutes passes the test below and is shown as "0.0".
        const float value = minutes[std::size_t(level)];
        if (value > 0)
            text += QStringLiteral("\n  ") + localizedName(level) + QStringLiteral(": ") +
                    fixedDecimal(value, 1) + QStringLiteral(" мин");
    }
    text += QStringLiteral("\n\n⚠️ Это приложение не является медицинским устройством.");
    return text;
}
