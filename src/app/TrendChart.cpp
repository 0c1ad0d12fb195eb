/*
 * Paints one trend of the attached TrendsViewModel as bars, a line or a filled area. paint() takes
 * the series from points(), settles the date and value ranges in a Frame, draws the grid and
 * dates, and maps each point to pixels through that Frame. Line and area charts then go one of two
 * ways: a smooth curve for few points, or per-column rectangles when points crowd the width. The
 * helpers for both ways expect at least one point, in date order, which paint() ensures by
 * returning early on an empty series.
 */
#include "app/TrendChart.h"
#include "app/AttachViewModel.h"
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {
constexpr double kAxisWidth = 30;  // y labels on the trailing side
constexpr double kAxisHeight = 16; // date labels under the plot
constexpr int kTicks = 4;

// Ties the pixel rectangle to the data range: x is milliseconds since the epoch, y the plotted
// value.
struct Frame {
    QRectF plot;
    double x0, x1, y0, y1;
    QPointF map(double x, double y) const {
        // A single night has x1 equal to x0; it is placed in the middle instead of dividing by
        // zero. An empty value range puts points on the bottom line.
        const double fx = x1 > x0 ? (x - x0) / (x1 - x0) : 0.5;
        const double fy = y1 > y0 ? (y - y0) / (y1 - y0) : 0;
        // Pixel y grows downwards, hence the subtraction. On a scale of 0 to 100, the value 25
        // lies a quarter of the height above the bottom, and 120 is held at the top edge.
        return {plot.left() + fx * plot.width(), plot.bottom() - std::clamp(fy, 0.0, 1.0) * plot.height()};
    }
};

// With more points than the plot has room for, the line through them is drawn as what it covers
// in each pixel column: the span from its lowest to its highest point there. A few hundred
// rectangles instead of stroking thousands of zigzags (which took a tenth of a second and more
// for ten years of nights). The points come in date order, so x never decreases.
struct ColumnSpan {
    double x, top, bottom;
};

std::vector<ColumnSpan> columnSpans(const std::vector<QPointF>& p) {
    // One span per pixel column, from the first point's to the last one's: x from 10.4 to 13.2
    // gives 13 - 10 + 1 = 4 spans. The extreme starting values let the first cover() of a column
    // replace them.
    const double first = std::floor(p.front().x());
    std::vector<ColumnSpan> spans(std::size_t(std::floor(p.back().x()) - first) + 1,
                                  {0, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()});
    const auto cover = [&](double column, double y0, double y1) {
        ColumnSpan& span = spans[std::size_t(column - first)];
        span.x = column;
        span.top = std::min({span.top, y0, y1});
        span.bottom = std::max({span.bottom, y0, y1});
    };
    // Covers the first point by itself, so that a lone point has a span and a vertical first
    // segment keeps its starting height.
    cover(first, p.front().y(), p.front().y());
    for (std::size_t i = 1; i < p.size(); ++i) {
        const QPointF a = p[i - 1], b = p[i];
        const auto yAt = [&](double x) {
            // For two points at the same x the slope would divide by zero; b's height is enough,
            // since a's was covered in the step before.
            return b.x() > a.x() ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : b.y();
        };
        // Each segment is cut at the column borders. From x 10.4 to 12.2 it covers 10.4–11, 11–12
        // and 12–12.2, so a steep line adds to each column just the heights it passes there.
        for (double column = std::floor(a.x()); column <= std::floor(b.x()); ++column)
            cover(column, yAt(std::max(a.x(), column)), yAt(std::min(b.x(), column + 1)));
    }
    // The line is 2 px wide, so each column also shows its neighbours' part of it.
    std::vector<ColumnSpan> wide = spans;
    // For i = 0 the unsigned i - 1 wraps to a huge number, which the size check rejects. Reading
    // from spans and writing to wide keeps the widening to one column on each side.
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j : {i - 1, i + 1})
            if (j < spans.size()) {
                wide[i].top = std::min(wide[i].top, spans[j].top);
                wide[i].bottom = std::max(wide[i].bottom, spans[j].bottom);
            }
    return wide;
}

// More than one point per 3 pixels: a plot 300 wide switches to columns from 101 points.
bool denser(const std::vector<QPointF>& p, double width) { return double(p.size()) > width / 3; }

// Catmull-Rom through the points, as cubic Béziers (a denser period is drawn by columns). The
// control points stay within the plot's height, so the curve never swings below the axis (a
// score under 0) or above the scale between two points.
QPainterPath smoothPath(const std::vector<QPointF>& p, const QRectF& plot) {
    // Clamping the control points is enough: a Bézier curve stays within the hull of its four
    // points, and the end points were already held inside by Frame::map().
    const auto inside = [&plot](QPointF q) {
        q.setY(std::clamp(q.y(), plot.top(), plot.bottom()));
        return q;
    };
    QPainterPath path(p.front());
    for (std::size_t i = 1; i < p.size(); ++i) {
        // At the ends the missing neighbour is replaced by the end point itself: a equals b in the
        // first segment, d equals c in the last.
        const QPointF& a = p[i > 1 ? i - 2 : 0];
        const QPointF& b = p[i - 1];
        const QPointF& c = p[i];
        const QPointF& d = p[std::min(i + 1, p.size() - 1)];
        path.cubicTo(inside(b + (c - a) / 6), inside(c - (d - b) / 6), c);
    }
    return path;
}

