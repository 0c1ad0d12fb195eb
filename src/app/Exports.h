#pragma once
// The export service as the screens call it: a night's CSV and text report, one CSV of every
// night, the JSON backup and its import, all on the app's store and settings. Files go to the
// temporary directory; the screens hand them to ShareMenu. The backup and the CSV of every night
// that the screens ask for are written on a worker from a reading connection of its own, and the
// import reads its file on one.
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

class Exports : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Exports)
    QML_ELEMENT
    QML_SINGLETON
    /// An import is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
public:
    explicit Exports(QObject* parent = nullptr);

    /// The night's segments as CSV: the file's path, empty for an unknown night or a failure.
    Q_INVOKABLE QString sessionCSV(const QString& sessionId);
    /// The night's text report; empty for an unknown night.
    Q_INVOKABLE QString sessionReport(const QString& sessionId);
    /// One row per stored night, newest first: the file's path, empty on failure.
    Q_INVOKABLE QString allNightsCSV();
    /// Starts writing that CSV off the main thread, as makeBackup does; allNightsCSVMade brings
    /// the path, empty on failure. False while one is being written.
    Q_INVOKABLE bool makeAllNightsCSV();
    /// Every night and the main settings as JSON: the file's path, empty on failure.
    Q_INVOKABLE QString backup();
    /// Starts writing the backup off the main thread (a store in memory is read where it lives);
    /// backupMade brings the path, empty on failure. False while one is being written.
    Q_INVOKABLE bool makeBackup();
    /// Starts restoring a backup (a file URL or a path); false while another import runs.
    /// importFinished brings {ok, title, message}: the texts of the alert to show, in the
    /// language of that moment.
    Q_INVOKABLE bool importBackup(const QUrl& file);
    bool busy() const { return busy_; }
    /// Stops a running import from reaching the store again and waits for its worker; called
    /// before the store is closed. The nights it stored so far stay (each whole); importing the
    /// file again adds the rest, as stored nights are skipped.
    static void abandonRunningImport();

signals:
    void busyChanged();
    void importFinished(const QVariantMap& result);
    void backupMade(const QString& path);
    void allNightsCSVMade(const QString& path);

private:
    void finishImport(bool ok);
    bool busy_ = false;
    bool makingBackup_ = false;
    bool makingAllNightsCSV_ = false;
};
