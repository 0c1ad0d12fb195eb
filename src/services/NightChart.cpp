/*
 * Draws one night as a picture and saves it as a PNG. savePng calls render, which derives a Layout
 * from the size, paints the card and the texts, then hands two rectangles to drawNight. drawNight
 * sorts the segments, takes the charted span from nightSeconds and passes that same span to the
 * time axis, bars and strip, because each of them maps a time to x as left + time / seconds *
 * width. Code that calls the pieces separately has to share one span too, or marks and labels
 * drift apart.
 */
#include "services/NightChart.h"
#include "models/Localization.h"
#include "platform/AtomicFile.h"
#include "services/DecimalFormat.h"
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEngine>
#include <algorithm>
#include <array>
#include <cmath>

namespace NightChart {

namespace {

constexpr double kMaxDB = 75;         // top of the level axis
constexpr double kSegmentSeconds = 5; // each bar covers one segment
const QColor kBackground(0xF2, 0xF2, 0xF7);
const QColor kCard(Qt::white);
const QColor kText(0x1C, 0x1C, 0x1E);
const QColor kSecondary(0x6C, 0x6C, 0x70);
const QColor kGrid(0xE5, 0xE5, 0xEA);
const Palette kLight{kText, kSecondary, kGrid};

// Pixel sizes, unlike point sizes, do not depend on the device's DPI, so the text keeps its
// proportion to the fixed offsets in Layout.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

/// Where the chart puts things, from the picture size.
struct Layout {
    QRectF card, plot, strip;
    double titleY, subtitleY, chartHeadingY, stripHeadingY, legendY;