// The point symbols. Drawn from one pre-painted dot, once per pixel they fall on: painting
// thousands of antialiased circles one by one is what made a long period slow.
void drawDots(QPainter* painter, const std::vector<QPointF>& at, const QColor& color) {
    constexpr double kRadius = 2.5;
    // Up to 64 dots are drawn directly at their exact positions; beyond that, preparing the image
    // below pays off.
    if (at.size() <= 64) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        for (const QPointF& p : at)
            painter->drawEllipse(p, kRadius, kRadius);
        return;
    }
    const qreal dpr = painter->device()->devicePixelRatioF();
    // Diameter 5 plus a pixel of margin on each side for the soft edge gives 7.
    const int side = int(std::ceil(2 * kRadius + 2));
    // The image has device pixels, 14 by 14 at a ratio of 2. The ratio is set before painting so
    // that the circle below can use logical units.
    QImage dot(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
    dot.setDevicePixelRatio(dpr);
    dot.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is used as a source.
        QPainter dp(&dot);
        dp.setRenderHint(QPainter::Antialiasing);
        dp.setPen(Qt::NoPen);
        dp.setBrush(color);
        dp.drawEllipse(QPointF(side / 2.0, side / 2.0), kRadius, kRadius);
    }
    std::unordered_set<quint64> drawn;
    for (const QPointF& p : at) {
        const QPoint px = p.toPoint();
        // x fills the upper 32 bits and y the lower. Casting through quint32 keeps a negative y
        // from spreading its sign into x's half. Points at 9.9 and 10.2 both round to 10, so at
        // equal y the second is skipped.
        if (!drawn.insert((quint64(quint32(px.x())) << 32) | quint32(px.y())).second)
            continue;
        // Integer side / 2 is 3 while the dot's centre is at 3.5, so the dot is centred on the
        // middle of its pixel.
        painter->drawImage(QPointF(px.x() - side / 2, px.y() - side / 2), dot);
    }
}

void drawGrid(QPainter* painter, const Frame& f, const QColor& grid, const QColor& label) {
    painter->setFont(QFont(painter->font().family(), 9));
    // Both ends are included, so four steps make five lines: 0, 25, 50, 75 and 100 on a scale of 0
    // to 100. The lowest is solid and serves as the axis.
    for (int i = 0; i <= kTicks; ++i) {
        const double value = f.y0 + (f.y1 - f.y0) * i / kTicks;
        const QPointF at = f.map(f.x0, value);
        painter->setPen(QPen(grid, 0.5, i == 0 ? Qt::SolidLine : Qt::DashLine));
        painter->drawLine(QPointF(f.plot.left(), at.y()), QPointF(f.plot.right(), at.y()));
        painter->setPen(label);
        painter->drawText(QRectF(f.plot.right() + 4, at.y() - 8, kAxisWidth - 4, 16),
                          Qt::AlignLeft | Qt::AlignVCenter, QLocale::system().toString(value, 'g', 4));
    }
}

void drawDates(QPainter* painter, const Frame& f, const QColor& label) {
    painter->setPen(label);
    const QLocale locale = QLocale::system();
    const auto text = [&](double ms) {
        return locale.toString(QDateTime::fromMSecsSinceEpoch(qint64(ms)).toLocalTime().date(),
                               QStringLiteral("d MMM"));
    };
    const QRectF row(f.plot.left(), f.plot.bottom() + 2, f.plot.width(), kAxisHeight - 2);
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, text(f.x0));
    // With a single date the left label says it all; the right one would repeat it.
    if (f.x1 > f.x0)
        painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, text(f.x1));
}
} // namespace

double niceAxisMaximum(double largest) {
    // Written as a negation so that NaN ends here too, along with zero and negative values.
    if (!(largest > 0))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(largest)));
    // The smallest step that reaches the value wins. For 37 the power is 10; 10, 20 and 25 fall
    // short, so the axis ends at 50.
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * power >= largest)
            return step * power;
    return 10 * power;
}

