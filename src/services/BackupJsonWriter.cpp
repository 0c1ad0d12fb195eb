/*
 * Writes a backup as indented JSON to a QIODevice without holding the whole text. The calls must
 * come in the order begin(), writeNight() for each night, then end(), because each one continues
 * the punctuation the last one left open. Text gathers in buffer_ and is written out when that
 * grows large, and end() writes the rest. Members are written in alphabetical order within each
 * object. After a failed write ok_ stays false and later text is discarded.
 */
#include "services/BackupJsonWriter.h"
#include "models/SleepRecords.h"
#include "services/DecimalFormat.h"
#include "services/ExportDates.h"
#include <QIODevice>

namespace {
// A threshold of 1 MiB, not a limit: the size is tested after a piece has been added, so the
// buffer can grow somewhat past it.
constexpr std::size_t kFlushBytes = 1 << 20;

std::string indent(int level) { return std::string(std::size_t(level) * 4, ' '); }

std::string utf8(const QString& text) { return text.toUtf8().toStdString(); }

// Takes 0 to 15; 11 gives 'b'.
char hexDigit(unsigned value) { return char(value < 10 ? '0' + value : 'a' + value - 10); }
} // namespace

BackupJsonWriter::BackupJsonWriter(QIODevice& out) : out_(out) { buffer_.reserve(kFlushBytes); }

void BackupJsonWriter::begin(const QDateTime& exportDate) {
    buffer_ += "{\n";
    stringMember(1, "exportDate", isoDateUtc(exportDate));
    key(1, "sessions");
    buffer_ += "[\n";
}

void BackupJsonWriter::writeNight(SleepSession& night) {
    // The comma goes before each night but the first, since the writer cannot know whether another
    // will follow. end() adds the line break after the last one.
    if (anyNight_)
        buffer_ += ",\n";
    anyNight_ = true;
    const auto& f = night.fields();
    buffer_ += indent(2) + "{\n";
    rawMember(3, "bdi", jsonNumber(f.bdi));
    rawMember(3, "breathFlowScore", jsonNumber(f.breathFlowScore));
    rawMember(3, "breathingRate", jsonNumber(f.breathingRate));
    // An absent optional is left out, not written as null. The comma stays correct because
    // startDate is always written last.
    if (f.endDate)
        stringMember(3, "endDate", isoDateUtc(*f.endDate));
    stringArrayMember(3, "factorIDs", f.factorIDs);
    stringMember(3, "id", night.idString());
    if (f.notes)
        stringMember(3, "notes", *f.notes);
    stringMember(3, "recordingMode", f.recordingMode);
    stringArrayMember(3, "remedyIDs", f.remedyIDs);
    if (f.restRating)
        rawMember(3, "restRating", std::to_string(*f.restRating));
    segments(3, night);
    rawMember(3, "snoreScore", jsonNumber(f.snoreScore));
    stringMember(3, "startDate", isoDateUtc(f.startDate), true);
    buffer_ += indent(2) + "}";
    flushIfFull();
}

// Expects a complete set, as BackupSettingsValues::from() gives. An empty optional would be
// written as an empty string, 0 or false, which reads back as a real value.
void BackupJsonWriter::end(const BackupSettingsValues& s) {
    if (anyNight_)
        buffer_ += "\n";
    buffer_ += indent(1) + "],\n";
    key(1, "settings");
    buffer_ += "{\n";
    stringMember(2, "appTheme", s.appTheme.value_or(QString()));
    stringMember(2, "colorSkin", s.colorSkin.value_or(QString()));
    rawMember(2, "disclaimerEnabled", s.disclaimerEnabled.value_or(false) ? "true" : "false");
    stringMember(2, "recordingMode", s.recordingMode.value_or(QString()));
    rawMember(2, "screenDimDelay", std::to_string(s.screenDimDelay.value_or(0)));
    rawMember(2, "sensitivityLevel", std::to_string(s.sensitivityLevel.value_or(0)));
    rawMember(2, "storageLimitMB", std::to_string(s.storageLimitMB.value_or(0)));
    rawMember(2, "userHeight", jsonNumber(s.userHeight.value_or(0)));
    rawMember(2, "userWeight", jsonNumber(s.userWeight.value_or(0)), true);
    buffer_ += indent(1) + "},\n";
    rawMember(1, "version", "1", true);
    buffer_ += "}\n";
    flush();
}

