#include "models/AppSettings.h"
#include "models/ModelContext.h"
#include "platform/ConsoleLine.h"
#include "services/BackupJsonReader.h"
#include "services/BackupJsonWriter.h"
#include "services/ExportDates.h"
#include "services/ExportService.h"
#include <QSaveFile>
#include <array>
#include <set>

namespace {

// One shared string per raw value: a night of imported segments then holds no copies of them.
template <typename E> const QString& sharedRawValue(E value) {
    static const auto texts = [] {
        std::array<QString, allCases<E>().size()> t;
        for (E e : allCases<E>())
            t[std::size_t(e)] = rawValue(e);
        return t;
    }();
    return texts[std::size_t(value)];
}

SessionPtr makeNight(ImportedNight&& imported) {
    SessionPtr night = SleepSession::create(std::move(imported.fields));
    for (const ImportedSegment& s : imported.segments)
        night->addSegment(std::make_shared<SleepSegment>(s.startTime, sharedRawValue(s.level),
                                                         sharedRawValue(s.label), s.energydB));
    return night;
}
} // namespace

std::optional<QString> ExportService::exportFullBackup(std::vector<SessionPtr> sessions,
                                                       const AppSettings& settings) const {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path =
        outputPath(QStringLiteral("dormivox_backup_%1.json").arg(mediumDateForFileName(now)));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
        return std::nullopt;
    }
    BackupJsonWriter writer(file);
    writer.begin(now);
    for (auto& night : sessions) {
        writer.writeNight(*night);
        night.reset();
    }
    writer.end(BackupSettingsValues::from(settings));
    if (!writer.ok() || !file.commit()) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ExportService::exportFullBackup() const {
    if (!context_)
        return std::nullopt;
    auto sessions = context_->fetchSessions(SortOrder::startDateDescending);
    if (!sessions) {
        writeConsoleLine(QStringLiteral("Error exporting backup: ") + context_->lastError());
        return std::nullopt;
    }
    return exportFullBackup(std::move(*sessions), settings_);
}

bool ExportService::importFullBackup(const QString& path, ModelContext& context,
                                     AppSettings& settings) const {
    const BackupScan scan = BackupJsonReader::scanFile(path);
    if (!scan.parsed || !scan.topLevelObject)
        return false;
    // One batch: each night is saved into the open transaction as soon as it is read and then let
    // go, so memory holds one night; nothing reaches the file unless every night did.
    if (!context.beginBatch()) {
        writeConsoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
        return false;
    }
    std::set<QUuid> seen;
    SessionPtr current;
    bool stored = true;
    const bool read = BackupJsonReader::readNightsFromFile(path, scan, [&](ImportedNight&& n) {
        const QUuid id = n.fields.id;
        // Two nights with one id would share (and delete) one audio folder.
        if (!seen.insert(id).second || context.containsSession(id).value_or(true))
            return true;
        current = makeNight(std::move(n));
        context.insert(current);
        stored = context.save();
        if (stored)
            current.reset();
        return stored;
    });
    if (!read || !stored) {
        context.rollbackBatch();
        if (current)
            context.remove(current);
        if (!stored)
            writeConsoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
        return false;
    }
    if (!context.commitBatch()) {
        writeConsoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
        return false;
    }
    scan.settings.applyTo(settings);
    return true;
}

bool ExportService::importFullBackup(const QString& path) const {
    return context_ && importFullBackup(path, *context_, settings_);
}
