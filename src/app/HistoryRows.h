#pragma once
// The rows the history screen draws, as a real list model so that a list of thousands of nights
// is reset, not rebuilt as script values, when the search or the order changes. Texts are made
// only for the rows the view asks for.
#include "viewmodels/HistoryViewModel.h"
#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QQmlEngine>

class HistoryRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_DISABLE_COPY_MOVE(HistoryRows)
    /// The history controller whose nights are shown.
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged FINAL)
    /// Invalid: the searched list in month sections. Valid: every night of that day, search ignored.
    Q_PROPERTY(QDate day READ day WRITE setDay NOTIFY dayChanged FINAL)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        SectionRole,      ///< month title, capitalised
        DayTextRole,      ///< weekday, day, abbreviated month
        DurationTextRole, ///< the night's formattedDuration in the current language
        RatingRole,       ///< rest rating, -1 when the night is unrated
        ScoreTextRole,
        ScoreColorRole, ///< colour name of the Snore Score
        BreathTextRole, ///< "BF 95%"
        BreathGoodRole, ///< BreathFlow score of at least 90
    };
    Q_ENUM(Role)

    explicit HistoryRows(QObject* parent = nullptr);

    QObject* viewModel() const { return viewModel_; }
    void setViewModel(QObject* viewModel);
    QDate day() const { return day_; }
    void setDay(const QDate& day);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Id of the night in a row ("" out of range).
    Q_INVOKABLE QString sessionIdAt(int row) const;
    /// Searches and orders the controller's nights again, without fetching: after every change of
    /// its list, and after edits made to the listed nights in memory (rating, notes, scores).
    /// When every row keeps its night and place only their texts are re-read, so the view keeps
    /// its position; otherwise the rows are reset.
    Q_INVOKABLE void refresh();

signals:
    void viewModelChanged();
    void dayChanged();
    void countChanged();

private:
    struct Row {
        SessionPtr session;
        QString section;
        bool operator==(const Row&) const = default;
    };
    void rebuild();
    void reset(std::vector<Row> rows);
    /// Removes the rows that `rows` lacks when nothing else differs; false otherwise.
    bool removeRowsMissingFrom(const std::vector<Row>& rows);
    std::vector<Row> currentRows() const;

    QPointer<HistoryViewModel> viewModel_;
    QDate day_;
    std::vector<Row> rows_;
};