void BackupJsonWriter::key(int level, std::string_view name) {
    buffer_ += indent(level);
    string(name);
    buffer_ += ": ";
}

// The escapes QJsonDocument uses: quote, backslash and control characters; other text as UTF-8.
void BackupJsonWriter::string(std::string_view text) {
    buffer_ += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned copy matters here: where char is signed, the bytes of a multi-byte UTF-8
        // character are negative and would be taken for control characters.
        if (u >= 0x20 && c != '"' && c != '\\') {
            buffer_ += c;
            continue;
        }
        buffer_ += '\\';
        switch (u) {
        case '"': buffer_ += '"'; break;
        case '\\': buffer_ += '\\'; break;
        case '\b': buffer_ += 'b'; break;
        case '\f': buffer_ += 'f'; break;
        case '\n': buffer_ += 'n'; break;
        case '\r': buffer_ += 'r'; break;
        case '\t': buffer_ += 't'; break;
        default:
            buffer_ += "u00";
            buffer_ += hexDigit(u >> 4);
            buffer_ += hexDigit(u & 0xf);
        }
    }
    buffer_ += '"';
}

void BackupJsonWriter::stringMember(int level, std::string_view name, const QString& value,
                                    bool last) {
    key(level, name);
    string(utf8(value));
    buffer_ += last ? "\n" : ",\n";
}

void BackupJsonWriter::rawMember(int level, std::string_view name, const std::string& value,
                                 bool last) {
    key(level, name);
    buffer_ += value;
    buffer_ += last ? "\n" : ",\n";
}

void BackupJsonWriter::stringArrayMember(int level, std::string_view name,
                                         const QStringList& values) {
    key(level, name);
    buffer_ += "[\n";
    for (qsizetype i = 0; i < values.size(); ++i) {
        buffer_ += indent(level + 1);
        string(utf8(values[i]));
        buffer_ += i + 1 < values.size() ? ",\n" : "\n";
    }
    // Always ends with a comma, so another member has to follow the array; the same holds for
    // segments().
    buffer_ += indent(level) + "],\n";
}

void BackupJsonWriter::segments(int level, SleepSession& night) {
    key(level, "segments");
    buffer_ += "[\n";
    const auto& list = night.segments();
    const std::string open = indent(level + 1) + "{\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SleepSegment& s = *list[i];
        buffer_ += open;
        stringMember(level + 2, "breathLabel", s.breathLabelRaw());
        rawMember(level + 2, "energydB", jsonNumber(s.energydB()));
        stringMember(level + 2, "snoreLevel", s.snoreLevel());
        rawMember(level + 2, "startTime", jsonNumber(s.startTime()), true);
        buffer_ += indent(level + 1);
        buffer_ += i + 1 < list.size() ? "},\n" : "}\n";
        // Tested per segment as well as per night, so a night with very many segments does not
        // pile up in memory.
        flushIfFull();
    }
    buffer_ += indent(level) + "],\n";
}

void BackupJsonWriter::flushIfFull() {
    if (buffer_.size() >= kFlushBytes)
        flush();
}

void BackupJsonWriter::flush() {
    // A short write counts as a failure. The buffer is cleared either way, so it does not keep
    // growing after an error.
    if (ok_ && !buffer_.empty())
        ok_ = out_.write(buffer_.data(), qint64(buffer_.size())) == qint64(buffer_.size());
    buffer_.clear();
}
