/*
 * Every function builds its text or figure from its arguments alone and keeps no state;
 * localized() is asked at each call, so a caller has to call again after a language change.
 */
#include "viewmodels/SettingsFormat.h"
#include "models/Localization.h"
#include "services/DecimalFormat.h"
#include <algorithm>
#include <cmath>

namespace SettingsFormat {

QString storageUsed(double mb) {
    return mb >= 1024 ? fixedDecimal(mb / 1024, 2) + QStringLiteral(" GB") : fixedDecimal(mb, 1) + QStringLiteral(" MB");
}

QString storageLimitLabel(int mb) {
    if (mb == 0)
        return localized("Unlimited", "Неограничено");
    // Integer division drops the remainder: 1536 gives "1 ГБ".
    if (mb > 1023)
        return QString::number(mb / 1024) + QString::fromUtf8(" ГБ");
    return QString::number(mb) + QString::fromUtf8(" МБ");
}

double storageFraction(double usedMB, int limitMB) {
    // Besides meaning no bar, this keeps the division below away from zero.
    if (limitMB < 1)
        return 0;
    // Use beyond the limit counts as a full bar, and a negative figure as an empty one.
    return std::clamp(std::min(usedMB, double(limitMB)) / limitMB, 0.0, 1.0);
}

bool storageNearLimit(double usedMB, int limitMB) {
    return limitMB >= 1 && usedMB > 0.8 * limitMB;
}

bool storageAlmostFull(double usedMB, int limitMB) {
    // Strict: 924 used of 1024 leaves exactly 100 and gives false. Use beyond the limit leaves a
    // negative rest, so it gives true.
    return limitMB >= 1 && limitMB - usedMB < 100;
}

QString bmi(double value) { return fixedDecimal(value, 1); }

QString dimDelay(int seconds) {
    return localized("Screen dim delay", "Гашение экрана") + QStringLiteral(": ") +
           QString::number(seconds) + QLatin1Char(' ') + localized("sec", "сек");
}

QString duration(double seconds) {
    // The test comes before the cast because converting NaN or infinity to an integer is
    // undefined. Minutes never roll over into hours: 3725 reads "62:05".
    const long long whole = std::isfinite(seconds) && seconds > 0 ? (long long)seconds : 0;
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString fileSize(double mb) { return fixedDecimal(mb, 2) + QStringLiteral(" MB"); }

QString totalSize(double mb) { return fixedDecimal(mb, 1) + QStringLiteral(" MB"); }

QString folderCaption(qint64 fileCount, double mb) {
    return QString::number(fileCount) + QLatin1Char(' ') + localized("files", "файлов") +
           QStringLiteral(" • ") + totalSize(mb);
}

QString folderName(const QString& id) { return id.left(8) + QStringLiteral("..."); }

} // namespace SettingsFormat
