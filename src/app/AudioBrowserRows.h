#pragma once
// The audio browser's one list: each night folder and, after the expanded one, its files.
// Opening or closing a folder inserts or removes only its files' rows, so the list keeps the rows
// it has made and a folder of a thousand clips opens within a frame; a row's value is made when
// the list asks for it, for the rows in sight.
#include <QAbstractListModel>
#include <functional>

class AudioBrowserRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    /// The value of a folder's row (file −1) or of one of its files' rows.
    using RowValue = std::function<QVariant(int folder, int file)>;

    explicit AudioBrowserRows(RowValue value, QObject* parent = nullptr);

    /// A new listing: `folders` folders, `expanded` (−1 for none) showing `files` files.
    void reset(int folders, int expanded, int files);
    /// Another folder expanded (−1 for none), of the same listing.
    void expand(int expanded, int files);
    /// Every row's value changed (the texts of another language).
    void refreshAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    RowValue value_;
    int folders_ = 0;
    int expanded_ = -1;
    int files_ = 0;
};
