/*
 * Works out the calendar's month grid, its headers and the colour of each day, and keeps the shown
 * month and the current day up to date for QML. The grid and colour functions hold no state, while
 * the class keeps one date and one pending timer. A month change emits currentMonthChanged, which
 * is chained to textsChanged; a language change emits textsChanged directly. The timer re-arms
 * itself after each midnight.
 */
#include "viewmodels/CalendarMonth.h"
#include "models/AppSettings.h"
#include "models/Localization.h"
#include "viewmodels/MonthTitle.h"
#include <algorithm>

std::vector<QDate> monthGrid(const QDate& month) {
    if (!month.isValid())
        return {};
    const QDate first(month.year(), month.month(), 1);
    if (!first.isValid())
        return {};
    // dayOfWeek() is 1 = Monday … 7 = Sunday, so the blanks before a Monday-first week are one less.
    std::vector<QDate> grid(std::size_t(first.dayOfWeek() - 1), QDate());
    // March 2025 begins on a Saturday (6), so 5 blanks and 31 dates make 36 cells; the last week
    // is not padded.
    for (int day = 0; day < first.daysInMonth(); ++day)
        grid.push_back(first.addDays(day));
    return grid;
}

QStringList weekdayHeaders() {
    if (isEnglish())
        return {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    return {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"), QStringLiteral("Чт"),
            QStringLiteral("Пт"), QStringLiteral("Сб"), QStringLiteral("Вс")};
}

HeatColor heatColorForScore(std::optional<float> highestScore) {
    if (!highestScore)
        return {QStringLiteral("clear"), 0};
    const float m = *highestScore;
    // Upper bounds are exclusive: 24.9 is green, 25 is already yellow. A score of 0 is green, not
    // "clear".
    if (m < 25)
        return {QStringLiteral("green"), 0.3};
    if (m < 50)
        return {QStringLiteral("yellow"), 0.4};
    if (m < 100)
        return {QStringLiteral("orange"), 0.5};
    return {QStringLiteral("red"), 0.6};
}

CalendarMonth::CalendarMonth(Scheduler& clock, QObject* parent)
    : QObject(parent), clock_(clock), currentMonth_(clock.now().toLocalTime().date()) {
    connect(this, &CalendarMonth::currentMonthChanged, this, &CalendarMonth::textsChanged);
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, &CalendarMonth::textsChanged);
    watchMidnight();
}

// The pending callback captures this, so it must not outlive the object.
CalendarMonth::~CalendarMonth() { clock_.cancel(midnight_); }

void CalendarMonth::watchMidnight() {
    const QDateTime now = clock_.now().toLocalTime();
    // startOfDay() gives the day's real first moment, even where a clock change skips midnight. At
    // 23:59:30 the wait is 30 + 1 = 31 seconds.
    const QDateTime next = now.date().addDays(1).startOfDay();
    // A second past the turn, so that the new day is today when it fires; at least a second.
    const double wait = std::max(1.0, now.msecsTo(next) / 1000.0 + 1.0);
    midnight_ = clock_.schedule(wait, [this] {
        emit todayChanged();
        watchMidnight();
    });
}

QString CalendarMonth::monthYearString() const {
    if (!currentMonth_.isValid())
        return {};
    return capitalizedWords(monthTitle(currentMonth_.year(), currentMonth_.month()));
}

QDate CalendarMonth::today() const { return clock_.now().toLocalTime().date(); }

void CalendarMonth::changeMonth(int months) {
    // The clamped day is kept: 31 January moves to 28 February, then to 28 March. The grid and
    // title read only year and month.
    const QDate moved = currentMonth_.addMonths(months);
    if (!moved.isValid() || moved == currentMonth_)
        return;
    currentMonth_ = moved;
    emit currentMonthChanged();
}

QVariantList CalendarMonth::daysInMonthVariant() const {
    QVariantList cells;
    for (const QDate& date : daysInMonth())
        cells.append(date.isValid() ? QVariant(date) : QVariant());
    return cells;
}
