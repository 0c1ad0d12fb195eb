/*
 * Holds the fetched nights in memory and derives the searched, sorted, monthly and per-day lists
 * from them on request. sessions_ and localDays_ run in parallel: the same index means the same
 * night, so both must change together. Searching and sorting work on indexes into that pair and
 * leave its newest-first order alone. The setters only store a value and emit signals, and
 * listChanged makes QML read the derived lists again. A context has to be set before fetching or
 * deleting has any effect.
 */
#include "viewmodels/HistoryViewModel.h"
#include "platform/ConsoleLine.h"
#include "services/AudioRecordingService.h"
#include "viewmodels/MonthTitle.h"
#include "viewmodels/SessionSummary.h"
#include <QTimeZone>
#include <algorithm>

namespace {
QVariantList toVariantList(const std::vector<SessionPtr>& sessions) {
    QVariantList list;
    list.reserve(qsizetype(sessions.size()));
    for (const auto& s : sessions)
        list.append(sessionSummary(*s));
    return list;
}

/// Case-insensitive by Unicode case folding, so Cyrillic and other scripts match like Latin.
bool containsFolded(const QString& haystack, const QString& needle) {
    return haystack.contains(needle, Qt::CaseInsensitive);
}
} // namespace

SessionAudioDeleter recordingServiceAudioDeleter() {
    // shared() is looked up when a night is deleted, not when the deleter is made.
    return [](const QUuid& id) { AudioRecordingService::shared().deleteSessionAudio(id); };
}

// The list starts empty; it fills only once setModelContext and then fetchSessions have been
// called.
HistoryViewModel::HistoryViewModel(Scheduler& clock, SessionAudioDeleter deleteSessionAudio,
                                   QObject* parent)
    : QObject(parent), deleteSessionAudio_(std::move(deleteSessionAudio)),
      selectedDate_(clock.now().toLocalTime().date()) {}

void HistoryViewModel::fetchSessions() {
    if (!context_)
        return;
    auto fetched = context_->fetchSessions(SortOrder::startDateDescending);
    // A failed fetch leaves before anything is changed, so the old nights and their days still
    // match and no signal is sent.
    if (!fetched) {
        writeConsoleLine(QStringLiteral("Error fetching sessions: ") + context_->lastError());
        return;
    }
    sessions_ = std::move(*fetched);
    // The days are rebuilt in the order of sessions_, before the signals, because slots may read
    // both vectors at once.
    localDays_.clear();
    localDays_.reserve(sessions_.size());
    // One zone for the whole list: toLocalTime() reads the system's zone file again on every
    // call, which was half of a refetch at years of nights.
    const QTimeZone here = QTimeZone::systemTimeZone();
    for (const auto& s : sessions_)
        localDays_.push_back((here.isValid() ? s->startDate().toTimeZone(here) : s->startDate().toLocalTime()).date());
    emit sessionsChanged();
    emit listChanged();
}

bool HistoryViewModel::matchesSearch(const SleepSession& s) const {
    // Ids are joined without a separator, so a match may span two neighbouring ids.
    return (s.notes() && containsFolded(*s.notes(), searchText_))
        || containsFolded(s.factorIDs().join(QString()), searchText_)
        || containsFolded(s.remedyIDs().join(QString()), searchText_);
}

// Returns indexes rather than nights so that sessionsByMonth can look up each night's local day
// without converting it again.
std::vector<std::size_t> HistoryViewModel::filteredIndexes() const {
    std::vector<std::size_t> result;
    result.reserve(sessions_.size());
    for (std::size_t i = 0; i < sessions_.size(); ++i)
        if (searchText_.isEmpty() || matchesSearch(*sessions_[i]))
            result.push_back(i);
    if (sortByScore_)
        std::stable_sort(result.begin(), result.end(), [this](std::size_t a, std::size_t b) {
            return sessions_[a]->snoreScore() > sessions_[b]->snoreScore();
        });
    return result;
}

std::vector<SessionPtr> HistoryViewModel::filteredSessions() const {
    std::vector<SessionPtr> result;
    for (std::size_t i : filteredIndexes())
        result.push_back(sessions_[i]);
    return result;
}

std::vector<MonthSection> HistoryViewModel::sessionsByMonth() const {
    std::vector<MonthSection> sections;
    QHash<int, std::size_t> sectionOfMonth;
    for (std::size_t i : filteredIndexes()) {
        const QDate& day = localDays_[i];
        // Numbers months without gaps: December 2024 is 2024 * 12 + 11 = 24299 and January 2025 is
        // 24300.
        const int key = day.year() * 12 + day.month() - 1;
        auto it = sectionOfMonth.constFind(key);
        if (it == sectionOfMonth.constEnd()) {
            // The hash stores a position, not a pointer, as push_back may move the sections. The
            // size is read before the push, so it is the new section's index.
            it = sectionOfMonth.insert(key, sections.size());
            sections.push_back({monthTitle(day.year(), day.month()), {}});
        }
        sections[*it].sessions.push_back(sessions_[i]);
    }
    // Sorting by score can make an older month come up first, so sections are put back in date
    // order. Any night of a month can stand for it here, and front() exists because every section
    // gets a night as soon as it is made. Inside a section the score order remains.
    std::stable_sort(sections.begin(), sections.end(), [](const auto& a, const auto& b) {
        return a.sessions.front()->startDate() > b.sessions.front()->startDate();
    });
    return sections;
}

