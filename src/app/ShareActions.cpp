/*
 * Saves file copies in the background, opens folders and fills the clipboard for the screens.
 * saveCopy() checks the request at once, copies on a pool thread and queues the outcome back to
 * the main thread, where finishCopy() reports it. The busy_ flag allows one copy at a time and is
 * touched only on the calling side, never by the worker.
 */
#include "app/ShareActions.h"
#include "models/Localization.h"
#include "platform/FileCopy.h"
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace {
QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

QString errorText(const FileCopyResult& result) {
    const QString reason = [&] {
        switch (result.error) {
        case FileCopyError::sourceMissing:
            return localized("the file no longer exists", "файл больше не существует");
        case FileCopyError::destinationNotAFile:
            return localized("the chosen name is not a regular file",
                             "выбранное имя не является обычным файлом");
        case FileCopyError::sameFile:
            return localized("the copy would replace the file itself",
                             "копия заменила бы сам файл");
        default:
            // Other errors show the detail text from the copy itself, which is not translated
            // here.
            return result.detail;
        }
    }();
    return localized("Could not save the copy: ", "Не удалось сохранить копию: ") + reason;
}
} // namespace

ShareActions::ShareActions(QObject* parent) : QObject(parent) {}

QString ShareActions::saveCopy(const QString& sourcePath, const QUrl& destination) {
    if (busy_)
        return localized("A copy is still being saved.", "Копия ещё сохраняется.");
    const QString to = localPath(destination);
    // Catches refusals early so they can be returned directly; busy_ stays false and
    // copyFinished() is not emitted.
    if (const FileCopyResult check = checkFileCopy(sourcePath, to); !check.ok())
        return errorText(check);
    busy_ = true;
    emit busyChanged();
    // The object may be destroyed during the copy. The worker only carries this pointer along; it
    // is tested and used on the main thread.
    QPointer<ShareActions> self(this);
    QThreadPool::globalInstance()->start([self, sourcePath, to, destination] {
        const FileCopyResult result = copyFile(sourcePath, to);
        // The texts follow the language setting, which lives on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, destination, result] {
                if (self)
                    self->finishCopy(destination, result.ok() ? QString() : errorText(result));
            },
            Qt::QueuedConnection);
    });
    return {};
}

void ShareActions::finishCopy(const QUrl& destination, const QString& error) {
    // Cleared before the signals, so a slot that handles copyFinished() can start the next copy.
    busy_ = false;
    emit busyChanged();
    emit copyFinished(destination, localPath(destination), error);
}

QString ShareActions::folderOf(const QString& path) {
    const QFileInfo info(path);
    // A path that does not exist is treated as a file and gives its parent folder.
    return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

bool ShareActions::openFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folderOf(path)));
}

void ShareActions::copyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

QUrl ShareActions::copyFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that was never created, hence the check on disk.
    return QUrl::fromLocalFile(QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

// Joins only the file name to the start folder: /data/night.wav becomes night.wav there.
QUrl ShareActions::suggestedCopyLocation(const QString& sourcePath) {
    return QUrl::fromLocalFile(
        QDir(copyFolder().toLocalFile()).filePath(QFileInfo(sourcePath).fileName()));
}
