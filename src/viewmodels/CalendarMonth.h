#pragma once
// The calendar heat map's month: which month is shown, its Monday-first grid, its title and the
// weekday headers. Dates are local calendar days (QDate); a blank cell is an invalid QDate.
#include "models/Localization.h"
#include "platform/Scheduler.h"
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

/// Leading blanks then one date per day of the month holding `month`; weeks start on Monday.
/// Empty for an invalid date.
std::vector<QDate> monthGrid(const QDate& month);
/// The seven weekday headers, Monday first, in the current language.
QStringList weekdayHeaders();

/// Heat-map colour of a day: a colour name (the screens' palette) and its opacity. A day without
/// nights is "clear" at opacity 0.
struct HeatColor {
    QString name;
    double opacity = 0;
    bool operator==(const HeatColor&) const = default;
};
/// The colour for the highest Snore Score of a day; no score means no nights that day.
HeatColor heatColorForScore(std::optional<float> highestScore);

class CalendarMonth : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CalendarMonth)
    Q_PROPERTY(QDate currentMonth READ currentMonth NOTIFY currentMonthChanged FINAL)
    Q_PROPERTY(QString monthYearString READ monthYearString NOTIFY textsChanged FINAL)
    Q_PROPERTY(QVariantList daysInMonth READ daysInMonthVariant NOTIFY currentMonthChanged FINAL)
    Q_PROPERTY(QStringList daysOfWeek READ daysOfWeek NOTIFY textsChanged FINAL)
    Q_PROPERTY(QDate today READ today NOTIFY todayChanged FINAL)

public:
    /// Starts at the month of the scheduler's current moment.
    explicit CalendarMonth(Scheduler& clock, QObject* parent = nullptr);
    ~CalendarMonth() override;

    QDate currentMonth() const { return currentMonth_; }
    QString monthYearString() const;
    std::vector<QDate> daysInMonth() const { return monthGrid(currentMonth_); }
    QStringList daysOfWeek() const { return weekdayHeaders(); }
    QDate today() const;

    /// Moves the shown month; the day of the month is clamped to the new month's length.
    Q_INVOKABLE void changeMonth(int months);
    /// True when both dates are valid and the same calendar day.
    Q_INVOKABLE static bool isSameDay(const QDate& a, const QDate& b) { return a.isValid() && a == b; }
    /// The day of the month of a cell's date. A date reaches QML as a script Date at midnight UTC,
    /// whose getDate() is the day before west of Greenwich; this one is the calendar day's own.
    Q_INVOKABLE static int dayOfMonth(const QDate& date) { return date.isValid() ? date.day() : 0; }
    /// A cell's day in full ("Wednesday, March 12, 2025"), for assistive technology; made from the
    /// calendar day for the same reason as dayOfMonth.
    Q_INVOKABLE static QString dayName(const QDate& date, bool english) { return longDate(date, english); }

signals:
    void currentMonthChanged();
    /// The title or the weekday headers changed: another month, or another language.
    void textsChanged();
    /// The local day turned (the screen may stay open across midnight).
    void todayChanged();

private:
    QVariantList daysInMonthVariant() const;
    void watchMidnight();

    Scheduler& clock_;
    QDate currentMonth_;
    Scheduler::TimerId midnight_ = 0;
};
