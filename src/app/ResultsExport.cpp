/*
 * Exports a reviewed night and handles the resulting file. For a report, the night is copied into
 * a shared snapshot on the calling thread, so the worker never touches the live session; the
 * outcome is queued to the main thread, which clears the busy flag and emits one of two result
 * signals. The remaining calls finish before they return.
 */
#include "app/ResultsExport.h"
#include "app/AppContext.h"
#include "services/NightReportPdf.h"
#include "viewmodels/ResultsViewModel.h"
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace {
QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }
} // namespace

ResultsExport::ResultsExport(QObject* parent) : QObject(parent) {}

QUrl ResultsExport::suggestedFile(QObject* object) const {
    auto* viewModel = qobject_cast<ResultsViewModel*>(object);
    const QDateTime start = viewModel && viewModel->session() ? viewModel->session()->startDate() : QDateTime();
    // Without a session the start is invalid and the date part comes out empty.
    const QString name = QStringLiteral("dormivox-report-%1.pdf").arg(start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') + name);
}

bool ResultsExport::writePdf(QObject* object, const QUrl& file) {
    auto* viewModel = qobject_cast<ResultsViewModel*>(object);
    // The flag is set before the worker starts, so a second call is refused until the queued
    // result has cleared it.
    if (busy_ || !viewModel || !viewModel->session())
        return false;
    auto data = std::make_shared<NightReportData>(
        NightReportPdf::snapshot(*viewModel->session(), AppContext::current().mainContext));
    const QString path = localPath(file);
    busy_ = true;
    emit busyChanged();
    QPointer<ResultsExport> self(this);
    QThreadPool::globalInstance()->start([self, data, path] {
        QString error;
        const bool ok = NightReportPdf::write(*data, path, &error);
        QMetaObject::invokeMethod(qApp, [self, ok, path, error] {
            if (!self)
                return;
            // Cleared before the result is announced, so a handler can start another report at
            // once.
            self->busy_ = false;
            emit self->busyChanged();
            ok ? emit self->written(path) : emit self->failed(error);
        }, Qt::QueuedConnection);
    });
    return true;
}

bool ResultsExport::saveCopy(const QUrl& source, const QUrl& target) {
    const QString from = localPath(source), to = localPath(target);
    // Copying a file onto itself must stop here, because the removal below would delete the
    // source.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return true;
    // QFile::copy does not overwrite, so an existing target has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool ResultsExport::openFolder(const QUrl& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(localPath(file)).absolutePath()));
}

void ResultsExport::copyText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
