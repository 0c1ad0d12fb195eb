#include "models/AppSettings.h"
#include "models/ModelContext.h"
#include "services/BackupJsonReader.h"
#include "services/BackupJsonWriter.h"
#include "services/ExportDates.h"
#include "services/ExportService.h"
#include <QSaveFile>
#include <array>
#include <cstdio>
#include <set>

namespace {
void consoleLine(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// One shared string per raw value: a night of imported segments then holds no copies of them.
const QString& levelText(SnoreLevel level) {
    static const auto texts = [] {
        std::array<QString, 6> t;
        for (SnoreLevel l : allCases<SnoreLevel>())
            t[std::size_t(l)] = rawValue(l);
        return t;
    }();
    return texts[std::size_t(level)];
}

const QString& labelText(BreathLabel label) {
    static const auto texts = [] {
        std::array<QString, 3> t;
        for (BreathLabel l : allCases<BreathLabel>())
            t[std::size_t(l)] = rawValue(l);
        return t;
    }();
    return texts[std::size_t(label)];
}

SessionPtr makeNight(ImportedNight&& imported) {
    SessionPtr night = SleepSession::create(std::move(imported.fields));
    for (const ImportedSegment& s : imported.segments)
        night->addSegment(std::make_shared<SleepSegment>(s.startTime, levelText(s.level),
                                                         labelText(s.label), s.energydB));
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
        consoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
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
        consoleLine(QStringLiteral("Error exporting backup: ") + file.errorString());
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ExportService::exportFullBackup() const {
    if (!context_)
        return std::nullopt;
    auto sessions = context_->fetchSessions(SortOrder::startDateDescending);
    if (!sessions) {
        consoleLine(QStringLiteral("Error exporting backup: ") + context_->lastError());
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
        consoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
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
            consoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
        return false;
    }
    if (!context.commitBatch()) {
        consoleLine(QStringLiteral("Error importing backup: ") + context.lastError());
        return false;
    }
    scan.settings.applyTo(settings);
    return true;
}

bool ExportService::importFullBackup(const QString& path) const {
    return context_ && importFullBackup(path, *context_, settings_);
}
