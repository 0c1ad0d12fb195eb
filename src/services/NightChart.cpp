#include "services/NightChart.h"
#include "models/Localization.h"
#include "platform/AtomicFile.h"
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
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

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

std::optional<SnoreLevel> knownLevel(const QString& raw) { return enumFromRaw<SnoreLevel>(raw); }

/// Where the chart puts things, from the picture size.
struct Layout {
    QRectF card, plot, strip;
    double titleY, subtitleY, chartHeadingY, stripHeadingY, legendY;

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

/// The longest span a chart draws. Values beyond it come only from damaged or foreign data;
/// the cap keeps every time on the axis a valid date.
constexpr double kMaxSeconds = 366.0 * 24 * 3600;

/// True for a segment that lies inside the charted span (anything else is clipped away).
bool charted(const SegmentPtr& segment, double seconds) {
    const double start = segment->startTime();
    return std::isfinite(start) && start >= 0 && start < seconds;
}

/// Seconds the chart spans: the night's length, or its last segment's end while it is open.
double nightSeconds(SleepSession& s, const std::vector<SegmentPtr>& segments) {
    double seconds = s.endDate() ? double(s.startDate().secsTo(*s.endDate())) : 0;
    if (!s.endDate())
        for (const SegmentPtr& segment : segments)
            if (charted(segment, kMaxSeconds))
                seconds = std::max(seconds, segment->startTime() + kSegmentSeconds);
    return std::clamp(seconds, 60.0, kMaxSeconds);
}

QString scoreTitle(const SleepSession& s) {
    return QStringLiteral("Snore Score %1   ·   BreathFlow %2%   ·   BDI %3%4   ·   %5 %6")
        .arg(QString::asprintf("%.0f", double(s.snoreScore())))
        .arg(QString::asprintf("%.0f", double(s.breathFlowScore())))
        .arg(QString::asprintf("%.1f", double(s.bdi())))
        .arg(localized("/hr", "/час"))
        .arg(localized("Sleep quality", "Качество сна"))
        .arg(QString::asprintf("%.0f", double(s.sleepQuality())));
}

QString subtitle(const SleepSession& s) {
    const QDateTime start = s.startDate().toLocalTime();
    QString text = start.toString(QStringLiteral("yyyy-MM-dd   HH:mm"));
    if (s.endDate())
        text += QStringLiteral(" — ") + s.endDate()->toLocalTime().toString(QStringLiteral("HH:mm"));
    return text + QStringLiteral("   ·   ") + s.formattedDuration() + QStringLiteral("   ·   ") + s.recordingMode();
}

/// Tick spacing that gives at most about ten labels.
double tickStepSeconds(double seconds) {
    for (int step : {60, 300, 900, 1800, 3600, 7200, 10800, 21600})
        if (seconds / step <= 10)
            return step;
    return std::ceil(seconds / 10 / 86400) * 86400; // whole days
}

void drawTimeAxis(QPainter& p, const Layout& l, const QDateTime& start, double seconds) {
    const double step = tickStepSeconds(seconds);
    const qint64 startSecs = start.toLocalTime().toSecsSinceEpoch() + start.toLocalTime().offsetFromUtc();
    const double offset = std::fmod(step - std::fmod(double(startSecs), step), step);
    p.setFont(font(14));
    // Counted, not accumulated: the number of ticks follows from the step, whatever the span.
    for (int i = 0; i <= 11; ++i) {
        const double t = offset + i * step;
        if (t > seconds)
            break;
        const double x = l.plot.left() + t / seconds * l.plot.width();
        p.setPen(QPen(kGrid, 1, Qt::DashLine));
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, l.plot.bottom()));
        p.drawLine(QPointF(x, l.strip.top() - 4), QPointF(x, l.strip.bottom() + 4));
        p.setPen(kSecondary);
        const QString label = start.addSecs(qint64(t)).toLocalTime().toString(QStringLiteral("HH:mm"));
        p.drawText(QRectF(x - 40, l.plot.bottom() + 6, 80, 20), Qt::AlignHCenter | Qt::AlignTop, label);
    }
}

void drawLevelAxis(QPainter& p, const Layout& l) {
    p.setFont(font(14));
    for (int db = 0; db <= int(kMaxDB); db += 15) {
        const double y = l.plot.bottom() - db / kMaxDB * l.plot.height();
        p.setPen(QPen(kGrid, 1));
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
        p.setPen(kSecondary);
        p.drawText(QRectF(l.plot.left() - 76, y - 10, 68, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1 dB").arg(db));
    }
}

void drawBars(QPainter& p, const Layout& l, const std::vector<SegmentPtr>& segments, double seconds) {
    const double width = std::max(kSegmentSeconds / seconds * l.plot.width(), 1.5);
    p.save();
    p.setClipRect(l.plot);
    for (const SegmentPtr& segment : segments) {
        const auto level = knownLevel(segment->snoreLevel());
        if (!level || *level == SnoreLevel::silence || !charted(segment, seconds))
            continue;
        const double energy = segment->energydB();
        const double db = std::isfinite(energy) ? std::clamp(energy, 0.0, kMaxDB) : 0.0;
        const double x = l.plot.left() + segment->startTime() / seconds * l.plot.width();
        const double height = db / kMaxDB * l.plot.height();
        QColor colour = levelColor(*level);
        colour.setAlphaF(0.7f);
        p.fillRect(QRectF(x, l.plot.bottom() - height, width, height), colour);
    }
    p.restore();
}

void drawBreathStrip(QPainter& p, const Layout& l, const std::vector<SegmentPtr>& segments, double seconds) {
    QPainterPath clip;
    clip.addRoundedRect(l.strip, 6, 6);
    p.save();
    p.setClipPath(clip);
    p.fillRect(l.strip, kGrid);
    const double width = std::max(kSegmentSeconds / seconds * l.strip.width(), 1.0);
    for (const SegmentPtr& segment : segments) {
        if (!charted(segment, seconds))
            continue;
        const auto label = enumFromRaw<BreathLabel>(segment->breathLabelRaw());
        const double x = l.strip.left() + segment->startTime() / seconds * l.strip.width();
        p.fillRect(QRectF(x, l.strip.top(), width + 0.5, l.strip.height()),
                   breathColor(label.value_or(BreathLabel::normal)));
    }
    p.restore();
}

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

QImage render(SleepSession& session, QSize size) {
    std::vector<SegmentPtr> segments = session.segments();
    std::stable_sort(segments.begin(), segments.end(),
                     [](const auto& a, const auto& b) { return a->startTime() < b->startTime(); });
    const double seconds = nightSeconds(session, segments);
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
    drawLevelAxis(p, layout);
    drawTimeAxis(p, layout, session.startDate(), seconds);
    drawBars(p, layout, segments, seconds);
    drawBreathStrip(p, layout, segments, seconds);
    drawLegend(p, layout);
    p.end();
    return image;
}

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
