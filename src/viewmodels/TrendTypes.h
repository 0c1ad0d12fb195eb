#pragma once
// Values of the trends screen and the pure arithmetic behind them. Every function reads only its
// arguments, so the controller stays a thin owner of state.
#include "models/SettingsEnums.h"
#include "models/SleepRecords.h"
#include <QDateTime>
#include <QUuid>
#include <QVariantMap>
#include <vector>

/// One point of a chart series; the id is fresh at every recomputation.
struct TrendDataPoint {
    QUuid id;
    QDateTime date;
    float value = 0;
    QVariantMap toVariant() const;
};

/// The measured effect of one factor or remedy on the Snore Score.
struct CorrelationResult {
    QString id;
    QString name;
    QString iconName;
    float averageWithout = 0;
    float averageWith = 0;
    float percentChange = 0; ///< positive: more snoring with the item
    int sessionCount = 0;    ///< nights of the period with the item
    QVariantMap toVariant() const;
};

/// Days back from now that each period covers.
int daysBack(TimeRange range);

/// Nights of allSessions (oldest first) whose start is not earlier than the cut-off, in order.
std::vector<SessionPtr> sessionsSince(const std::vector<SessionPtr>& allSessions,
                                      const QDateTime& cutoff);

enum class TrendValue { snoreScore, breathFlowScore, restRating };
/// One point per night (rest rating: per rated night; a stored 0 counts).
std::vector<TrendDataPoint> trendSeries(const std::vector<SessionPtr>& sessions, TrendValue value);

float averageSnoreScore(const std::vector<SessionPtr>& sessions);
float averageBreathFlow(const std::vector<SessionPtr>& sessions);
/// Mean of the present ratings; 0 when no night is rated.
float averageRestRating(const std::vector<SessionPtr>& sessions);
/// Newest min(7, n) nights against the oldest min(n / 2, 7), in percent; 0 below 2 nights or when
/// the earlier mean is not positive.
float snoreScoreChange(const std::vector<SessionPtr>& sessions);

/// Every distinct factor (or remedy) id in the nights, in order of first appearance.
QStringList distinctIds(const std::vector<SessionPtr>& sessions, bool isRemedy);
/// One item's effect over the period's nights; none with fewer than 2 nights with or without it.
std::optional<CorrelationResult> computeCorrelation(const std::vector<SessionPtr>& sessions,
                                                    const QString& id, bool isRemedy);
/// Results for each id, present ones only, largest |percentChange| first (stable).
std::vector<CorrelationResult> correlationList(const std::vector<SessionPtr>& sessions,
                                               const QStringList& ids, bool isRemedy);
