#include "app/HistoryRows.h"
#include "viewmodels/ReviewTestSupport_ResultsHistoryTrends.h"
#include <QSignalSpy>

namespace {

class HistoryRowsTest : public StoreTest {
protected:
    HistoryRowsTest() : clock(at(2025, 3, 20, 9)), vm(clock, {}) {
        vm.setModelContext(&context());
        first = addNight({at(2025, 3, 10), 30, {}, "quiet"});
        second = addNight({at(2025, 3, 12), 60, 2, "cold room"});
        vm.fetchSessions();
        rows.setViewModel(&vm);
    }
    QVariant shown(int row, HistoryRows::Role role) const {
        return rows.data(rows.index(row), role);
    }
    void edit(const QString& field, const QVariant& value) {
        if (field == "rating")
            first->setRestRating(value.toInt());
        else if (field == "score")
            first->setSnoreScore(value.toFloat());
        else
            first->setNotes(value.toString());
    }
    QStringList ids() const {
        QStringList list;
        for (int i = 0; i < rows.rowCount(); ++i)
            list.append(rows.sessionIdAt(i));
        return list;
    }

    ManualScheduler clock;
    HistoryViewModel vm;
    HistoryRows rows;
    SessionPtr first;
    SessionPtr second;
};

// An edit made to a listed night in memory shows at the refresh; the rows are only re-read while
// every night keeps its place (the view keeps its position), and reset when the order or the
// searched set changes.
TEST_F(HistoryRowsTest, RefreshShowsEditsAndResetsOnlyWhenTheRowsMove) {
    struct Case {
        const char* name;
        bool sortByScore;
        QString search;
        QString field; ///< of the first night: "rating", "score" or "notes"
        QVariant value;
        bool resets;
        QStringList order; ///< "first" / "second" after the refresh
    };
    const Case cases[] = {
        {"rating in date order", false, {}, "rating", 5, false, {"second", "first"}},
        {"score in date order", false, {}, "score", 99, false, {"second", "first"}},
        {"score keeping the score order", true, {}, "score", 50, false, {"second", "first"}},
        {"score changing the score order", true, {}, "score", 99, true, {"first", "second"}},
        {"notes found by search", false, "room", "notes", "warm room", true, {"second", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first->setSnoreScore(30);
        first->setRestRating(std::nullopt);
        first->setNotes(QString("quiet"));
        vm.setSortByScore(c.sortByScore);
        vm.setSearchText(c.search);
        rows.refresh();
        QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
        edit(c.field, c.value);
        rows.refresh();
        EXPECT_EQ(resets.count(), c.resets ? 1 : 0);
        EXPECT_EQ(changes.count(), c.resets ? 0 : 1);
        QStringList expected;
        for (const QString& name : c.order)
            expected.append((name == "first" ? first : second)->idString());
        EXPECT_EQ(ids(), expected);
        const int row = int(expected.indexOf(first->idString()));
        EXPECT_EQ(shown(row, HistoryRows::ScoreTextRole).toString(),
                  QString::number(qRound(first->snoreScore())));
        EXPECT_EQ(shown(row, HistoryRows::RatingRole).toInt(), first->restRating().value_or(-1));
    }
}

// Fetching the same nights again (each showing of the tab) keeps the rows in place.
TEST_F(HistoryRowsTest, RefetchOfTheSameNightsKeepsTheRows) {
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&rows, &QAbstractItemModel::dataChanged);
    vm.fetchSessions();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    addNight({at(2025, 3, 14), 10});
    vm.fetchSessions();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows.rowCount(), 3);
}

// Deleting a night takes out its row alone; the other rows and the view model's days stay.
TEST_F(HistoryRowsTest, DeletingANightRemovesOnlyItsRow) {
    const SessionPtr third = addNight({at(2025, 3, 14), 10});
    vm.fetchSessions();
    ASSERT_EQ(ids(), (QStringList{third->idString(), second->idString(), first->idString()}));
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    vm.deleteSessionById(second->idString(), false);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_EQ(ids(), (QStringList{third->idString(), first->idString()}));
    EXPECT_TRUE(vm.sessionsForDate(QDate(2025, 3, 12)).empty());
    ASSERT_EQ(vm.sessionsForDate(QDate(2025, 3, 10)).size(), 1u);
    EXPECT_EQ(context().fetchCount<SleepSession>(), 2);
}

} // namespace
