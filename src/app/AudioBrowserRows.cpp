/*
 * Turns three counts into one flat list: a row number is resolved to a folder or file number, and
 * the value_ callback makes the value. The counts change only between the begin and end calls, so
 * the view and rowCount() agree.
 */
#include "app/AudioBrowserRows.h"

AudioBrowserRows::AudioBrowserRows(RowValue value, QObject* parent)
    : QAbstractListModel(parent), value_(std::move(value)) {}

void AudioBrowserRows::reset(int folders, int expanded, int files) {
    beginResetModel();
    folders_ = folders;
    expanded_ = expanded;
    files_ = expanded >= 0 ? files : 0;
    endResetModel();
}

void AudioBrowserRows::expand(int expanded, int files) {
    if (expanded == expanded_)
        return;
    // The old files go first, since the new folder's row number holds only with no files above it.
    if (expanded_ >= 0 && files_ > 0) {
        beginRemoveRows({}, expanded_ + 1, expanded_ + files_);
        files_ = 0;
        endRemoveRows();
    }
    expanded_ = expanded;
    if (expanded_ >= 0 && files > 0) {
        beginInsertRows({}, expanded_ + 1, expanded_ + files);
        files_ = files;
        endInsertRows();
    }
}

void AudioBrowserRows::refreshAll() {
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {RowRole});
}

int AudioBrowserRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : folders_ + files_;
}

QVariant AudioBrowserRows::data(const QModelIndex& index, int role) const {
    if (role != RowRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    if (expanded_ < 0 || row <= expanded_)
        return value_(row, -1);
    if (row <= expanded_ + files_)
        return value_(expanded_, row - expanded_ - 1);
    // Folders below the open files shift up: with folder 2 open on 3 files, row 6 is folder 3.
    return value_(row - files_, -1);
}

QHash<int, QByteArray> AudioBrowserRows::roleNames() const { return {{RowRole, "row"}}; }
