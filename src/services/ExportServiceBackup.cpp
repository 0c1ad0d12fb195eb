/*
 * Writes the JSON backup, reads it back, and implements the two targets that store imported
 * nights. Export streams the nights one by one into an AtomicFile and commits it after the closing
 * part. Import passes over the file twice: a scan accepts or refuses it and collects the settings,
 * then a second read hands each night to a callback that stores it between beginBatch and
 * commitBatch or rollbackBatch. Settings are applied last, and only for an ok report. One target
 * undoes through the store's batch, the other by deleting the ids it recorded.
 */
#include "models/AppSettings.h"
#include "models/ModelContext.h"
#include "platform/AtomicFile.h"
#include "platform/ConsoleLine.h"
#include "services/BackupJsonReader.h"
#include "services/BackupJsonWriter.h"
#include "services/ExportDates.h"
#include "services/ExportService.h"
#include "services/ImportTarget.h"
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace {

// One shared string per raw value: a night of imported segments then holds no copies of them.
template <typename E> const QString& sharedRawValue(E value) {
    // Each enum type gets its own table, filled once on first use. Values serve as indexes, so
    // they must run from 0 without gaps. The returned reference stays valid because the table is
    // static.
    static const auto texts = [] {
        std::array<QString, allCases<E>().size()> t;
        for (E e : allCases<E>())
            t[std::size_t(e)] = rawValue(e);
        return t;
    }();
    return texts[std::size_t(value)];
}

SessionPtr makeNight(ImportedNight&& imported) {
    // Only the fields are moved from here; the segments are still intact for the loop below, which
    // adds them in file order.
    SessionPtr night = SleepSession::create(std::move(imported.fields));
    for (const ImportedSegment& s : imported.segments)
        night->addSegment(std::make_shared<SleepSegment>(s.startTime, sharedRawValue(s.level),
                                                         sharedRawValue(s.label), s.energydB));
    return night;
}
} // namespace

std::optional<QString> ExportService::exportFullBackup(std::vector<SessionPtr> sessions,
                                                       const AppSettings& settings) const {
    return exportFullBackup(std::move(sessions), BackupSettingsValues::from(settings));
}

std::optional<QString> ExportService::exportFullBackup(std::vector<SessionPtr> sessions,
                                                       const BackupSettingsValues& settings) const {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path =
        outputPath(QStringLiteral("dormivox_backup_%1.json").arg(mediumDateForFileName(now)));
    AtomicFile file(path);
    if (!file.open()) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
        return std::nullopt;
    }
    BackupJsonWriter writer(file);
    writer.begin(now);
    for (auto& night : sessions) {
        // A night whose segments cannot be read still has its scores, notes, rating and factors:
        // they go into the backup with no segments rather than the night being lost with them.
        if (const QString& damage = night->damage(); !damage.isEmpty())
            writeConsoleLine(QStringLiteral("Backup keeps a night without its segments: ") + damage);
        writer.writeNight(*night);
        // Drops this list's reference. The night's memory is freed here only if the caller moved
        // its list in and holds no other pointer to it.
        night.reset();
    }
    writer.end(settings);
    // The writer is checked first, so a backup with a failed write is never committed over an
    // earlier one of the same name.
    if (!writer.ok() || !file.commit()) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ExportService::exportFullBackup() const {
    // Without a store the result is none and no console line; a failed fetch does write one.
    if (!context_)
        return std::nullopt;
    auto sessions = context_->fetchSessions(SortOrder::startDateDescending);
    if (!sessions) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + context_->lastError());
        return std::nullopt;
    }
    return exportFullBackup(std::move(*sessions), settings_);
}

ImportReport ExportService::importBackup(const QString& path, ModelContext& context,
                                         AppSettings& settings) const {
    ContextImportTarget target(context);
    ImportReport report = importNights(path, target);
    if (report.ok)
        report.settingsNotApplied = report.settings.applyTo(settings);
    return report;
}

namespace {
// Starts from a fresh report, so counts gathered before a store failure do not reach the caller.
ImportReport failedImport(const QString& error) {
    ImportReport report;
    report.error = error;
    writeConsoleLine(QStringLiteral("Error importing backup: ") + error);
    return report;
}
} // namespace

