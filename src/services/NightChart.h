#pragma once
// A night as a picture: the segments as bars over the night's clock (height = estimated level in
// dB, colour = snoring level), the breathing strip under it (colour = breathing label), and the
// scores in the title. Drawn with QPainter on a QImage, so it needs no display (a QGuiApplication
// must exist for the fonts; the offscreen platform serves).
#include "models/RecordEnums.h"
#include "models/SleepRecords.h"
#include <QColor>
#include <QImage>
#include <QString>

namespace NightChart {

/// The colour of a level on every chart: silence transparent, noise gray, quiet yellow, light
/// orange, loud red, epic RGB (0.6, 0, 0.4).
QColor levelColor(SnoreLevel level);
/// normal green, reduced yellow, low red.
QColor breathColor(BreathLabel label);

/// The chart of one night (loads its segments). Texts follow the language setting.
QImage render(SleepSession& session, QSize size = QSize(1400, 640));
/// Renders and writes a PNG atomically; false with *error on failure.
bool savePng(SleepSession& session, const QString& path, QString* error, QSize size = QSize(1400, 640));

} // namespace NightChart
