/*
 * Turns the stored nights into the series and correlation lists of the trends screen.
 * fetchSessions() fills allSessions_; updateTrends() narrows that to the period in sessions_ and
 * derives the other results from it. A period change emits only its own signal, so the derived
 * members keep the old period until updateTrends() runs.
 */
#include "viewmodels/TrendsViewModel.h"
#include "platform/ConsoleLine.h"

namespace {
// Works for both the points and the correlations: T only needs a const toVariant().
template <typename T> QVariantList toVariantList(const std::vector<T>& items) {
    QVariantList list;
    list.reserve(qsizetype(items.size()));
    for (const auto& item : items)
        list.append(item.toVariant());
    return list;
}
} // namespace

TrendsViewModel::TrendsViewModel(Scheduler& clock, QObject* parent)
    : QObject(parent), clock_(clock) {}

void TrendsViewModel::fetchSessions() {
    if (!context_)
        return;
    auto fetched = context_->fetchSessions(SortOrder::startDateAscending);
    // A failed fetch leaves the previous nights and series in place and emits nothing.
    if (!fetched) {
        writeConsoleLine(QStringLiteral("Error fetching sessions: ") + context_->lastError());
        return;
    }
    allSessions_ = std::move(*fetched);
    updateTrends();
}

void TrendsViewModel::updateTrends() {
    // Whole days back on the local calendar from this instant, not from midnight.
    const QDateTime cutoff = clock_.now().toLocalTime().addDays(-daysBack(selectedTimeRange_));
    // Must precede the calls below, which read sessions_. With 7 days back at 15:00 on the 10th,
    // the cut-off is 15:00 on the 3rd, so a night begun at 14:00 that day drops out.
    sessions_ = sessionsSince(allSessions_, cutoff);
    snoreScoreTrend_ = trendSeries(sessions_, TrendValue::snoreScore);
    breathFlowTrend_ = trendSeries(sessions_, TrendValue::breathFlowScore);
    restRatingTrend_ = trendSeries(sessions_, TrendValue::restRating);
    computeCorrelations();
    // Emitted last, so a handler sees series and correlations of the same period.
    emit trendsChanged();
}

void TrendsViewModel::computeCorrelations() {
    // Ids come from every stored night, effects from the period's nights only.
    factorCorrelations_ = correlationList(sessions_, distinctIds(allSessions_, false), false);
    // An id absent from the period yields no result, since an effect needs at least 2 nights with
    // the item.
    remedyCorrelations_ = correlationList(sessions_, distinctIds(allSessions_, true), true);
}

void TrendsViewModel::setSelectedTimeRange(TimeRange range) {
    if (range == selectedTimeRange_)
        return;
    selectedTimeRange_ = range;
    emit selectedTimeRangeChanged();
}

void TrendsViewModel::setSelectedTimeRangeIndex(int index) {
    const auto cases = allCases<TimeRange>();
    // An index outside the cases is ignored and the period stays.
    if (index >= 0 && index < int(cases.size()))
        setSelectedTimeRange(cases[std::size_t(index)]);
}

QStringList TrendsViewModel::timeRangeNames() const {
    QStringList names;
    for (TimeRange range : allCases<TimeRange>())
        names.append(displayName(range));
    return names;
}

QVariantList TrendsViewModel::snoreScoreTrendVariant() const { return toVariantList(snoreScoreTrend_); }
QVariantList TrendsViewModel::breathFlowTrendVariant() const { return toVariantList(breathFlowTrend_); }
QVariantList TrendsViewModel::restRatingTrendVariant() const { return toVariantList(restRatingTrend_); }
QVariantList TrendsViewModel::factorCorrelationsVariant() const {
    return toVariantList(factorCorrelations_);
}
QVariantList TrendsViewModel::remedyCorrelationsVariant() const {
    return toVariantList(remedyCorrelations_);
}
