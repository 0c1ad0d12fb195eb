#pragma once
// Turns stored nights into files for other apps: the segments of one night as CSV, one row per
// night as CSV, a plain-text report of one night, and a JSON backup of all nights and the main
// settings that can be imported again. Stateless: every operation reads its arguments, the
// settings and the clock. Files go to the temporary directory, replacing a file of the same name.
#include "models/SleepRecords.h"
#include "services/BackupJson.h"
#include <QString>
#include <optional>
#include <vector>

class AppSettings;
class ImportTarget;
class ModelContext;

/// What one import did, for callers that tell the user.
struct ImportReport {
    bool ok = false;           ///< nights and settings were taken (importFullBackup's result)
    QString error;             ///< why not, when not ok
    int imported = 0;          ///< nights this import inserted
    int alreadyStored = 0;     ///< nights skipped: the id is stored already or came earlier in the file
    int badId = 0;             ///< nights skipped: no id, or not a UUID
    int badStart = 0;          ///< nights skipped: no start date, or not in the backup's form
    int endDatesDropped = 0;   ///< nights kept without their end: it did not parse or was before the start
    QStringList settingsNotApplied; ///< keys whose value was of another type or outside its domain
    BackupSettingsValues settings;  ///< the settings the file holds (applied when ok)
};

class ExportService {
public:
    /// `outputDirectory` empty means the app's temporary directory.
    explicit ExportService(AppSettings& settings, ModelContext* context = nullptr,
                           QString outputDirectory = {});

    /// The app's instance over the shared settings; the app attaches its store at start-up.
    static ExportService& shared();
    void setModelContext(ModelContext* context) { context_ = context; }

    /// "session_<start, ISO 8601 UTC>.csv": one line per segment in time order. None (with the
    /// console line) for a night whose stored segments are damaged.
    std::optional<QString> exportSessionToCSV(SleepSession& session) const;
    /// "all_sessions.csv": one line per given night, newest first.
    std::optional<QString> exportAllSessionsToCSV(const std::vector<SessionPtr>& sessions) const;
    /// The Russian text report of one night.
    QString generateSessionReport(SleepSession& session) const;

    /// "dormivox_backup_<date>.json" with the given nights in order and the backup settings.
    /// The list is taken by value and each night is let go once written, so a caller that
    /// moves its list in never holds more than one night's segments. A night whose stored
    /// segments are damaged is left out, with a console line naming it.
    std::optional<QString> exportFullBackup(std::vector<SessionPtr> sessions,
                                            const AppSettings& settings) const;
    /// The same with the settings taken beforehand, for a worker thread (reads nothing shared).
    std::optional<QString> exportFullBackup(std::vector<SessionPtr> sessions,
                                            const BackupSettingsValues& settings) const;
    /// Every stored night of the attached store, newest first, with the service's settings.
    std::optional<QString> exportFullBackup() const;

    /// Reads a backup: true when the file is JSON whose top level is an object. Inserts the
    /// accepted nights (skipping ids already stored) and applies the settings found, all or
    /// nothing: the nights are saved one by one inside one store batch, committed at the end.
    /// A file that does not parse to its end, or a store that fails to save, changes nothing
    /// (no night, no setting) and gives false.
    bool importFullBackup(const QString& path, ModelContext& context, AppSettings& settings) const;
    bool importFullBackup(const QString& path) const;
    /// The same, telling what was imported, skipped and not applied. A JSON object with none of
    /// a backup's members (another program's file) is refused like a file that is not JSON.
    ImportReport importBackup(const QString& path, ModelContext& context, AppSettings& settings) const;
    /// The nights alone, into any target; the caller applies `settings` of an ok report. Safe on
    /// a worker thread when the target carries its calls to the store's thread.
    static ImportReport importNights(const QString& path, ImportTarget& target);

private:
    QString outputPath(const QString& fileName) const;

    AppSettings& settings_;
    ModelContext* context_;
    QString outputDirectory_;
};
