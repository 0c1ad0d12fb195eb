#pragma once
// The log viewer: the application log as a list of lines (so a long log lays out only what is on
// screen), read on a worker; refresh, clear (then the cleared notice until the next refresh) and
// the whole text for sharing.
#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>
#include <memory>

class LogViewer : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogViewer)
    QML_ELEMENT
    /// The text shown, whole (what "Share" hands on).
    Q_PROPERTY(QString logText READ logText NOTIFY logTextChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY logTextChanged FINAL)

public:
    enum Role { LineRole = Qt::UserRole + 1 };
    explicit LogViewer(QObject* parent = nullptr);
    ~LogViewer() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString logText() const;
    bool loading() const { return loading_; }
    int lineCount() const { return int(lines_.size()); }

    /// Reads the log again (on a worker).
    Q_INVOKABLE void refresh();
    /// Empties the log file and shows the cleared notice.
    Q_INVOKABLE void clear();
    /// Writes the shown text to the temporary folder for "save a copy"; the path, empty on failure.
    Q_INVOKABLE QString writeShareFile() const;

signals:
    void logTextChanged();
    void loadingChanged();

private:
    void show(QString text, QStringList lines, bool cleared);

    QString text_;
    QStringList lines_;
    bool cleared_ = false;
    bool loading_ = false;
    std::shared_ptr<int> token_;
};
