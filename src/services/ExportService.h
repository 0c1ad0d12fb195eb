#pragma once
// Turns stored nights into files for other apps: the segments of one night as CSV, one row per
// night as CSV, a plain-text report of one night, and a JSON backup of all nights and the main
// settings that can be imported again. Stateless: every operation reads its arguments, the
// settings and the clock. Files go to the temporary directory, replacing a file of the same name.
#include "models/SleepRecords.h"
#include <QString>
#include <optional>
#include <vector>

class AppSettings;
class ModelContext;

class ExportService {
public:
    /// `outputDirectory` empty means the app's temporary directory.
    explicit ExportService(AppSettings& settings, ModelContext* context = nullptr,
                           QString outputDirectory = {});

    /// The app's instance over the shared settings; the app attaches its store at start-up.
    static ExportService& shared();
    void setModelContext(ModelContext* context) { context_ = context; }

    /// "session_<start, ISO 8601 UTC>.csv": one line per segment in time order.
    std::optional<QString> exportSessionToCSV(SleepSession& session) const;
    /// "all_sessions.csv": one line per given night, newest first.
    std::optional<QString> exportAllSessionsToCSV(const std::vector<SessionPtr>& sessions) const;
    /// The Russian text report of one night.
    QString generateSessionReport(SleepSession& session) const;

    /// "dormivox_backup_<date>.json" with the given nights in order and the backup settings.
    /// The list is taken by value and each night is let go once written, so a caller that
    /// moves its list in never holds more than one night's segments.
    std::optional<QString> exportFullBackup(std::vector<SessionPtr> sessions,
                                            const AppSettings& settings) const;
    /// Every stored night of the attached store, newest first, with the service's settings.
    std::optional<QString> exportFullBackup() const;

    /// Reads a backup: true when the file is JSON whose top level is an object. Inserts the
    /// accepted nights (skipping ids already stored) and applies the settings found, all or
    /// nothing: the nights are saved one by one inside one store batch, committed at the end.
    /// A file that does not parse to its end, or a store that fails to save, changes nothing
    /// (no night, no setting) and gives false.
    bool importFullBackup(const QString& path, ModelContext& context, AppSettings& settings) const;
    bool importFullBackup(const QString& path) const;

private:
    QString outputPath(const QString& fileName) const;

    AppSettings& settings_;
    ModelContext* context_;
    QString outputDirectory_;
};
