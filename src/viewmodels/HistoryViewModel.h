#pragma once
// Controller of the history screen: every stored night newest first, searched by notes and
// factor/remedy ids, optionally ordered by Snore Score, grouped into month sections; the nights
// and heat-map colour of a calendar day; deleting a night or only its audio.
#include "models/ModelContext.h"
#include "platform/Scheduler.h"
#include "viewmodels/CalendarMonth.h"
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

/// Removes a night's audio folder (the audio storage's deleteSessionAudio).
using SessionAudioDeleter = std::function<void(const QUuid& sessionID)>;
/// The app's deleter: the recording service's session audio storage.
SessionAudioDeleter recordingServiceAudioDeleter();

/// Nights of one calendar month; the title is lower case ("март 2025").
struct MonthSection {
    QString title;
    std::vector<SessionPtr> sessions;
};

class HistoryViewModel : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryViewModel)
    Q_PROPERTY(QVariantList sessions READ sessionsVariant NOTIFY sessionsChanged FINAL)
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY sessionsChanged FINAL)
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged FINAL)
    Q_PROPERTY(bool showCalendarView READ showCalendarView WRITE setShowCalendarView NOTIFY showCalendarViewChanged FINAL)
    Q_PROPERTY(bool sortByScore READ sortByScore WRITE setSortByScore NOTIFY sortByScoreChanged FINAL)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged FINAL)
    Q_PROPERTY(QVariantList filteredSessions READ filteredSessionsVariant NOTIFY listChanged FINAL)
    /// [{title (capitalised for display), rawTitle, sessions: [...]}], newest month first.
    Q_PROPERTY(QVariantList sessionsByMonth READ sessionsByMonthVariant NOTIFY listChanged FINAL)

public:
    HistoryViewModel(Scheduler& clock, SessionAudioDeleter deleteSessionAudio,
                     QObject* parent = nullptr);

    void setModelContext(ModelContext* context) { context_ = context; }

    /// Reloads every night newest first; keeps the old list when the fetch fails.
    Q_INVOKABLE void fetchSessions();

    const std::vector<SessionPtr>& sessions() const { return sessions_; }
    std::vector<SessionPtr> filteredSessions() const;
    std::vector<MonthSection> sessionsByMonth() const;
    /// Nights of all fetched nights (search ignored) starting on that local calendar day.
    std::vector<SessionPtr> sessionsForDate(const QDate& date) const;
    /// Heat-map colour of the day from the highest Snore Score of all its nights.
    HeatColor scoreColorForDate(const QDate& date) const;
    /// Deletes the night's audio files, then either detaches its clips (audioOnly) or deletes the
    /// night and refetches. Does nothing without a context.
    void deleteSession(const SessionPtr& session, bool audioOnly);

    Q_INVOKABLE QVariantList sessionsForDay(const QDate& date) const;
    /// {"color": name, "opacity": number}
    Q_INVOKABLE QVariantMap colorForDate(const QDate& date) const;
    Q_INVOKABLE void deleteSessionById(const QString& id, bool audioOnly);
    /// The heat-map legend: [{color, opacity, label}] for "< 25", "25-50", "50-100", "100+".
    Q_INVOKABLE static QVariantList heatLegend();

    QDate selectedDate() const { return selectedDate_; }
    void setSelectedDate(const QDate& date);
    bool showCalendarView() const { return showCalendarView_; }
    void setShowCalendarView(bool value);
    bool sortByScore() const { return sortByScore_; }
    void setSortByScore(bool value);
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    /// The lists as QML reads them.
    QVariantList sessionsVariant() const;
    QVariantList filteredSessionsVariant() const;
    QVariantList sessionsByMonthVariant() const;

signals:
    void sessionsChanged();
    void listChanged();
    void selectedDateChanged();
    void showCalendarViewChanged();
    void sortByScoreChanged();
    void searchTextChanged();

private:
    bool matchesSearch(const SleepSession& session) const;
    /// Positions in sessions_ of the searched list, in its display order.
    std::vector<std::size_t> filteredIndexes() const;
    SessionPtr findSession(const QString& id) const;
    int sessionCount() const { return int(sessions_.size()); }

    SessionAudioDeleter deleteSessionAudio_;
    QPointer<ModelContext> context_;
    std::vector<SessionPtr> sessions_;
    std::vector<QDate> localDays_; ///< local start day of each night of sessions_
    QDate selectedDate_;
    bool showCalendarView_ = false;
    bool sortByScore_ = false;
    QString searchText_;
};
