/*
 * Formats each entry on the calling thread and queues the bytes to an object living on a worker
 * thread, whose event loop appends them one by one in posting order. Reading, clearing and
 * trimming open the file directly on the calling thread instead, so flush() must come first when
 * lines just logged have to be seen.
 */
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

AppLogger& AppLogger::shared() {
    // A plain pointer, so no destructor runs at exit; lines still queued then need an explicit
    // flush().
    static AppLogger* instance = [] {
        const QString dir = documentsDirectory();
        return new AppLogger(dir.isEmpty() ? QString() : QDir(dir).filePath("app_log.txt"));
    }();
    return *instance;
}

AppLogger::AppLogger(QString logFilePath) : path_(std::move(logFilePath)) {
    worker_.setObjectName(QStringLiteral("com.dormivox.logger"));
    context_ = new QObject;
    context_->moveToThread(&worker_);
    QObject::connect(&worker_, &QThread::finished, context_, &QObject::deleteLater);
    worker_.start(QThread::LowPriority);
    // Nothing can be queued before the constructor returns, so no append of this logger runs
    // during the trim.
    trimIfNeeded();
}

AppLogger::~AppLogger() {
    // The order matters: quit() could end the event loop ahead of queued appends, and a QThread
    // must have finished before it is destroyed.
    flush();
    worker_.quit();
    worker_.wait();
}

void AppLogger::log(const QString& message, const QString& level, const QString& file, int line) {
    const QString timestamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Without a slash lastIndexOf gives −1, so mid(0) keeps the whole string.
    const QString fileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    // A single arg() call fills all places at once, so a "%1" inside the message stays as it is.
    const QString text = QStringLiteral("[%1] [%2] [%3:%4] %5\n")
                             .arg(timestamp, level, fileName, QString::number(line), message);
    QMetaObject::invokeMethod(context_, [this, bytes = text.toUtf8()] { append(bytes); },
                              Qt::QueuedConnection);
}

void AppLogger::info(const QString& message, std::source_location at) {
    log(message, QStringLiteral("INFO"), QString::fromUtf8(at.file_name()), int(at.line()));
}
void AppLogger::warn(const QString& message, std::source_location at) {
    log(message, QStringLiteral("WARN"), QString::fromUtf8(at.file_name()), int(at.line()));
}
void AppLogger::error(const QString& message, std::source_location at) {
    log(message, QStringLiteral("ERROR"), QString::fromUtf8(at.file_name()), int(at.line()));
}

void AppLogger::append(const QByteArray& line) {
    if (path_.isEmpty())
        return;
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        return;
    }
    // Append mode creates a missing file itself, so this runs only after that open failed. The
    // commit puts a file holding just this line in place.
    QSaveFile fresh(path_);
    if (fresh.open(QIODevice::WriteOnly)) {
        fresh.write(line);
        fresh.commit();
    }
}

void AppLogger::flush() {
    // A blocking call from the worker to itself would deadlock.
    if (QThread::currentThread() == &worker_)
        return;
    // The empty call queues behind all earlier appends, so its return means they have run.
    QMetaObject::invokeMethod(context_, [] {}, Qt::BlockingQueuedConnection);
}

QString AppLogger::readLogs() const {
    const QString empty = QStringLiteral("Логи пусты");
    QFile file(path_);
    if (path_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return empty;
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end count as an error instead of being held for
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? empty : text;
}

void AppLogger::clearLogs() {
    if (path_.isEmpty())
        return;
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly))
        file.commit();
}

// Keeps the last kTrimKeepBytes, starting at the first whole line inside them so that the file
// stays valid UTF-8 and never begins with half an entry. When no whole line fits (the last one is
// longer than the kept part), its tail is kept from the first whole character on.
void AppLogger::trimIfNeeded() {
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.exists() || info.size() <= kTrimThresholdBytes)
        return;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    qsizetype start = bytes.size() - kTrimKeepBytes;
    if (start < 1)
        return;
    // The search starts one byte early: if that byte is a newline, start already begins a line.
    // For 1,200,000 bytes start is 700,000, and a newline at 700,040 moves it to 700,041.
    const qsizetype newline = bytes.indexOf('\n', start - 1);
    if (newline >= 0 && newline + 1 < bytes.size()) {
        start = newline + 1;
    } else {
        while (start < bytes.size() && (uchar(bytes[start]) & 0xC0) == 0x80)
            ++start;
    }
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.constData() + start, bytes.size() - start);
}
