#pragma once
// The results screen's export on the desktop: the PDF report (the night's facts are copied on the
// main thread, the PDF is written on a worker and the result is posted back), a copy of an
// exported file where the user chooses, its folder in the file manager, text to the clipboard.
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

class ResultsExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
public:
    explicit ResultsExport(QObject* parent = nullptr);
    bool busy() const { return busy_; }

    /// Where the report of the night under review goes unless the user chooses otherwise: the
    /// documents folder, "dormivox-report-2025-03-12.pdf".
    Q_INVOKABLE QUrl suggestedFile(QObject* viewModel) const;
    /// Starts writing the report of the ResultsViewModel's night to the local file; false when
    /// there is no night or a report is being written already.
    Q_INVOKABLE bool writePdf(QObject* viewModel, const QUrl& file);

    /// Copies a finished export to the chosen place (replacing it); false when that fails.
    Q_INVOKABLE bool saveCopy(const QUrl& source, const QUrl& target);
    /// Opens the folder holding the file in the desktop's file manager.
    Q_INVOKABLE bool openFolder(const QUrl& file);
    Q_INVOKABLE void copyText(const QString& text);

signals:
    void busyChanged();
    void written(const QString& path);
    void failed(const QString& error);

private:
    bool busy_ = false;
};
