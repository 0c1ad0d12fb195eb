/*
 * Resolves the app's directories; a non-empty override wins over the platform's location.
 */
#include "models/AppPaths.h"
#include <QDir>
#include <QStandardPaths>

namespace {
QString& overridePath() {
    static QString path;
    return path;
}
} // namespace

QString documentsDirectory() {
    QString path = overridePath();
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Created on every lookup, so a directory removed meanwhile returns; a failure is not
    // reported.
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

void setDocumentsDirectory(const QString& path) { overridePath() = path; }

QString temporaryDirectory() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }
