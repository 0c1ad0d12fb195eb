#pragma once
// Writes a backup night by night, so that only one night's segments are ever in memory. The
// output is the indented JSON with sorted keys that QJsonDocument::Indented would produce for the
// same object (four spaces per level, one member per line).
#include "services/BackupJson.h"
#include <QDateTime>
#include <string>

class QIODevice;
class SleepSession;

class BackupJsonWriter {
public:
    explicit BackupJsonWriter(QIODevice& out);

    /// Opens the top-level object up to the start of the "sessions" array.
    void begin(const QDateTime& exportDate);
    /// Appends one night with its segments.
    void writeNight(SleepSession& night);
    /// Closes the array, writes the settings and the version, and flushes.
    void end(const BackupSettingsValues& settings);
    /// False once any write failed.
    bool ok() const { return ok_; }

private:
    void key(int level, std::string_view name);
    void string(std::string_view utf8);
    void stringMember(int level, std::string_view name, const QString& value, bool last = false);
    void rawMember(int level, std::string_view name, const std::string& value, bool last = false);
    void stringArrayMember(int level, std::string_view name, const QStringList& values);
    void segments(int level, SleepSession& night);
    void flushIfFull();
    void flush();

    QIODevice& out_;
    std::string buffer_;
    bool anyNight_ = false;
    bool ok_ = true;
};
