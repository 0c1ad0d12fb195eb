#pragma once
// The diagnostic log of the night machinery: "app_log.txt" in the documents directory, one line per
// entry, "[yyyy-MM-dd HH:mm:ss.SSS] [LEVEL] [File.cpp:LINE] message". Appends run in order on one
// worker thread ("com.dormivox.logger"); the caller never waits for the disk.
#include <QObject>
#include <QString>
#include <QThread>
#include <source_location>

class AppLogger {
public:
    /// The app's logger over documentsDirectory()/app_log.txt; created on first use.
    static AppLogger& shared();
    /// A logger over any file (tests); an empty path drops every line. Trims the file if needed.
    explicit AppLogger(QString logFilePath);
    ~AppLogger();
    AppLogger(const AppLogger&) = delete;
    AppLogger& operator=(const AppLogger&) = delete;

    /// Appends one line; file is the caller's source path, of which only the file name is kept.
    void log(const QString& message, const QString& level, const QString& file, int line);
    void info(const QString& message, std::source_location at = std::source_location::current());
    void warn(const QString& message, std::source_location at = std::source_location::current());
    void error(const QString& message, std::source_location at = std::source_location::current());

    /// The whole log, or "Логи пусты" when it is missing, unreadable or not UTF-8.
    QString readLogs() const;
    void clearLogs();
    /// Waits until every line logged so far is on disk (tests, shutdown).
    void flush();

    const QString& logFilePath() const { return path_; }

    static constexpr qint64 kTrimThresholdBytes = 1'000'000;
    static constexpr qint64 kTrimKeepBytes = 500'000;

private:
    void trimIfNeeded();
    void append(const QByteArray& line);

    QString path_;
    QThread worker_;
    QObject* context_ = nullptr; // lives on worker_, receives the queued appends
};
