/*
 * Checks the month grid, its titles and weekday headers, the calendar model that moves between
 * months and keeps track of today, and the colour steps for a score. The grid, text and colour
 * functions are called directly and compared with fixed values. The model takes its time from a
 * ManualScheduler, so a test can choose the date and cross midnight without waiting. Expected
 * texts depend on the app language, which LanguageScope sets before they are read.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "viewmodels/CalendarMonth.h"
#include "viewmodels/MonthTitle.h"
#include <QSignalSpy>
#include <optional>

namespace {
// The month may be given as any of its days; blanks counts the invalid dates placed before the
// 1st.
struct GridCase {
    QDate month;
    int blanks;
    int days;
};

TEST(CalendarMonthGrid, MondayFirstBlanksThenEveryDay) {
    const GridCase cases[] = {
        {QDate(2021, 2, 14), 0, 28}, // non-leap February starting on Monday: exactly four rows
        {QDate(2025, 6, 30), 6, 30}, // starts on Sunday
        {QDate(2025, 3, 1), 5, 31},  // starts on Saturday
        {QDate(2024, 2, 29), 3, 29}, // leap February starting on Thursday
    };
    for (const auto& c : cases) {
        const auto grid = monthGrid(c.month);
        ASSERT_EQ(int(grid.size()), c.blanks + c.days) << c.month.toString().toStdString();
        for (int i = 0; i < c.blanks; ++i)
            EXPECT_FALSE(grid[std::size_t(i)].isValid());
        const QDate first(c.month.year(), c.month.month(), 1);
        for (int d = 0; d < c.days; ++d)
            EXPECT_EQ(grid[std::size_t(c.blanks + d)], first.addDays(d));
        // Qt numbers Monday as 1, so the number of blanks plus one is the weekday of the 1st: 6
        // blanks put it on Sunday, day 7.
        EXPECT_EQ(grid[std::size_t(c.blanks)].dayOfWeek(), c.blanks + 1);
    }
    // The grid is not padded at its end. This month fills four rows exactly, whereas June 2025
    // gives 6 + 30 = 36 cells. An invalid month gives an empty grid.
    EXPECT_EQ(monthGrid(QDate(2021, 2, 1)).size() % 7, 0u);
    EXPECT_TRUE(monthGrid(QDate()).empty());
}

TEST(CalendarMonthGrid, WeekdayHeadersFollowTheLanguage) {
    {
        LanguageScope english("en");
        EXPECT_EQ(weekdayHeaders(), QStringList({"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"}));
    }
    // German stands for a language without its own headers here and gets the Russian ones.
    LanguageScope other("de");
    EXPECT_EQ(weekdayHeaders(), QStringList({"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}));
}

TEST(CalendarMonthTitle, RussianStandAloneMonthEvenInEnglish) {
    LanguageScope english("en");
    EXPECT_EQ(monthTitle(2025, 3), "март 2025");
    EXPECT_EQ(monthTitle(2024, 5), "май 2024");
    // The last minute of the year must still belong to December.
    EXPECT_EQ(monthTitle(at(2025, 12, 31, 23, 59)), "декабрь 2025");
    EXPECT_EQ(capitalizedWords("март 2025"), "Март 2025");
    // Each word gets a capital first letter and the rest is lowered, so existing capitals inside a
    // word are lost.
    EXPECT_EQ(capitalizedWords("eIN zwei"), "Ein Zwei");
}

TEST(CalendarMonth, StartsAtTodayAndMovesByMonthsClampingTheDay) {
    LanguageScope english("en");
    ManualScheduler clock(at(2025, 1, 31, 10));
    CalendarMonth calendar(clock);
    QSignalSpy changed(&calendar, &CalendarMonth::currentMonthChanged);
    EXPECT_EQ(calendar.currentMonth(), QDate(2025, 1, 31));
    EXPECT_EQ(calendar.monthYearString(), "Январь 2025");
    calendar.changeMonth(1);
    EXPECT_EQ(calendar.currentMonth(), QDate(2025, 2, 28));
    EXPECT_EQ(calendar.monthYearString(), "Февраль 2025");
    // Moves start from the clamped day, not the original one: January 31 became February 28, and
    // two months back gives December 28, not 31.
    calendar.changeMonth(-2);
    EXPECT_EQ(calendar.currentMonth(), QDate(2024, 12, 28));
    EXPECT_EQ(calendar.monthYearString(), "Декабрь 2024");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(calendar.today(), QDate(2025, 1, 31));
    EXPECT_EQ(calendar.daysInMonth().size(), 31u + 6u); // December 2024 starts on Sunday
}

// The history's tab stays alive, so its headers follow a language switch made elsewhere.
TEST(CalendarMonth, WeekdayHeadersFollowTheLanguage) {
    // Starting in Russian makes the later switch to English a real change.
    LanguageScope russian("ru");
    ManualScheduler clock(at(2025, 1, 31, 10));
    CalendarMonth calendar(clock);
    QSignalSpy texts(&calendar, &CalendarMonth::textsChanged);
    AppSettings::shared().setAppLanguage(QStringLiteral("en"));
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(calendar.property("daysOfWeek").toStringList().first(), "Mo");
    calendar.changeMonth(1);
    // Moving to another month also announces new texts, since the month title changes with it.
    EXPECT_EQ(texts.count(), 2);
}

// The day as the cell holds it, whatever the time zone: a QDate has no midnight to shift.
TEST(CalendarMonth, DayNamesAreTheCellsOwnDay) {
    EXPECT_EQ(CalendarMonth::dayName(QDate(2025, 3, 1), true), "Saturday, March 1, 2025");
    // Within a full date the month takes the genitive, марта, unlike the stand-alone март of the
    // title.
    EXPECT_EQ(CalendarMonth::dayName(QDate(2025, 3, 12), false), QString::fromUtf8("среда, 12 марта 2025 г."));
    EXPECT_EQ(CalendarMonth::dayName(QDate(), true), "");
}

// A history left open overnight marks the new day as today in the morning.
TEST(CalendarMonth, TodayTurnsAtLocalMidnight) {
    ManualScheduler clock(QDateTime(QDate(2025, 3, 12), QTime(23, 59, 30)));
    // The optional lets the test destroy the calendar while the clock is still alive, to see that
    // its midnight timer is withdrawn.
    std::optional<CalendarMonth> calendar(std::in_place, clock);
    QSignalSpy turned(&*calendar, &CalendarMonth::todayChanged);
    // From 23:59:30, 29 s lead to 23:59:59 and 2 more to 00:00:01, so the signal is pinned to the
    // midnight between them. The further 24 hours show that the timer is set again after it fires.
    clock.advance(29);
    EXPECT_EQ(turned.count(), 0);
    EXPECT_EQ(calendar->today(), QDate(2025, 3, 12));
    clock.advance(2);
    EXPECT_EQ(turned.count(), 1);
    EXPECT_EQ(calendar->today(), QDate(2025, 3, 13));
    clock.advance(24 * 3600);
    EXPECT_EQ(turned.count(), 2);
    EXPECT_EQ(calendar->today(), QDate(2025, 3, 14));
    EXPECT_EQ(calendar->currentMonth(), QDate(2025, 3, 12)); // the month shown stays
    calendar.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
}

// Each bound belongs to the upper step: 24.9 is green and 25 is yellow. No score is clear, which
// differs from a score of 0, and red has no upper limit.
TEST(CalendarHeatColor, HighestScoreStepsAtTheirLowerBounds) {
    const std::pair<std::optional<float>, HeatColor> cases[] = {
        {std::nullopt, {"clear", 0}}, {0.f, {"green", 0.3}},    {24.9f, {"green", 0.3}},
        {25.f, {"yellow", 0.4}},      {49.9f, {"yellow", 0.4}}, {50.f, {"orange", 0.5}},
        {99.9f, {"orange", 0.5}},     {100.f, {"red", 0.6}},    {800.f, {"red", 0.6}},
    };
    for (const auto& [score, color] : cases)
        EXPECT_EQ(heatColorForScore(score), color) << score.value_or(-1);
}
} // namespace
