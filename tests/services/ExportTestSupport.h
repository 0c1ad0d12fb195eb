/*
 * Gives an export test its input records, its output paths and a settings object, and reads files
 * back for comparison. ExportTestBase keeps paths and settings inside one temporary directory,
 * which lives as long as the fixture. Its zone member changes state of the whole process, in the C
 * library and in ICU, and puts it back on destruction. The free functions hold no state, so they
 * also work without the fixture.
 */
#pragma once
// Shared pieces of the export tests: fixtures on disk, a scratch directory with its own settings,
// and the device time zone pinned to UTC so that local dates in the files are fixed.
#include "models/AppSettings.h"
#include "models/SleepRecords.h"
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unicode/timezone.h>
#include <cstdlib>
#include <ctime>
#include <memory>

inline QByteArray exportFixture(const char* name) {
    QFile file(QStringLiteral(DORMIVOX_TEST_DATA_DIR "/export/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A file that cannot be opened gives an empty array, just like an empty file, so a caller cannot
// tell the two apart.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QDateTime utc(const char* iso) { return QDateTime::fromString(QLatin1String(iso), Qt::ISODate); }

class UtcTimeZone {
public:
    UtcTimeZone() : hadZone_(qEnvironmentVariableIsSet("TZ")), zone_(qgetenv("TZ")) {
        qputenv("TZ", "UTC");
        // The C library rereads TZ only here, and ICU keeps a separate default, so both have to be
        // switched.
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }
    ~UtcTimeZone() {
        if (hadZone_)
            qputenv("TZ", zone_);
        else
            qunsetenv("TZ");
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
    }

private:
    // Kept beside the value because an unset TZ and an empty one both read as an empty array, yet
    // must be restored differently.
    bool hadZone_;
    QByteArray zone_;
};

class ExportTestBase : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    // Needs dir_ declared above it: members are built in declaration order and the settings path
    // comes from dir_.
    AppSettings settings_{std::make_unique<QSettings>(dir_.filePath(QStringLiteral("settings.ini")),
                                                      QSettings::IniFormat)};
    UtcTimeZone zone_;
};

inline SessionPtr makeNight(const char* start, const char* end) {
    SleepSessionFields f;
    f.startDate = utc(start);
    if (end)
        f.endDate = utc(end);
    return SleepSession::create(f);
}

inline void addSegments(const SessionPtr& night, int count, SnoreLevel level) {
    for (int i = 0; i < count; ++i)
        night->addSegment(std::make_shared<SleepSegment>(i * 5.0, level, BreathLabel::normal, 40.f));
}
