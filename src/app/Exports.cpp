#include "app/Exports.h"
#include "app/AppContext.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "models/ModelContext.h"
#include "services/ExportService.h"

Exports::Exports(QObject* parent) : QObject(parent) {}

QString Exports::sessionCSV(const QString& sessionId) {
    const SessionPtr night = findStoredSession(sessionId);
    return night ? ExportService::shared().exportSessionToCSV(*night).value_or(QString())
                 : QString();
}

QString Exports::sessionReport(const QString& sessionId) {
    const SessionPtr night = findStoredSession(sessionId);
    return night ? ExportService::shared().generateSessionReport(*night) : QString();
}

QString Exports::allNightsCSV() {
    ModelContext* context = AppContext::current().mainContext;
    const auto nights = context ? context->fetchSessions(SortOrder::startDateDescending)
                                : std::nullopt;
    if (!nights)
        return {};
    return ExportService::shared().exportAllSessionsToCSV(*nights).value_or(QString());
}

QString Exports::backup() {
    ModelContext* context = AppContext::current().mainContext;
    auto nights = context ? context->fetchSessions(SortOrder::startDateDescending) : std::nullopt;
    if (!nights)
        return {};
    return ExportService::shared()
        .exportFullBackup(std::move(*nights), AppSettings::shared())
        .value_or(QString());
}

QVariantMap Exports::importBackup(const QUrl& file) {
    ModelContext* context = AppContext::current().mainContext;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.path();
    const bool ok = context && !path.isEmpty() &&
                    ExportService::shared().importFullBackup(path, *context, AppSettings::shared());
    if (ok)
        return {{"ok", true},
                {"title", localized("Import successful", "Импорт выполнен успешно")},
                {"message", localized("All sessions restored successfully",
                                      "Все сессии успешно восстановлены")}};
    return {{"ok", false},
            {"title", localized("Import error", "Ошибка импорта")},
            {"message", localized("Could not read the file. Check the format.",
                                  "Не удалось прочитать файл. Проверьте формат.")}};
}
