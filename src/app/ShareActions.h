#pragma once
// What the phone's share sheet becomes on the desktop: save a copy of a file where the user
// chooses, open the folder that holds it, put a text on the clipboard. One object for the app;
// the screens reach it through qml/components/ShareMenu.qml.
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

class ShareActions : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShareActions)
    QML_ELEMENT
    QML_SINGLETON
    /// A copy is being written.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
public:
    explicit ShareActions(QObject* parent = nullptr);

    /// Starts copying the file at `sourcePath` to `destination` (a file URL or a path) on a
    /// worker thread; copyFinished() reports the end. Returns the error text when the copy is
    /// refused at once (no such file, a folder or device at the destination, a copy already
    /// running), else an empty text.
    Q_INVOKABLE QString saveCopy(const QString& sourcePath, const QUrl& destination);
    /// Opens the desktop's file manager on the folder (or the folder holding the file).
    Q_INVOKABLE bool openFolder(const QString& path);
    Q_INVOKABLE void copyText(const QString& text);
    /// Where the save dialog starts: the documents folder (the home folder when there is none)…
    Q_INVOKABLE static QUrl copyFolder();
    /// … and the file's own name in it.
    Q_INVOKABLE static QUrl suggestedCopyLocation(const QString& sourcePath);
    /// The folder openFolder() opens for `path`.
    Q_INVOKABLE static QString folderOf(const QString& path);

    bool busy() const { return busy_; }

signals:
    void busyChanged();
    /// `destination` as given to saveCopy(); `error` is empty when the copy is in place.
    void copyFinished(const QUrl& destination, const QString& destinationPath, const QString& error);

private:
    void finishCopy(const QUrl& destination, const QString& error);

    bool busy_ = false;
};
