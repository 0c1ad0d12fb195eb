#pragma once
// Streaming reader of a backup file. It never holds the document: events of a SAX parser drive a
// small state machine that keeps the settings and at most one night at a time.
//
// Reading is tolerant below the top level: a member of the wrong type counts as absent, a night
// without a UUID id or a valid start date is dropped, and so on. When a key occurs twice in one
// object the last occurrence decides, as it would in a parsed document.
#include "models/RecordEnums.h"
#include "models/SleepRecords.h"
#include "services/BackupJson.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct ImportedSegment {
    double startTime = 0;
    SnoreLevel level = SnoreLevel::silence;
    BreathLabel label = BreathLabel::normal;
    float energydB = 0;
};

/// A night accepted by the tolerant rules, with the fields it carried.
struct ImportedNight {
    SleepSessionFields fields;
    std::vector<ImportedSegment> segments;
};

/// What a full pass over a backup found.
struct BackupScan {
    bool parsed = false;         ///< the whole input is valid JSON
    std::size_t errorOffset = 0; ///< when not parsed: the byte where reading stopped
    bool topLevelObject = false; ///< and its top level is an object
    bool otherTopLevel = false;  ///< the top level is an array or a single value (reading stops)
    bool backupMembers = false;  ///< the object has a member only a backup has (version,
                                 ///< exportDate, settings, sessions)
    BackupSettingsValues settings;
    int sessionsMembers = 0;     ///< occurrences of "sessions" at the top level
    bool sessionsUsable = false; ///< the last one is an array of objects only
};

/// Nights of the chosen "sessions" array that the tolerant rules dropped or changed.
struct NightSkips {
    int badId = 0;           ///< no id, or not the text of a UUID
    int badStart = 0;        ///< no start date, or not in the backup's date form
    int endDatesDropped = 0; ///< an end that did not parse or was before the start
};

class BackupJsonReader {
public:
    /// Receives each accepted night in array order; returning false stops the reading.
    using NightSink = std::function<bool(ImportedNight&&)>;

    /// Validates the whole input and gathers the settings; builds no night.
    static BackupScan scanFile(const QString& path);
    static BackupScan scanBytes(const QByteArray& bytes);
    /// Reads the input a second time after `scan` accepted it, handing on the nights of the last
    /// "sessions" member. False when the input no longer parses the same or the sink stopped.
    /// `skips`, when given, receives what the tolerant rules dropped.
    static bool readNightsFromFile(const QString& path, const BackupScan& scan,
                                   const NightSink& sink, NightSkips* skips = nullptr);
    static bool readNightsFromBytes(const QByteArray& bytes, const BackupScan& scan,
                                    const NightSink& sink, NightSkips* skips = nullptr);
};
