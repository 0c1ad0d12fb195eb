#pragma once
// One chart of the trends screen, painted in one pass straight from the controller's series, so
// ten years of nights cost one path, not thousands of scene items.
#include "viewmodels/TrendsViewModel.h"
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <cmath>
#include <limits>

class TrendChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_DISABLE_COPY_MOVE(TrendChart)
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged FINAL)
    Q_PROPERTY(Series series MEMBER series_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(Kind kind MEMBER kind_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor labelColor MEMBER labelColor_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(QColor gridColor MEMBER gridColor_ NOTIFY styleChanged FINAL)
    /// Fixed y range; NaN (the default) takes 0 to a round value above the largest point.
    Q_PROPERTY(double yMinimum MEMBER yMinimum_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(double yMaximum MEMBER yMaximum_ NOTIFY styleChanged FINAL)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pointsChanged FINAL)

public:
    enum class Series { SnoreScore, BreathFlow, RestRating };
    Q_ENUM(Series)
    /// Line: smoothed line with point symbols; Area: filled smoothed line; Bars: one bar a point.
    enum class Kind { Line, Area, Bars };
    Q_ENUM(Kind)

    explicit TrendChart(QQuickItem* parent = nullptr);

    QObject* viewModel() const { return viewModel_; }
    void setViewModel(QObject* viewModel);
    int pointCount() const;
    void paint(QPainter* painter) override;

signals:
    void viewModelChanged();
    void styleChanged();
    void pointsChanged();

private:
    const std::vector<TrendDataPoint>* points() const;

    QPointer<TrendsViewModel> viewModel_;
    Series series_ = Series::SnoreScore;
    Kind kind_ = Kind::Line;
    QColor color_ = Qt::black;
    QColor labelColor_ = Qt::gray;
    QColor gridColor_ = Qt::lightGray;
    double yMinimum_ = std::numeric_limits<double>::quiet_NaN();
    double yMaximum_ = std::numeric_limits<double>::quiet_NaN();
};

/// A round upper bound of the automatic y axis (1, 2, 2.5 or 5 times a power of ten) at or
/// above `largest`; 1 for nothing positive.
double niceAxisMaximum(double largest);
