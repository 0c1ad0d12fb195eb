#pragma once
// The night charts of the results screen, painted from the night's segments in C++ (an 8-hour
// night is 5,760 bars): `SnoreChart` draws a bar per snoring segment (x = time, y = dB, colour =
// level) and picks the bar nearest to a tap; `BreathChart` draws the breathing strip. Both read
// the segments of the ResultsViewModel they are given and draw them with NightChart's pieces.
#include "models/SleepRecords.h"
#include <QColor>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <vector>

class ResultsViewModel;

class NightChartItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("use SnoreChart or BreathChart")
    /// The screen's ResultsViewModel.
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged FINAL)
    Q_PROPERTY(QColor textColor MEMBER textColor_ NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor secondaryColor MEMBER secondaryColor_ NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor gridColor MEMBER gridColor_ NOTIFY colorsChanged FINAL)
public:
    explicit NightChartItem(QQuickItem* parent = nullptr);
    QObject* viewModel() const;
    void setViewModel(QObject* viewModel);

signals:
    void viewModelChanged();
    void colorsChanged();

protected:
    /// Called when the night (or its scores) changed: the segments were read again.
    virtual void segmentsLoaded() {}
    QRectF plotRect() const;
    virtual double labelRoom() const { return 0; } ///< width left of the plot for the dB labels

    std::vector<SegmentPtr> segments_; ///< by start time
    QDateTime start_;
    double seconds_ = 60;
    QColor textColor_ = Qt::black, secondaryColor_ = Qt::gray, gridColor_ = Qt::lightGray;

private:
    void reload();
    QPointer<ResultsViewModel> viewModel_;
};

class SnoreChartItem : public NightChartItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(SnoreChart)
    Q_PROPERTY(int plottedCount READ plottedCount NOTIFY segmentsChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged FINAL)
    /// The selected segment's clock time ("HH:mm"), level name and colour, and "%.0f dB".
    Q_PROPERTY(QString selectedTime READ selectedTime NOTIFY selectionChanged FINAL)
    /// The selected segment's start, seconds since the night began (−1: none).
    Q_PROPERTY(double selectedStartTime READ selectedStartTime NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString selectedLevelName READ selectedLevelName NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QColor selectedLevelColor READ selectedLevelColor NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString selectedEnergy READ selectedEnergy NOTIFY selectionChanged FINAL)
    /// The selected segment's bar in item coordinates (empty: none). The screen draws it over
    /// the chart at full opacity, so a tap repaints one small rectangle, not 5,760 bars.
    Q_PROPERTY(QRectF selectedBar READ selectedBar NOTIFY selectionChanged FINAL)
public:
    explicit SnoreChartItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    /// Selects the plotted segment whose start is nearest to the time under x (item
    /// coordinates) and reports it; nothing happens without plotted segments.
    Q_INVOKABLE void tapAt(qreal x);
    /// Where a time of the night (seconds since its start) lies across the item.
    Q_INVOKABLE qreal xForTime(double seconds) const;
    /// Index into starts (ascending) of the start nearest to t; the earlier wins a tie; −1 when
    /// starts is empty.
    static int nearestIndex(const std::vector<double>& starts, double t);

    int plottedCount() const { return int(plotted_.size()); }
    bool hasSelection() const { return selected_ >= 0; }
    QString selectedTime() const;
    double selectedStartTime() const;
    QString selectedLevelName() const;
    QColor selectedLevelColor() const;
    QString selectedEnergy() const;
    QRectF selectedBar() const;

signals:
    void segmentsChanged();
    void selectionChanged();
    /// A bar was tapped: the segment's start, seconds since the night began.
    void segmentTapped(double startTime);

protected:
    void segmentsLoaded() override;
    double labelRoom() const override { return 44; }
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    const SleepSegment* selectedSegment() const;
    std::vector<SegmentPtr> plotted_; ///< known levels other than silence, by start time
    std::vector<double> starts_;
    int selected_ = -1;
};

class BreathChartItem : public NightChartItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BreathChart)
public:
    explicit BreathChartItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};
