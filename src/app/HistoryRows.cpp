/*
 * Turns the nights of a HistoryViewModel into list rows, either by month or for one chosen day.
 * Changing the controller or the day goes through rebuild and resets the model, while the
 * controller's listChanged goes through refresh, which looks for the smallest change to announce.
 * Both take their rows from currentRows, so the two paths agree on content and order. The rows
 * hold the sessions themselves, and data makes each text when a view asks for it.
 */
#include "app/HistoryRows.h"
#include "models/AppSettings.h"
#include "viewmodels/MonthTitle.h"
#include "viewmodels/ReviewFormat.h"
#include <algorithm>

HistoryRows::HistoryRows(QObject* parent) : QAbstractListModel(parent) {
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, [this] {
        // With no rows there is no index 0 to name in the signal.
        if (!rows_.empty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1), {DurationTextRole});
    });
}

void HistoryRows::setViewModel(QObject* viewModel) {
    // An object of another type casts to null and is treated like no controller: the list becomes
    // empty.
    auto* history = qobject_cast<HistoryViewModel*>(viewModel);
    if (history == viewModel_)
        return;
    // Without this the former controller's listChanged would go on refreshing these rows.
    if (viewModel_)
        disconnect(viewModel_, nullptr, this, nullptr);
    viewModel_ = history;
    if (history)
        connect(history, &HistoryViewModel::listChanged, this, &HistoryRows::refresh);
    emit viewModelChanged();
    rebuild();
}

void HistoryRows::setDay(const QDate& day) {
    if (day == day_)
        return;
    day_ = day;
    emit dayChanged();
    rebuild();
}

std::vector<HistoryRows::Row> HistoryRows::currentRows() const {
    std::vector<Row> rows;
    if (!viewModel_)
        return rows;
    if (day_.isValid()) {
        // Rows of a single day get an empty section, as there are no months to tell apart.
        for (const auto& session : viewModel_->sessionsForDate(day_))
            rows.push_back({session, {}});
        return rows;
    }
    for (const auto& section : viewModel_->sessionsByMonth()) {
        const QString title = capitalizedWords(section.title);
        for (const auto& session : section.sessions)
            rows.push_back({session, title});
    }
    return rows;
}

void HistoryRows::rebuild() {
    reset(currentRows());
}

void HistoryRows::reset(std::vector<Row> rows) {
    const int before = int(rows_.size());
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (int(rows_.size()) != before)
        emit countChanged();
}

// A deleted night takes out its own row only: the list keeps the other rows' delegates, which at
// years of nights a reset would all rebuild.
bool HistoryRows::removeRowsMissingFrom(const std::vector<Row>& rows) {
    // A list as long as before or longer cannot be a pure removal.
    if (rows.size() >= rows_.size())
        return false;
    const std::size_t removed = rows_.size() - rows.size();
    // Finds one gap. From A B C D to A D, removed is 2 and first is 1; the rest, D, matches the
    // old row 3, so rows 1 to 2 go. From A B C D to B D, first is 0 and B is compared with C, so
    // two separate gaps give false and the caller resets.
    const auto first = std::mismatch(rows.begin(), rows.end(), rows_.begin()).first - rows.begin();
    if (!std::equal(rows.begin() + first, rows.end(), rows_.begin() + first + std::ptrdiff_t(removed)))
        return false;
    // Qt takes the last row as part of the range, hence the minus one.
    beginRemoveRows({}, int(first), int(first + std::ptrdiff_t(removed)) - 1);
    rows_.erase(rows_.begin() + first, rows_.begin() + first + std::ptrdiff_t(removed));
    endRemoveRows();
    emit countChanged();
    return true;
}

void HistoryRows::refresh() {
    std::vector<Row> rows = currentRows();
    // Rows compare by session pointer and section, so an edit inside a night does not count as a
    // difference here and ends at the dataChanged below.
    if (rows != rows_) {
        if (!removeRowsMissingFrom(rows))
            reset(std::move(rows));
        return;
    }
    if (!rows_.empty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

int HistoryRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HistoryRows::data(const QModelIndex& index, int role) const {
    // Turns away indexes that are invalid, out of range, from another model or with a parent, so
    // the row can be used below unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    const SleepSession& s = *row.session;
    switch (role) {
    case SessionIdRole: return s.idString();
    case SectionRole: return row.section;
    case DayTextRole: return nightRowDate(s.startDate());
    case DurationTextRole: return s.formattedDuration();
    case RatingRole: return s.restRating().value_or(-1);
    case ScoreTextRole: return formatScore(s.snoreScore());
    case ScoreColorRole: return s.snoreScoreColor();
    case BreathTextRole: return breathFlowRowText(s.breathFlowScore());
    case BreathGoodRole: return s.breathFlowScore() >= 90;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryRows::roleNames() const {
    return {{SessionIdRole, "sessionId"},       {SectionRole, "section"},
            {DayTextRole, "dayText"},           {DurationTextRole, "durationText"},
            {RatingRole, "rating"},             {ScoreTextRole, "scoreText"},
            {ScoreColorRole, "scoreColor"},     {BreathTextRole, "breathText"},
            {BreathGoodRole, "breathGood"}};
}

QString HistoryRows::sessionIdAt(int row) const {
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].session->idString() : QString();
}
