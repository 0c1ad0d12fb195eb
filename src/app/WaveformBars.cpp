/*
 * Turns a list of samples into rounded bars painted in one item, with the list coming from C++ or
 * QML. Both ways in end at setSamples, which ignores an equal list and otherwise signals the
 * change and asks for a repaint. Painting takes its geometry from barRect, so a caller asking for
 * a bar gets the rectangle that is drawn.
 */
#include "app/WaveformBars.h"
#include "app/RecordRules.h"
#include <QJSValue>
#include <QPainter>
#include <QPainterPath>
#include <QSequentialIterable>
#include <algorithm>

WaveformBars::WaveformBars(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
    connect(this, &WaveformBars::lookChanged, this, [this] { update(); });
}

void WaveformBars::setSamples(const QList<float>& samples) {
    if (samples == samples_)
        return;
    samples_ = samples;
    emit samplesChanged();
    update();
}

void WaveformBars::setSamplesValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QList<float>>()) {
        setSamples(value.value<QList<float>>());
        return;
    }
    // A JavaScript array can arrive wrapped in a QJSValue and has to be unwrapped before it can be
    // walked as a list. A value that is no list leaves the samples empty.
    const QVariant plain = value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    QList<float> samples;
    if (plain.canConvert<QVariantList>())
        for (const QVariant& sample : plain.value<QSequentialIterable>())
            samples.append(sample.toFloat());
    setSamples(samples);
}

QRectF WaveformBars::barRect(int index) const {
    if (index < 0 || index >= count())
        return {};
    const double h = RecordRules::waveformBarHeight(double(samples_[index]), height());
    // Half the spare height goes above the bar: 10 high in an item of 40 starts at 15.
    return {index * slotWidth_, (height() - h) / 2, barWidth_, h};
}

void WaveformBars::paint(QPainter* painter) {
    if (clipRadius_ > 0) {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(0, 0, width(), height()), clipRadius_, clipRadius_);
        painter->setClipPath(frame);
    }
    if (backgroundColor_.alpha() > 0)
        painter->fillRect(QRectF(0, 0, width(), height()), backgroundColor_);
    painter->setPen(Qt::NoPen);
    painter->setBrush(barColor_);
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count(); ++i) {
        const QRectF bar = barRect(i);
        // Bars run left to right, so the rest would lie outside too.
        if (bar.left() >= width())
            break;
        const double radius = std::min(bar.width(), bar.height()) / 2;
        // Under two pixels across, a rounded end cannot be told from a square one.
        if (radius * painter->device()->devicePixelRatioF() < 1)
            painter->drawRect(bar);
        else
            painter->drawRoundedRect(bar, radius, radius);
    }
}
