#pragma once
// The bars of a waveform, painted as one picture: the live waveform holds 200 of them and changes
// with every meter value, and 200 items, each with its own bindings and scene node, cost the
// recording face more than everything else on it.
#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QVariant>

class WaveformBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// The samples, 0–1: the capture's list as it is, or any list of numbers (a JavaScript array).
    Q_PROPERTY(QVariant samples READ samplesValue WRITE setSamplesValue NOTIFY samplesChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY samplesChanged FINAL)
    // Each change of these repaints the bars.
    Q_PROPERTY(QColor barColor MEMBER barColor_ NOTIFY lookChanged FINAL)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor_ NOTIFY lookChanged FINAL)
    /// Where bar i starts (i × slotWidth) and how wide it is; animated from QML when the count changes.
    Q_PROPERTY(double slotWidth MEMBER slotWidth_ NOTIFY lookChanged FINAL)
    Q_PROPERTY(double barWidth MEMBER barWidth_ NOTIFY lookChanged FINAL)
    /// Corner radius the bars are clipped to (an item's own clip is square); 0 clips nothing.
    Q_PROPERTY(double clipRadius MEMBER clipRadius_ NOTIFY lookChanged FINAL)

public:
    explicit WaveformBars(QQuickItem* parent = nullptr);

    void setSamples(const QList<float>& samples);
    QVariant samplesValue() const { return QVariant::fromValue(samples_); }
    void setSamplesValue(const QVariant& value);
    int count() const { return int(samples_.size()); }

    /// Bar i as drawn, vertically centred; empty past the last sample.
    Q_INVOKABLE QRectF barRect(int index) const;

    void paint(QPainter* painter) override;

signals:
    void samplesChanged();
    void lookChanged();

private:
    QList<float> samples_;
    QColor barColor_;
    QColor backgroundColor_ = Qt::transparent;
    double slotWidth_ = 1;
    double barWidth_ = 1;
    double clipRadius_ = 0;
};
