#pragma once
// The application log as tests read it.
#include "models/AppLogger.h"
#include <QFile>
#include <QStringList>

/// The log's lines without their first skippedFields "] "-separated fields (time, level, source).
inline QStringList loggedLines(AppLogger& logger, int skippedFields) {
    logger.flush();
    QFile file(logger.logFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        lines << line.section("] ", skippedFields);
    return lines;
}
