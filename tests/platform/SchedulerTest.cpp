/*
 * Checks the manual scheduler, whose time moves only when a test advances it. Due tasks must run
 * in time order, each seeing its own due moment as now, including tasks scheduled while an advance
 * is under way. The clock must also keep the time zone kind it was given.
 */
#include "platform/Scheduler.h"
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {
TEST(ManualScheduler, FiresDueTimersInOrderAtTheirOwnMoment) {
    const QDateTime start(QDate(2025, 3, 12), QTime(23, 30));
    ManualScheduler scheduler(start);
    std::vector<std::pair<QString, qint64>> fired;
    // Builds a task that notes its name and the whole seconds since start. secsTo drops the
    // fraction, so 0.5 is recorded as 0 and 3.5 as 3.
    auto record = [&](QString name) {
        return [&, name] { fired.emplace_back(name, start.secsTo(scheduler.now())); };
    };
    scheduler.schedule(3.5, record("late"));
    const auto tick = scheduler.schedule(1, record("tick"), true);
    scheduler.schedule(0.5, record("early"));
    scheduler.advance(3);
    scheduler.cancel(tick);
    scheduler.advance(10);
    const std::vector<std::pair<QString, qint64>> expected = {
        {"early", 0}, {"tick", 1}, {"tick", 2}, {"tick", 3}, {"late", 3}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(scheduler.now(), start.addSecs(13));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualScheduler, TimersScheduledFromATaskRunInTheSameAdvance) {
    ManualScheduler scheduler;
    int count = 0;
    // The function refers to itself by reference, so it has to stay in scope while its timers can
    // fire.
    std::function<void()> again = [&] {
        if (++count < 5)
            scheduler.schedule(1, again);
    };
    scheduler.schedule(1, again);
    // Runs fall at 1, 2, 3 and 4 seconds; the fifth is due at 5 and waits for the next advance.
    scheduler.advance(4.5);
    EXPECT_EQ(count, 4);
    scheduler.advance(1);
    EXPECT_EQ(count, 5);
}
} // namespace

// The replayed night's clock moves in milliseconds but hands out the kind of time it was set with.
TEST(ManualScheduler, NowKeepsTheKindOfTimeItWasSetWith) {
    const QDateTime local(QDate(2025, 3, 12), QTime(23, 30));
    const std::vector<QDateTime> starts = {local, local.toUTC(), local.toOffsetFromUtc(3 * 3600),
                                           local.toTimeZone(QTimeZone("Europe/Moscow"))};
    for (const QDateTime& start : starts) {
        ManualScheduler scheduler(start);
        scheduler.advance(90.5);
        EXPECT_EQ(scheduler.now(), start.addMSecs(90500)) << start.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(scheduler.nowMs(), start.toMSecsSinceEpoch() + 90500);
        // QDateTime equality compares moments, not zones, so the kind and the offset are checked
        // separately.
        EXPECT_EQ(scheduler.now().timeSpec(), start.timeSpec());
        EXPECT_EQ(scheduler.now().offsetFromUtc(), start.addMSecs(90500).offsetFromUtc());
    }
}