    // Each value builds on the ones above it, so the assignments must stay in this order.
    // Vertically only the plot grows with the picture, the other steps are fixed: at 1400 × 640
    // the plot is 1244 wide and runs from y = 158 to 439.6, the strip ends at 553.6 and the legend
    // sits at 585.6, inside the card's bottom edge at 616. The 80 on the left leaves room for the
    // dB labels.
    explicit Layout(QSize size) {
        const double w = size.width(), h = size.height(), m = 24;
        card = QRectF(m, m, w - 2 * m, h - 2 * m);
        const double left = card.left() + 80, right = card.right() - 28;
        titleY = card.top() + 44;
        subtitleY = titleY + 30;
        chartHeadingY = subtitleY + 42;
        plot = QRectF(left, chartHeadingY + 18, right - left, h * 0.44);
        stripHeadingY = plot.bottom() + 62;
        strip = QRectF(left, stripHeadingY + 12, right - left, 40);
        legendY = strip.bottom() + 32;
    }
};

QString scoreTitle(const SleepSession& s) {
    // Each arg call fills the lowest-numbered marker still left, so the calls must follow the
    // order of the numbers.
    return QStringLiteral("Snore Score %1   ·   BreathFlow %2%   ·   BDI %3%4   ·   %5 %6")
        .arg(fixedDecimal(s.snoreScore(), 0))
        .arg(fixedDecimal(s.breathFlowScore(), 0))
        .arg(fixedDecimal(s.bdi(), 1))
        .arg(localized("/hr", "/час"))
        .arg(localized("Sleep quality", "Качество сна"))
        .arg(fixedDecimal(s.sleepQuality(), 0));
}

QString subtitle(const SleepSession& s) {
    const QDateTime start = s.startDate().toLocalTime();
    QString text = start.toString(QStringLiteral("yyyy-MM-dd   HH:mm"));
    if (s.endDate())
        text += QStringLiteral(" — ") + s.endDate()->toLocalTime().toString(QStringLiteral("HH:mm"));
    return text + QStringLiteral("   ·   ") + s.formattedDuration() + QStringLiteral("   ·   ") + s.recordingMode();
}

// y is the centre line of the row, and the result is where the next item starts: with a name 50
// wide, an item at x = 104 returns 104 + 18 + 50 + 26 = 198.
double drawLegendItem(QPainter& p, double x, double y, const QColor& colour, const QString& name) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(x + 6, y), 6, 6);
    p.setPen(kText);
    p.setFont(font(15));
    const double textWidth = p.fontMetrics().horizontalAdvance(name);
    p.drawText(QRectF(x + 18, y - 11, textWidth + 4, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
    return x + 18 + textWidth + 26;
}

void drawLegend(QPainter& p, const Layout& l) {
    double x = l.plot.left();
    // Silence has no entry because plottedLevel gives it no bar.
    for (SnoreLevel level : {SnoreLevel::noise, SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud, SnoreLevel::epic})
        x = drawLegendItem(p, x, l.legendY, levelColor(level), localizedName(level));
    x += 40;
    for (BreathLabel label : allCases<BreathLabel>())
        x = drawLegendItem(p, x, l.legendY, breathColor(label), localizedName(label));
}

void drawTexts(QPainter& p, const Layout& l, const SleepSession& s) {
    const double left = l.card.left() + 28;
    p.setPen(kText);
    p.setFont(font(26, QFont::Bold));
    p.drawText(QPointF(left, l.titleY), scoreTitle(s));
    p.setPen(kSecondary);
    p.setFont(font(17));
    p.drawText(QPointF(left, l.subtitleY), subtitle(s));
    p.setPen(kText);
    p.setFont(font(18, QFont::DemiBold));
    p.drawText(QPointF(left, l.chartHeadingY), localized("Night chart", "График ночи"));
    p.drawText(QPointF(left, l.stripHeadingY), QStringLiteral("BreathFlow"));
}

} // namespace

QColor levelColor(SnoreLevel level) {
    switch (level) {
    case SnoreLevel::silence: return Qt::transparent;
    case SnoreLevel::noise: return QColor(0x8E, 0x8E, 0x93);
    case SnoreLevel::quiet: return QColor(0xFF, 0xCC, 0x00);
    case SnoreLevel::light: return QColor(0xFF, 0x95, 0x00);
    case SnoreLevel::loud: return QColor(0xFF, 0x3B, 0x30);
    case SnoreLevel::epic: return QColor::fromRgbF(0.6f, 0.0f, 0.4f);
    }
    return Qt::transparent;
}

QColor breathColor(BreathLabel label) {
    switch (label) {
    case BreathLabel::normal: return QColor(0x34, 0xC7, 0x59);
    case BreathLabel::reduced: return QColor(0xFF, 0xCC, 0x00);
    case BreathLabel::low: return QColor(0xFF, 0x3B, 0x30);
    }
    return Qt::gray;
}

namespace {

/// The longest span a chart draws. Values beyond it come only from damaged or foreign data;
/// the cap keeps every time on the axis a valid date.
constexpr double kMaxSeconds = 366.0 * 24 * 3600;

/// True for a segment that lies inside the charted span (anything else is clipped away).
bool charted(const SegmentPtr& segment, double seconds) {
    const double start = segment->startTime();
    // The range is half-open: with a span of 1800 s a segment starting at 1795 is kept and one
    // starting at 1800 is dropped. NaN and infinite starts are rejected too, so positions computed
    // from a charted start are finite.
    return std::isfinite(start) && start >= 0 && start < seconds;
}

} // namespace

// Picks the first step that cuts the span into 10 parts or fewer: 8 hours is 28800 s, which gives
// 16 parts at 1800 and 8 at 3600, so the labels are hourly. Spans over 60 hours fall through to
// whole days; 366 days give 36.6, rounded up to a step of 37 days.
double tickStepSeconds(double seconds) {
    for (int step : {60, 300, 900, 1800, 3600, 7200, 10800, 21600})
        if (seconds / step <= 10)
            return step;
    return std::ceil(seconds / 10 / 86400) * 86400; // whole days
}

std::optional<SnoreLevel> plottedLevel(const SleepSegment& segment) {
    const auto level = enumFromRaw<SnoreLevel>(segment.snoreLevel());
    // An empty result stands for both an unknown raw number and silence, so callers need a single
    // check.
    if (!level || *level == SnoreLevel::silence)
        return std::nullopt;
    return level;
}

std::vector<SegmentPtr> sortedSegments(SleepSession& session) {
    std::vector<SegmentPtr> segments = session.segments();
    // Stable, so segments with equal start times keep the session's order, and with it which of
    // two overlapping marks is painted on top.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto& a, const auto& b) { return a->startTime() < b->startTime(); });
    return segments;
}

double nightSeconds(const SleepSession& s, const std::vector<SegmentPtr>& segments) {
    // A finished night uses its two dates and ignores the segments. An open one takes the latest
    // segment end: a last start at 1795 s gives 1800. Segments outside kMaxSeconds are skipped, so
    // one wild start time cannot stretch the axis.
    double seconds = s.endDate() ? double(s.startDate().secsTo(*s.endDate())) : 0;
    if (!s.endDate())
        for (const SegmentPtr& segment : segments)
            if (charted(segment, kMaxSeconds))
                seconds = std::max(seconds, segment->startTime() + kSegmentSeconds);
    // An end before the start gives a negative span, and an open night without segments gives 0.
    // Both become 60, which keeps the divisions by seconds in the drawing code away from zero.
    return std::clamp(seconds, 60.0, kMaxSeconds);
}

double labelCentre(double x, double halfWidth, double left, double right) {
    // With right = 1348 and halfWidth = 20, x = 1340 moves to 1328. The left limit is applied
    // last, so it wins when the label is wider than the range.
    return std::max(left + halfWidth, std::min(x, right - halfWidth));
}

void drawTimeAxis(QPainter& p, const QRectF& plot, const QDateTime& start, double seconds,
                  const Palette& palette, int fontPixels, const QRectF& strip, const QRectF& bounds) {
    const double step = tickStepSeconds(seconds);
    const QDateTime local = start.toLocalTime();
    // Adding the UTC offset turns the epoch time into wall-clock seconds, so multiples of the step
    // fall on whole local hours even in a zone that is a half hour off.
    const qint64 startSecs = local.toSecsSinceEpoch() + local.offsetFromUtc();
    // Seconds from the start to the first tick: a start at 22:40 with an hourly step leaves a
    // remainder of 2400, so the first tick is 1200 s in, at 23:00. The outer fmod turns a full
    // step into 0, so a start exactly on the hour gets a tick at the left edge.
    const double offset = std::fmod(step - std::fmod(double(startSecs), step), step);
    p.setFont(font(fontPixels));
    // Counted, not accumulated: the number of ticks follows from the step, whatever the span.
    for (int i = 0; i <= 11; ++i) {
        const double t = offset + i * step;
        // The span holds at most 10 steps, so at most 11 ticks pass and this test, not the loop's
        // bound, ends the axis.
        if (t > seconds)
            break;
        const double x = plot.left() + t / seconds * plot.width();
        p.setPen(QPen(palette.grid, 1, Qt::DashLine));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (!strip.isNull())
            p.drawLine(QPointF(x, strip.top() - 4), QPointF(x, strip.bottom() + 4));
        p.setPen(palette.secondary);
        // Converted for each tick, so a clock change during the night shows in the labels while
        // the lines stay evenly spaced.
        const QString label = start.addSecs(qint64(t)).toLocalTime().toString(QStringLiteral("HH:mm"));
        QRectF box(x - 40, plot.bottom() + 4, 80, fontPixels * 1.5);
        if (!bounds.isNull()) {
            // The text's own half width decides the shift, not that of the 80-wide box, which is
            // merely moved along with the text centred in it.
            const double half = QFontMetricsF(p.font()).horizontalAdvance(label) / 2;
            box.moveCenter({labelCentre(x, half, bounds.left(), bounds.right()), box.center().y()});
        }
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

void drawLevelAxis(QPainter& p, const QRectF& plot, const Palette& palette, int fontPixels) {
    p.setFont(font(fontPixels));
    const double labelWidth = fontPixels * 4;
    for (int db = 0; db <= int(kMaxDB); db += 15) {
        // The same scale as in unclippedBar, and the two must change together: in a plot 150 tall,
        // 30 dB lies 30 / 75 * 150 = 60 above the bottom.
        const double y = plot.bottom() - db / kMaxDB * plot.height();
        p.setPen(QPen(palette.grid, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(palette.secondary);
        p.drawText(QRectF(plot.left() - labelWidth - 6, y - fontPixels, labelWidth, 2 * fontPixels),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 dB").arg(db));
    }
}

namespace {
QRectF unclippedBar(const QRectF& plot, const SleepSegment& segment, double seconds) {
    // Over 8 hours a plot 1244 wide gives 5 s only about 0.22, too thin to see, so a bar is at
    // least 1.5 wide and neighbours overlap.
    const double width = std::max(kSegmentSeconds / seconds * plot.width(), 1.5);
    const double energy = segment.energydB();
    // clamp would let NaN through, hence the separate test; a non-finite energy becomes 0 dB, a
    // bar without height.
    const double db = std::isfinite(energy) ? std::clamp(energy, 0.0, kMaxDB) : 0.0;
    const double x = plot.left() + segment.startTime() / seconds * plot.width();
    const double height = db / kMaxDB * plot.height();
    return QRectF(x, plot.bottom() - height, width, height);
}
} // namespace

QRectF barRect(const QRectF& plot, const SleepSegment& segment, double seconds) {
    const double start = segment.startTime();
    // The same conditions drawBars applies through plottedLevel and charted; they must stay in
    // step, or this rectangle would no longer match what is drawn.
    if (!plottedLevel(segment) || !std::isfinite(start) || start < 0 || start >= seconds)
        return {};
    return unclippedBar(plot, segment, seconds).intersected(plot);
}

namespace {
/// Source-over of one colour (premultiplied, 0…255 per channel) onto the rectangle, each pixel
/// weighted by how much of it the rectangle covers, as an antialiased fill is; without
/// antialiasing the edges are rounded to whole pixels first.
void blendRect(QImage& image, QRectF r, const std::array<float, 4>& colour, bool antialiased) {
    if (!antialiased)
        r = QRectF(QPointF(std::round(r.left()), std::round(r.top())),
                   QPointF(std::round(r.right()), std::round(r.bottom())));
    // Cut before the edges become loop indices, so that scanLine and line[x] stay inside the
    // image.
    r = r.intersected(QRectF(0, 0, image.width(), image.height()));
    if (r.isEmpty())
        return;
    const int x0 = int(std::floor(r.left())), x1 = int(std::ceil(r.right()));
    const int y0 = int(std::floor(r.top())), y1 = int(std::ceil(r.bottom()));
    for (int y = y0; y < y1; ++y) {
        // A rectangle from y = 2.25 to 3.75 covers 0.75 of row 2 and 0.75 of row 3. Multiplied by
        // the column's share, this gives the covered area of the pixel.
        const double rowCover = std::min<double>(y + 1, r.bottom()) - std::max<double>(y, r.top());
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            const double cover = rowCover * (std::min<double>(x + 1, r.right()) - std::max<double>(x, r.left()));
            const float k = float(cover);
            // At 0.7 opacity colour[3] is 178.5, so a fully covered pixel keeps 0.3 of what was
            // there and a half covered one 0.65.
            const float keep = 1.0f - colour[3] * k / 255.0f;
            const QRgb d = line[x];
            line[x] = qRgba(int(colour[0] * k + float(qRed(d)) * keep + 0.5f),
                            int(colour[1] * k + float(qGreen(d)) * keep + 0.5f),
                            int(colour[2] * k + float(qBlue(d)) * keep + 0.5f),
                            int(colour[3] * k + float(qAlpha(d)) * keep + 0.5f));
        }
    }
}
} // namespace

// A night's thousands of bars are blended into one image here rather than filled one by one:
// the raster engine splits every tall fill across its thread pool, and waking the pool for each
// bar held an 8-hour night's first frame for 100–160 ms. The bars keep their order and opacity.
// Other engines (a PDF's) and transforms that are more than a scale fill them as before.
void drawBars(QPainter& p, const QRectF& plot, const std::vector<SegmentPtr>& segments,
              double seconds, const SleepSegment* selected) {
    const QTransform transform = p.transform();
    // Up to TxScale a transform maps a rectangle to one with sides still parallel to the axes, the
    // only shape blendRect can fill. paintEngine is null when the painter is not active.
    const bool raster = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Raster &&
                        transform.type() <= QTransform::TxScale;
    const QRectF device = transform.mapRect(plot);
    const QRect pixels = device.toAlignedRect();
    if (raster && pixels.isEmpty())
        return;
    QImage image;
    if (raster) {
        image = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    const QPointF origin = pixels.topLeft();
    // The plot's exact edges in image coordinates. toAlignedRect widened the image to whole
    // pixels, so without this cut bars would spill over a fractional edge.
    const QRectF clip = device.translated(-origin);
    const bool antialiased = p.testRenderHint(QPainter::Antialiasing);
    p.save();
    p.setClipRect(plot);
    for (const SegmentPtr& segment : segments) {
        const auto level = plottedLevel(*segment);
        if (!level || !charted(segment, seconds))
            continue;
        const float opacity = segment.get() == selected ? 1.0f : 0.7f;
        QColor colour = levelColor(*level);
        const QRectF bar = unclippedBar(plot, *segment, seconds);
        if (!raster) {
            colour.setAlphaF(opacity);
            p.fillRect(bar, colour);
            continue;
        }
        const float alpha = opacity * 255.0f;
        // Colour channels are scaled by the opacity up front, as blendRect expects: loud (255, 59,
        // 48) at 0.7 becomes about (178.5, 41.3, 33.6) with alpha 178.5.
        const std::array<float, 4> premultiplied{float(colour.red()) * opacity, float(colour.green()) * opacity,
                                                 float(colour.blue()) * opacity, alpha};
        blendRect(image, transform.mapRect(bar).translated(-origin).intersected(clip), premultiplied,
                  antialiased);
    }
    if (raster) {
        // The bars were already mapped by the transform when they were blended, so leaving it set
        // would scale them twice. restore brings it back.
        p.setTransform(QTransform());
        p.drawImage(origin, image);
    }
    p.restore();
}

void drawBreathStrip(QPainter& p, const QRectF& strip, const std::vector<SegmentPtr>& segments,
                     double seconds, const QColor& background) {
    QPainterPath clip;
    clip.addRoundedRect(strip, 6, 6);
    p.save();
    p.setClipPath(clip);
    p.fillRect(strip, background);
    for (const SegmentPtr& segment : segments) {
        if (!charted(segment, seconds))
            continue;
        const auto label = enumFromRaw<BreathLabel>(segment->breathLabelRaw());
        const double x = strip.left() + segment->startTime() / seconds * strip.width();
        // A mark is far wider than its segment's share: on a strip 1244 wide, 4 units of an 8-hour
        // night stand for about 93 s. An unknown label is drawn as normal, while times without a
        // mark show the background.
        p.fillRect(QRectF(x, strip.top(), kBreathMarkWidth, strip.height()),
                   breathColor(label.value_or(BreathLabel::normal)));
    }
    p.restore();
}

void drawNight(QPainter& p, const QRectF& plot, const QRectF& strip, SleepSession& session,
               const Palette& palette, int fontPixels) {
    const std::vector<SegmentPtr> segments = sortedSegments(session);
    const double seconds = nightSeconds(session, segments);
    // The axes come first so that the bars cover the grid lines.
    drawLevelAxis(p, plot, palette, fontPixels);
    drawTimeAxis(p, plot, session.startDate(), seconds, palette, fontPixels, strip);
    drawBars(p, plot, segments, seconds);
    drawBreathStrip(p, strip, segments, seconds, palette.grid);
}

Palette lightPalette() { return kLight; }

QImage render(SleepSession& session, QSize size) {
    const Layout layout(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kCard);
    p.drawRoundedRect(layout.card, 16, 16);
    drawTexts(p, layout, session);
    drawNight(p, layout.plot, layout.strip, session, kLight, 14);
    drawLegend(p, layout);
    p.end();
    return image;
}

// error must point to a string, as each failure path writes to it; on success it is left alone.
bool savePng(SleepSession& session, const QString& path, QString* error, QSize size) {
    const QImage image = render(session, size);
    AtomicFile file(path);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        *error = file.errorString().isEmpty() ? QStringLiteral("could not encode the picture")
                                              : file.errorString();
        file.cancel();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace NightChart