ImportReport ExportService::importNights(const QString& path, ImportTarget& target) {
    ImportReport report;
    const BackupScan scan = BackupJsonReader::scanFile(path);
    // A scan that stopped with otherTopLevel set is left to the next check, which has its own
    // error text. Readability is tested only to choose the wording.
    if (!scan.parsed && !scan.otherTopLevel) {
        report.error = QFileInfo(path).isReadable()
                           ? QStringLiteral("truncated or not valid JSON (at byte %1)").arg(scan.errorOffset)
                           : QStringLiteral("cannot read the file");
        return report;
    }
    if (!scan.topLevelObject || !scan.backupMembers) {
        report.error = QStringLiteral("not a Dormivox backup");
        return report;
    }
    // One batch: each night is saved into the open transaction as soon as it is read and then let
    // go, so memory holds one night; nothing reaches the file unless every night did.
    if (!target.beginBatch())
        return failedImport(QStringLiteral("could not store the nights: ") + target.lastError());
    // Ids met so far in this file, whether or not the store knew them.
    std::set<QUuid> seen;
    bool stored = true;
    NightSkips skips;
    const bool read = BackupJsonReader::readNightsFromFile(path, scan, [&](ImportedNight&& n) {
        // The id is copied before the night is moved from. A repeated id counts as known without
        // asking the store: ids A, B, A into an empty store give imported 2 and alreadyStored 1.
        const QUuid id = n.fields.id;
        // Two nights with one id would share (and delete) one audio folder.
        const std::optional<bool> known = seen.insert(id).second ? target.contains(id) : true;
        if (!known) {
            stored = false; // an unanswered lookup must not drop the night as "already stored"
            return false;
        }
        if (*known) {
            ++report.alreadyStored;
            return true;
        }
        stored = target.store(makeNight(std::move(n)));
        if (stored)
            ++report.imported;
        return stored;
    }, &skips);
    // Either the store failed or the second read did not go through as the scan had; stored tells
    // the two apart. The batch is undone first in both cases.
    if (!read || !stored) {
        target.rollbackBatch();
        if (!stored)
            return failedImport(QStringLiteral("could not store the nights: ") + target.lastError());
        // The counts are cleared because the nights they stood for have just been rolled back.
        report = ImportReport{};
        report.error = QStringLiteral("the file changed while it was read");
        return report;
    }
    if (!target.commitBatch())
        return failedImport(QStringLiteral("could not store the nights: ") + target.lastError());
    // Filled in only after the commit, so a failed report carries no settings. They come from the
    // first scan, not from the second read.
    report.badId = skips.badId;
    report.badStart = skips.badStart;
    report.endDatesDropped = skips.endDatesDropped;
    report.settings = scan.settings;
    report.ok = true;
    return report;
}

bool ContextImportTarget::beginBatch() { return context_.beginBatch(); }

std::optional<bool> ContextImportTarget::contains(const QUuid& id) { return context_.containsSession(id); }

bool ContextImportTarget::store(const SessionPtr& night) {
    context_.insert(night);
    if (context_.save())
        return true;
    // Remembered so that rollbackBatch can also take the inserted night out of the context.
    failed_ = night;
    return false;
}

bool ContextImportTarget::commitBatch() { return context_.commitBatch(); }

void ContextImportTarget::rollbackBatch() {
    context_.rollbackBatch();
    if (failed_)
        context_.remove(failed_);
    failed_.reset();
}

QString ContextImportTarget::lastError() { return context_.lastError(); }

bool NightByNightImportTarget::beginBatch() {
    // Opens no transaction. Forgetting earlier ids keeps a rollback from deleting nights of a
    // previous import.
    stored_.clear();
    return true;
}

std::optional<bool> NightByNightImportTarget::contains(const QUuid& id) { return context_.containsSession(id); }

bool NightByNightImportTarget::store(const SessionPtr& night) {
    context_.insert(night);
    if (context_.save()) {
        // Recorded only after a successful save, so an undo names only nights this import stored.
        stored_.push_back(night->id());
        return true;
    }
    context_.remove(night); // an unsaved insert: dropped, so no later save writes it
    return false;
}

bool NightByNightImportTarget::commitBatch() {
    // The nights are saved already; dropping the ids makes a later rollback find nothing to
    // delete.
    stored_.clear();
    return true;
}

void NightByNightImportTarget::rollbackBatch() {
    // The largest int covers the whole list in one pass, and the loop ends when undoSome reports
    // that nothing is left.
    while (!undoSome(std::numeric_limits<int>::max())) {
    }
}

// Works from the most recently stored night backwards. With five ids and a count of 2, calls leave
// three, then one, then none, and only the last returns true. The count must be positive, or the
// list never shrinks.
bool NightByNightImportTarget::undoSome(int count) {
    if (stored_.empty())
        return true;
    const auto nights = context_.fetchSessions();
    if (!nights) {
        // Without the fetched list the ids cannot be matched to nights. True here ends the
        // caller's loop; it does not mean the nights were deleted.
        stored_.clear();
        return true;
    }
    const auto first = stored_.end() - std::min<std::ptrdiff_t>(count, std::ssize(stored_));
    const std::set<QUuid> doomed(first, stored_.end());
    for (const auto& night : *nights)
        if (doomed.contains(night->id()))
            context_.remove(night);
    if (!context_.save()) {
        // The deletions stay pending: the next save that succeeds finishes the undo.
        stored_.clear();
        return true;
    }
    // Ids are dropped only after the deletions are saved; first is still valid because the list
    // has not changed since it was taken.
    stored_.erase(first, stored_.end());
    return stored_.empty();
}

QString NightByNightImportTarget::lastError() { return context_.lastError(); }

bool ExportService::importFullBackup(const QString& path, ModelContext& context,
                                     AppSettings& settings) const {
    return importBackup(path, context, settings).ok;
}

bool ExportService::importFullBackup(const QString& path) const {
    // Without an attached store this is false before the file is opened.
    return context_ && importFullBackup(path, *context_, settings_);
}