TrendChart::TrendChart(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &TrendChart::styleChanged, this, [this] { update(); });
    connect(this, &TrendChart::pointsChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void TrendChart::setViewModel(QObject* viewModel) {
    if (!attachViewModel(this, viewModel_, viewModel, {&TrendsViewModel::trendsChanged}, &TrendChart::pointsChanged))
        return;
    emit viewModelChanged();
    // The series comes from the view model, so replacing it changes the points as well; this
    // signal also triggers the repaint connected in the constructor.
    emit pointsChanged();
}

// Points into the view model's own vector, so use it at once and do not keep it. Null means no
// view model, which pointCount() reports as 0 and paint() treats as an empty series.
const std::vector<TrendDataPoint>* TrendChart::points() const {
    if (!viewModel_)
        return nullptr;
    switch (series_) {
    case Series::SnoreScore: return &viewModel_->snoreScoreTrend();
    case Series::BreathFlow: return &viewModel_->breathFlowTrend();
    case Series::RestRating: return &viewModel_->restRatingTrend();
    }
    return nullptr;
}

int TrendChart::pointCount() const {
    const auto* p = points();
    return p ? int(p->size()) : 0;
}

void TrendChart::paint(QPainter* painter) {
    const auto* series = points();
    // The plot leaves 4 pixels on top and the label strips at the right and below: an item of 330
    // by 120 gets a plot of 300 by 100.
    Frame f{QRectF(0, 4, width() - kAxisWidth, height() - kAxisHeight - 4), 0, 0, 0, 0};
    double largest = 0;
    if (series && !series->empty()) {
        f.x0 = double(series->front().date.toMSecsSinceEpoch());
        f.x1 = double(series->back().date.toMSecsSinceEpoch());
        for (const auto& point : *series)
            largest = std::max(largest, double(point.value));
    }
    // NaN in yMinimum_ or yMaximum_ means automatic: the scale then starts at 0 or ends at a round
    // number above the largest value.
    f.y0 = std::isnan(yMinimum_) ? 0 : yMinimum_;
    f.y1 = std::isnan(yMaximum_) ? niceAxisMaximum(largest) : yMaximum_;
    drawGrid(painter, f, gridColor_, labelColor_);
    // Must come after drawGrid() and before the points are mapped. 6 pixels are half of the widest
    // bar, so the outer bars stay within the grid.
    if (kind_ == Kind::Bars) // room for the first and last bar, inside the grid and its labels
        f.plot.adjust(6, 0, -6, 0);
    if (!series || series->empty())
        return;
    drawDates(painter, f, labelColor_);

    std::vector<QPointF> at;
    at.reserve(series->size());
    for (const auto& point : *series)
        at.push_back(f.map(double(point.date.toMSecsSinceEpoch()), point.value));

    if (kind_ == Kind::Bars) {
        // A bar takes 60% of its share of the width, between 1 and 12 pixels: 30 bars on 288
        // pixels get 9.6 each and are 5.76 wide.
        const double w = std::clamp(f.plot.width() / double(at.size()) * 0.6, 1.0, 12.0);
        // The gradient spans the whole plot, not the single bar, so equal heights have equal
        // colour in all bars.
        QLinearGradient fill(0, f.plot.top(), 0, f.plot.bottom());
        fill.setColorAt(0, color_);
        QColor light = color_;
        light.setAlphaF(0.55f);
        fill.setColorAt(1, light);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        const double radius = std::min(4.0, w / 2);
        for (const QPointF& p : at)
            painter->drawRoundedRect(QRectF(p.x() - w / 2, p.y(), w, f.plot.bottom() - p.y()), radius, radius);
        return;
    }
    // Only an area chart fills under its line.
    const auto areaFill = [&] {
        QLinearGradient fill(0, f.plot.top(), 0, f.plot.bottom());
        QColor top = color_, bottom = color_;
        top.setAlphaF(0.3f);
        bottom.setAlphaF(0.05f);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        return fill;
    };
    if (denser(at, f.plot.width())) {
        const auto spans = columnSpans(at);
        if (kind_ == Kind::Area) {
            const QLinearGradient fill = areaFill();
            for (const ColumnSpan& c : spans)
                painter->fillRect(QRectF(c.x, c.top, 1, f.plot.bottom() - c.top), fill);
        }
        // One pixel is added above and below, so a level stretch, whose span has no height, still
        // shows 2 pixels thick like the stroked curve.
        for (const ColumnSpan& c : spans)
            painter->fillRect(QRectF(c.x, c.top - 1, 1, c.bottom - c.top + 2), color_);
    } else {
        const QPainterPath line = smoothPath(at, f.plot);
        if (kind_ == Kind::Area) {
            QPainterPath area = line;
            // Goes down to the axis and back under the first point, turning the open curve into a
            // closed shape. The copy leaves the original path free of these edges for the stroke.
            area.lineTo(at.back().x(), f.plot.bottom());
            area.lineTo(at.front().x(), f.plot.bottom());
            area.closeSubpath();
            painter->fillPath(area, areaFill());
        }
        painter->strokePath(line, QPen(color_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    // Dots go on last, over the line, in both the curve and the column drawing; area charts have
    // none.
    if (kind_ == Kind::Line)
        drawDots(painter, at, color_);
}
