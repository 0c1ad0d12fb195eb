/*
 * Holds one text and its lines, replaced together by show, whether they come from the log or are
 * the cleared notice. refresh reads and splits the log on a worker, and token_ decides whether the
 * result is still wanted when it comes back. clear drops the token, so a read begun earlier cannot
 * overwrite the notice.
 */
#include "app/LogViewer.h"
#include "app/OffMainThread.h"
#include "models/AppLogger.h"
#include "models/AppPaths.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include <QDir>
#include <QSaveFile>

namespace {
QString clearedNotice() { return localized("Logs cleared", "Логи очищены"); }

QStringList splitLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into a, b and an empty string, and the last is dropped. An empty log keeps
    // its single empty line.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast(); // the line feed that ends the last entry
    return lines;
}
} // namespace

LogViewer::LogViewer(QObject* parent) : QAbstractListModel(parent) {
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, [this] {
        // Only the notice depends on the language; log lines are shown as they were written.
        if (cleared_)
            show(clearedNotice(), {clearedNotice()}, true);
    });
}

LogViewer::~LogViewer() = default;

int LogViewer::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant LogViewer::data(const QModelIndex& index, int role) const {
    if (role != LineRole || !index.isValid() || index.row() >= lines_.size())
        return {};
    return lines_.at(index.row());
}

QHash<int, QByteArray> LogViewer::roleNames() const { return {{LineRole, "line"}}; }

QString LogViewer::logText() const { return text_; }

void LogViewer::refresh() {
    // Only the pointer's identity matters, not the number. The callback's copy keeps the
    // allocation alive, so a later token cannot get the same address.
    auto token = std::make_shared<int>(0);
    token_ = token;
    loading_ = true;
    emit loadingChanged();
    runOffMainThread(this,
                     [] {
                         QString text = AppLogger::shared().readLogs();
                         // Split on the worker too, and before text is moved into the pair.
                         QStringList lines = splitLines(text);
                         return std::make_pair(std::move(text), std::move(lines));
                     },
                     [token](LogViewer* self, std::pair<QString, QStringList> read) {
                         // A newer refresh or a clear has replaced the token: this result is
                         // dropped and loading_ is left to whoever replaced it.
                         if (self->token_ != token)
                             return;
                         self->loading_ = false;
                         emit self->loadingChanged();
                         self->show(std::move(read.first), std::move(read.second), false);
                     });
}

void LogViewer::clear() {
    token_.reset(); // a read still under way would bring the old text back
    // The outdated read returns without touching loading_, so it has to be lowered here.
    if (loading_) {
        loading_ = false;
        emit loadingChanged();
    }
    AppLogger::shared().clearLogs();
    show(clearedNotice(), {clearedNotice()}, true);
}

void LogViewer::show(QString text, QStringList lines, bool cleared) {
    beginResetModel();
    text_ = std::move(text);
    lines_ = std::move(lines);
    cleared_ = cleared;
    endResetModel();
    // Sent after the reset has ended, as it also announces lineCount.
    emit logTextChanged();
}

QString LogViewer::writeShareFile() const {
    const QString directory = temporaryDirectory();
    if (directory.isEmpty())
        return {};
    const QString path = QDir(directory).filePath(QStringLiteral("app_log.txt"));
    // QSaveFile puts the new content in place only at commit, so a failed write leaves an earlier
    // copy under this name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text_.toUtf8()) < 0 || !file.commit())
        return {};
    return path;
}
