#pragma once
// The export service as the screens call it: a night's CSV and text report, one CSV of every
// night, the JSON backup and its import, all on the app's store and settings. Files go to the
// temporary directory; the screens hand them to ShareMenu.
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

class Exports : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Exports)
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Exports(QObject* parent = nullptr);

    /// The night's segments as CSV: the file's path, empty for an unknown night or a failure.
    Q_INVOKABLE QString sessionCSV(const QString& sessionId);
    /// The night's text report; empty for an unknown night.
    Q_INVOKABLE QString sessionReport(const QString& sessionId);
    /// One row per stored night, newest first: the file's path, empty on failure.
    Q_INVOKABLE QString allNightsCSV();
    /// Every night and the main settings as JSON: the file's path, empty on failure.
    Q_INVOKABLE QString backup();
    /// Restores a backup (a file URL or a path). Returns {ok, title, message}: the texts of the
    /// alert to show, in the current language.
    Q_INVOKABLE QVariantMap importBackup(const QUrl& file);
};
