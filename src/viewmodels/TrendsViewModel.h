#pragma once
// Controller of the trends screen: the nights of a chosen period as chart series, their averages,
// the recent-versus-earlier change and the effect of each factor and remedy on the Snore Score.
// Everything is recomputed from the stored nights; nothing is kept between openings.
#include "models/ModelContext.h"
#include "platform/Scheduler.h"
#include "viewmodels/TrendTypes.h"
#include <QObject>
#include <QPointer>
#include <QVariantList>

class TrendsViewModel : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrendsViewModel)
    /// Index of the TimeRange case (week, month, threeMonths, allTime).
    Q_PROPERTY(int selectedTimeRange READ selectedTimeRangeIndex WRITE setSelectedTimeRangeIndex
                   NOTIFY selectedTimeRangeChanged FINAL)
    Q_PROPERTY(QStringList timeRangeNames READ timeRangeNames CONSTANT FINAL)
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY trendsChanged FINAL)
    Q_PROPERTY(QVariantList snoreScoreTrend READ snoreScoreTrendVariant NOTIFY trendsChanged FINAL)
    Q_PROPERTY(QVariantList breathFlowTrend READ breathFlowTrendVariant NOTIFY trendsChanged FINAL)
    Q_PROPERTY(QVariantList restRatingTrend READ restRatingTrendVariant NOTIFY trendsChanged FINAL)
    Q_PROPERTY(QVariantList factorCorrelations READ factorCorrelationsVariant NOTIFY trendsChanged FINAL)
    Q_PROPERTY(QVariantList remedyCorrelations READ remedyCorrelationsVariant NOTIFY trendsChanged FINAL)
    Q_PROPERTY(float averageSnoreScore READ averageSnoreScore NOTIFY trendsChanged FINAL)
    Q_PROPERTY(float averageBreathFlow READ averageBreathFlow NOTIFY trendsChanged FINAL)
    Q_PROPERTY(float averageRestRating READ averageRestRating NOTIFY trendsChanged FINAL)
    Q_PROPERTY(float snoreScoreChange READ snoreScoreChange NOTIFY trendsChanged FINAL)

public:
    /// The clock gives "now" for the period's cut-off.
    explicit TrendsViewModel(Scheduler& clock, QObject* parent = nullptr);

    void setModelContext(ModelContext* context) { context_ = context; }

    /// Loads every night oldest first, then updateTrends(); without a context does nothing.
    Q_INVOKABLE void fetchSessions();
    /// Rebuilds the period's nights, the series and both correlation lists from the fetched nights.
    Q_INVOKABLE void updateTrends();

    TimeRange selectedTimeRange() const { return selectedTimeRange_; }
    /// Sets the period; the screen calls updateTrends() on the change.
    void setSelectedTimeRange(TimeRange range);

    const std::vector<SessionPtr>& sessions() const { return sessions_; }
    const std::vector<TrendDataPoint>& snoreScoreTrend() const { return snoreScoreTrend_; }
    const std::vector<TrendDataPoint>& breathFlowTrend() const { return breathFlowTrend_; }
    const std::vector<TrendDataPoint>& restRatingTrend() const { return restRatingTrend_; }
    const std::vector<CorrelationResult>& factorCorrelations() const { return factorCorrelations_; }
    const std::vector<CorrelationResult>& remedyCorrelations() const { return remedyCorrelations_; }

    float averageSnoreScore() const { return ::averageSnoreScore(sessions_); }
    float averageBreathFlow() const { return ::averageBreathFlow(sessions_); }
    float averageRestRating() const { return ::averageRestRating(sessions_); }
    float snoreScoreChange() const { return ::snoreScoreChange(sessions_); }

signals:
    void selectedTimeRangeChanged();
    void trendsChanged();

private:
    void computeCorrelations();
    int selectedTimeRangeIndex() const { return int(selectedTimeRange_); }
    void setSelectedTimeRangeIndex(int index);
    QStringList timeRangeNames() const;
    int sessionCount() const { return int(sessions_.size()); }
    QVariantList snoreScoreTrendVariant() const;
    QVariantList breathFlowTrendVariant() const;
    QVariantList restRatingTrendVariant() const;
    QVariantList factorCorrelationsVariant() const;
    QVariantList remedyCorrelationsVariant() const;

    Scheduler& clock_;
    QPointer<ModelContext> context_;
    TimeRange selectedTimeRange_ = TimeRange::month;
    std::vector<SessionPtr> allSessions_;
    std::vector<SessionPtr> sessions_;
    std::vector<TrendDataPoint> snoreScoreTrend_, breathFlowTrend_, restRatingTrend_;
    std::vector<CorrelationResult> factorCorrelations_, remedyCorrelations_;
};
