/*
 * Turns a list of nights into the figures of the trends: chart points, averages, a change in
 * percent and the effect of single items. sessionsSince() narrows the nights to a period, and the
 * other functions work on whatever list they are given. Item effects take two steps: distinctIds()
 * collects the ids, then correlationList() runs computeCorrelation() on each and ranks the
 * results. Nights must come oldest first, since snoreScoreChange() takes its two groups from the
 * ends of the list. No state is kept between calls.
 */
#include "viewmodels/TrendTypes.h"
#include "models/CatalogItem.h"
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {
// Works on an iterator range so that snoreScoreChange() can average part of a list without copying
// it. An empty range gives 0, where the division would give NaN.
template <typename Value>
float meanOf(std::vector<SessionPtr>::const_iterator begin,
             std::vector<SessionPtr>::const_iterator end, Value value) {
    const auto n = std::distance(begin, end);
    if (n <= 0)
        return 0;
    float sum = 0;
    for (auto it = begin; it != end; ++it)
        sum += value(**it);
    return sum / float(n);
}

float snoreOf(const SleepSession& s) { return s.snoreScore(); }

/// A random version-4 UUID from the fast process generator: a chart point's id needs to be unique,
/// not unpredictable, and the system source costs a system call per id.
QUuid freshPointId() {
    // Four 32-bit words make the 16 bytes that fromRfc4122() expects.
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10; the other bits stay random. A byte 6 of 0xAB turns into 0x4B, a byte 8
    // of 0xFF into 0xBF.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

// distinctIds() and computeCorrelation() both choose the list here, so the ids collected and the
// ids searched for come from the same one.
const QStringList& idsOf(const SleepSession& s, bool isRemedy) {
    return isRemedy ? s.remedyIDs() : s.factorIDs();
}

/// Built-in factors first, then built-in remedies, whatever list the id came from.
std::pair<QString, QString> nameAndIcon(const QString& id) {
    for (const auto& factor : Factor::defaults())
        if (factor->id() == id)
            return {factor->name(), factor->iconName()};
    for (const auto& remedy : Remedy::defaults())
        if (remedy->id() == id)
            return {remedy->name(), remedy->iconName()};
    // An id found in neither list is still shown, under the id itself and with a placeholder icon.
    return {id, QStringLiteral("questionmark.circle")};
}
} // namespace

QVariantMap TrendDataPoint::toVariant() const {
    return {{"id", id.toString(QUuid::WithoutBraces)}, {"date", date}, {"value", value}};
}

QVariantMap CorrelationResult::toVariant() const {
    return {{"id", id},
            {"name", name},
            {"iconName", iconName},
            {"averageWithout", averageWithout},
            {"averageWith", averageWith},
            {"percentChange", percentChange},
            {"sessionCount", sessionCount}};
}

int daysBack(TimeRange range) {
    switch (range) {
    case TimeRange::week: return 7;
    case TimeRange::month: return 30;
    case TimeRange::threeMonths: return 90;
    // About a hundred years, so the whole history needs no separate path without a cut-off.
    case TimeRange::allTime: return 36500;
    }
    // Reached only by a value outside the enum's cases, such as one cast from an integer; it
    // counts as a month.
    return 30;
}

std::vector<SessionPtr> sessionsSince(const std::vector<SessionPtr>& allSessions,
                                      const QDateTime& cutoff) {
    // As milliseconds once: comparing dates in different time specs converts the local one on
    // every comparison, and each conversion reads the system's zone file.
    const qint64 since = cutoff.toMSecsSinceEpoch();
    std::vector<SessionPtr> kept;
    std::copy_if(allSessions.begin(), allSessions.end(), std::back_inserter(kept),
                 [since](const SessionPtr& s) { return s->startDate().toMSecsSinceEpoch() >= since; });
    return kept;
}

std::vector<TrendDataPoint> trendSeries(const std::vector<SessionPtr>& sessions, TrendValue value) {
    std::vector<TrendDataPoint> points;
    points.reserve(sessions.size());
    for (const auto& s : sessions) {
        float v = 0;
        switch (value) {
        case TrendValue::snoreScore: v = s->snoreScore(); break;
        case TrendValue::breathFlowScore: v = s->breathFlowScore(); break;
        case TrendValue::restRating:
            // The continue belongs to the loop over nights, so an unrated night adds no point and
            // this series can be shorter than the other two.
            if (!s->restRating())
                continue;
            v = float(*s->restRating());
            break;
        }
        points.push_back({freshPointId(), s->startDate(), v});
    }
    return points;
}

float averageSnoreScore(const std::vector<SessionPtr>& sessions) {
    return meanOf(sessions.begin(), sessions.end(), snoreOf);
}

float averageBreathFlow(const std::vector<SessionPtr>& sessions) {
    return meanOf(sessions.begin(), sessions.end(),
                  [](const SleepSession& s) { return s.breathFlowScore(); });
}

float averageRestRating(const std::vector<SessionPtr>& sessions) {
    long long sum = 0;
    int count = 0;
    for (const auto& s : sessions)
        if (s->restRating()) {
            // Unrated nights enter neither the sum nor the count: ratings 4, none and 5 average
            // 4.5, not 3.
            sum += *s->restRating();
            ++count;
        }
    return count == 0 ? 0.0f : float(double(sum) / double(count));
}

float snoreScoreChange(const std::vector<SessionPtr>& sessions) {
    const auto n = std::ptrdiff_t(sessions.size());
    if (n < 2)
        return 0;
    const auto recentCount = std::min<std::ptrdiff_t>(7, n);
    // With at least 2 nights, n / 2 is at least 1, so neither group is empty. The groups share
    // nights while n is below 13: of 10 nights, the recent group is the 4th to 10th and the
    // earlier one the 1st to 5th.
    const auto earlierCount = std::min<std::ptrdiff_t>(n / 2, 7);
    const float recent = meanOf(sessions.end() - recentCount, sessions.end(), snoreOf);
    const float earlier = meanOf(sessions.begin(), sessions.begin() + earlierCount, snoreOf);
    // An earlier mean of 40 and a recent one of 50 give +25.
    return earlier > 0 ? (recent - earlier) / earlier * 100.0f : 0.0f;
}

QStringList distinctIds(const std::vector<SessionPtr>& sessions, bool isRemedy) {
    QStringList ids;
    // The set only answers whether an id was seen; the list carries the order, which an unordered
    // set would lose.
    std::unordered_set<QString> seen;
    for (const auto& s : sessions)
        for (const QString& id : idsOf(*s, isRemedy))
            if (seen.insert(id).second)
                ids.append(id);
    return ids;
}

std::optional<CorrelationResult> computeCorrelation(const std::vector<SessionPtr>& sessions,
                                                    const QString& id, bool isRemedy) {
    // Sums in night order, as the means over the two lists would be.
    float sumWith = 0, sumWithout = 0;
    int with = 0, without = 0;
    for (const auto& s : sessions) {
        // A night counts once for the item, even if its list holds the id twice.
        if (idsOf(*s, isRemedy).contains(id)) {
            sumWith += s->snoreScore();
            ++with;
        } else {
            sumWithout += s->snoreScore();
            ++without;
        }
    }
    // This also keeps both divisors below from being zero.
    if (with < 2 || without < 2)
        return std::nullopt;
    CorrelationResult result;
    result.id = id;
    std::tie(result.name, result.iconName) = nameAndIcon(id);
    result.averageWith = sumWith / float(with);
    result.averageWithout = sumWithout / float(without);
    // The nights without the item are the base: 40 without and 30 with give -25. A base of 0 has
    // no percentage, so the change is reported as 0.
    result.percentChange = result.averageWithout > 0
        ? (result.averageWith - result.averageWithout) / result.averageWithout * 100.0f
        : 0.0f;
    result.sessionCount = with;
    return result;
}

std::vector<CorrelationResult> correlationList(const std::vector<SessionPtr>& sessions,
                                               const QStringList& ids, bool isRemedy) {
    std::vector<CorrelationResult> results;
    for (const QString& id : ids)
        if (auto result = computeCorrelation(sessions, id, isRemedy))
            results.push_back(std::move(*result));
    // Ranking goes by the size of the effect, not its direction: -30 comes before +25. Items with
    // equal sizes keep the order of ids, so the list does not shuffle between recomputations.
    std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) {
        return std::fabs(a.percentChange) > std::fabs(b.percentChange);
    });
    return results;
}
