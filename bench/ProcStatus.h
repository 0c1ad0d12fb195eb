#pragma once
// A figure of this process's /proc/self/status, for the benchmarks' memory lines.
#include <QByteArray>
#include <QFile>

/// The value of a "Name:   1234 kB" line (VmRSS, VmHWM, …) in KiB, or -1 where it cannot be read.
inline long procStatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}