std::vector<SessionPtr> HistoryViewModel::sessionsForDate(const QDate& date) const {
    std::vector<SessionPtr> result;
    for (std::size_t i = 0; i < sessions_.size(); ++i)
        if (localDays_[i] == date)
            result.push_back(sessions_[i]);
    return result;
}

// Looks at all fetched nights, whatever the search text, so the heat map does not change while the
// user types.
HeatColor HistoryViewModel::scoreColorForDate(const QDate& date) const {
    std::optional<float> highest;
    for (std::size_t i = 0; i < sessions_.size(); ++i)
        if (localDays_[i] == date)
            highest = std::max(highest.value_or(sessions_[i]->snoreScore()),
                               sessions_[i]->snoreScore());
    return heatColorForScore(highest);
}

void HistoryViewModel::deleteSession(const SessionPtr& session, bool audioOnly) {
    if (!context_ || !session)
        return;
    // An empty deleter skips the files, and the rest of the deletion still runs.
    if (deleteSessionAudio_)
        deleteSessionAudio_(session->id());
    if (audioOnly) {
        const auto samples = session->audioSamples(); // copy: detaching edits the list
        for (const auto& sample : samples)
            session->removeAudioSample(sample);
        context_->save();
        // The night itself stays in sessions_, so the count and localDays_ need no change.
        emit listChanged();
        return;
    }
    context_->remove(session);
    context_->save();
    // Only this night left the list: refetching every other night would hold a frame at years of
    // nights.
    const auto it = std::find(sessions_.begin(), sessions_.end(), session);
    if (it == sessions_.end()) {
        // The night was not in the loaded list, so the list is read again; fetchSessions sends the
        // signals itself.
        fetchSessions();
        return;
    }
    // The day goes first: its position is computed from it, which erasing from sessions_ would
    // invalidate.
    localDays_.erase(localDays_.begin() + (it - sessions_.begin()));
    sessions_.erase(it);
    emit sessionsChanged();
    emit listChanged();
}

SessionPtr HistoryViewModel::findSession(const QString& id) const {
    const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                                 [&](const SessionPtr& s) { return s->idString() == id.toUpper(); });
    return it == sessions_.end() ? nullptr : *it;
}

QVariantList HistoryViewModel::sessionsForDay(const QDate& date) const {
    return toVariantList(sessionsForDate(date));
}

QVariantMap HistoryViewModel::colorForDate(const QDate& date) const {
    const HeatColor color = scoreColorForDate(date);
    return {{"color", color.name}, {"opacity", color.opacity}};
}

void HistoryViewModel::deleteSessionById(const QString& id, bool audioOnly) {
    if (auto session = findSession(id))
        deleteSession(session, audioOnly);
}

QVariantList HistoryViewModel::heatLegend() {
    // Each score is the lowest of its band, so the colours come from heatColorForScore and follow
    // its thresholds. The labels are plain text and must be edited along with them.
    const std::pair<float, const char*> steps[] = {
        {0, "< 25"}, {25, "25-50"}, {50, "50-100"}, {100, "100+"}};
    QVariantList legend;
    for (const auto& [score, label] : steps) {
        const HeatColor color = heatColorForScore(score);
        legend.append(QVariantMap{{"color", color.name}, {"opacity", color.opacity}, {"label", label}});
    }
    return legend;
}

void HistoryViewModel::setSelectedDate(const QDate& date) {
    // An unchanged value sends no signal, which also stops a two-way QML binding from going round
    // in circles.
    if (date == selectedDate_)
        return;
    selectedDate_ = date;
    emit selectedDateChanged();
}

void HistoryViewModel::setShowCalendarView(bool value) {
    if (value == showCalendarView_)
        return;
    showCalendarView_ = value;
    emit showCalendarViewChanged();
}

void HistoryViewModel::setSortByScore(bool value) {
    if (value == sortByScore_)
        return;
    sortByScore_ = value;
    emit sortByScoreChanged();
    // The order affects the filtered and monthly lists but not the sessions property, so
    // sessionsChanged is not sent.
    emit listChanged();
}

void HistoryViewModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    emit searchTextChanged();
    emit listChanged();
}

QVariantList HistoryViewModel::sessionsVariant() const { return toVariantList(sessions_); }
QVariantList HistoryViewModel::filteredSessionsVariant() const {
    return toVariantList(filteredSessions());
}

QVariantList HistoryViewModel::sessionsByMonthVariant() const {
    QVariantList sections;
    // Nights pass through filteredIndexes here too, so months without a match for the search have
    // no section.
    for (const auto& section : sessionsByMonth())
        sections.append(QVariantMap{{"title", capitalizedWords(section.title)},
                                    {"rawTitle", section.title},
                                    {"sessions", toVariantList(section.sessions)}});
    return sections;
}
