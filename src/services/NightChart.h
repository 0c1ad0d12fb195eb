#pragma once
// A night as a picture: the segments as bars over the night's clock (height = estimated level in
// dB, colour = snoring level), the breathing strip under it (colour = breathing label), and the
// scores in the title. Drawn with QPainter on a QImage, so it needs no display (a QGuiApplication
// must exist for the fonts; the offscreen platform serves).
#include "models/RecordEnums.h"
#include "models/SleepRecords.h"
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace NightChart {

/// The colour of a level on every chart: silence transparent, noise gray, quiet yellow, light
/// orange, loud red, epic RGB (0.6, 0, 0.4).
QColor levelColor(SnoreLevel level);
/// normal green, reduced yellow, low red.
QColor breathColor(BreathLabel label);

/// The frame colours of a chart: labels, secondary labels, grid lines.
struct Palette {
    QColor text, secondary, grid;
};
/// The picture's colours (a light card).
Palette lightPalette();

/// The night's segments by start time (stable; loads them).
std::vector<SegmentPtr> sortedSegments(SleepSession& session);
/// Seconds the chart spans: the night's length, or its last segment's end while it is open
/// (at least a minute).
double nightSeconds(const SleepSession& session, const std::vector<SegmentPtr>& sorted);
/// The segment's level when it is drawn as a bar: a known level other than silence.
std::optional<SnoreLevel> plottedLevel(const SleepSegment& segment);
/// Seconds between time labels: at most about ten over the night.
double tickStepSeconds(double seconds);

/// The pieces every night chart is made of (the picture, the app's charts, the PDF report), each
/// drawn into the given rectangle; x = seconds since the night's start over `seconds`.
/// Horizontal grid lines and "N dB" labels left of the plot, 0 to 75 dB.
void drawLevelAxis(QPainter& p, const QRectF& plot, const Palette& palette, int fontPixels);
/// Dashed lines and "HH:mm" labels under the plot on whole steps of the local clock; the lines
/// also cross `strip` when it is given. A label near an end is moved inside `bounds`, when given,
/// rather than cut off there.
/// Where a label `halfWidth` wide on each side of x is centred so that it stays within
/// [left, right]: x itself where it fits, else as near as it can be (at left when it cannot fit).
double labelCentre(double x, double halfWidth, double left, double right);
void drawTimeAxis(QPainter& p, const QRectF& plot, const QDateTime& start, double seconds,
                  const Palette& palette, int fontPixels, const QRectF& strip = QRectF(),
                  const QRectF& bounds = QRectF());
/// One bar per plotted segment (height = dB, colour = level), at 0.7 opacity except `selected`.
void drawBars(QPainter& p, const QRectF& plot, const std::vector<SegmentPtr>& sorted,
              double seconds, const SleepSegment* selected = nullptr);
/// Where drawBars puts the segment's bar, cut to the plot; empty when it draws none.
QRectF barRect(const QRectF& plot, const SleepSegment& segment, double seconds);
/// The breathing strip: one mark kBreathMarkWidth wide per segment, at its start time, in its
/// breathing label's colour (a long night's marks overlap, later over earlier).
constexpr double kBreathMarkWidth = 4;
void drawBreathStrip(QPainter& p, const QRectF& strip, const std::vector<SegmentPtr>& sorted,
                     double seconds, const QColor& background);
/// Axes, bars and breathing strip of a whole night.
void drawNight(QPainter& p, const QRectF& plot, const QRectF& strip, SleepSession& session,
               const Palette& palette, int fontPixels);

/// The chart of one night (loads its segments). Texts follow the language setting.
QImage render(SleepSession& session, QSize size = QSize(1400, 640));
/// Renders and writes a PNG atomically; false with *error on failure.
bool savePng(SleepSession& session, const QString& path, QString* error, QSize size = QSize(1400, 640));

} // namespace NightChart
