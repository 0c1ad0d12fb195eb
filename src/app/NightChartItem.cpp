/*
 * Draws a night's snoring bars and breathing strip and keeps track of the tapped bar. A new
 * controller or session leads to reload, which fills the segments, start and length, lets the
 * subclass react through segmentsLoaded, and then asks for a repaint. SnoreChartItem keeps its own
 * filtered list beside a list of start times and turns taps into an index; BreathChartItem paints
 * the unfiltered segments. Painting, tapping and the selection's bar all use plotRect and
 * seconds_, which keeps them aligned.
 */
#include "app/NightChartItem.h"
#include "app/AttachViewModel.h"
#include "models/AppSettings.h"
#include "services/DecimalFormat.h"
#include "services/NightChart.h"
#include "viewmodels/ResultsViewModel.h"
#include <QPainter>
#include <algorithm>

namespace {
constexpr double kAxisRoom = 18; // under the plot, for the time labels
constexpr int kFontPixels = 10;
} // namespace

NightChartItem::NightChartItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false); // 1.5-px bars side by side would blur into each other
    connect(this, &NightChartItem::colorsChanged, this, [this] { update(); });
}

QObject* NightChartItem::viewModel() const { return viewModel_.data(); }

void NightChartItem::setViewModel(QObject* object) {
    if (!attachViewModel(this, viewModel_, object, {&ResultsViewModel::sessionChanged}, &NightChartItem::reload))
        return;
    reload();
    emit viewModelChanged();
}

void NightChartItem::reload() {
    const SessionPtr session = viewModel_ ? viewModel_->session() : nullptr;
    segments_ = session ? NightChart::sortedSegments(*session) : std::vector<SegmentPtr>();
    start_ = session ? session->startDate() : QDateTime();
    // Computed from the segments just loaded, so it follows them. Without a session it still gets
    // a positive length, since xForTime divides by it.
    seconds_ = session ? NightChart::nightSeconds(*session, segments_) : 60;
    // Has to follow the assignments above: the subclass reads segments_ here and sends signals
    // whose receivers may ask for times and positions.
    segmentsLoaded();
    update();
}

QRectF NightChartItem::plotRect() const {
    // With a labelRoom() of 30, an item of 200 by 100 gives a plot at 30, 6 that is 162 wide and
    // 76 high. The lower limit of 1 keeps tapAt from dividing by zero while the item has no size
    // yet.
    return QRectF(labelRoom(), 6, std::max(1.0, width() - labelRoom() - 8), std::max(1.0, height() - 6 - kAxisRoom));
}

SnoreChartItem::SnoreChartItem(QQuickItem* parent) : NightChartItem(parent) {
    // The selected level's name is a translated text, so bindings to the selection must read it
    // again.
    connect(&AppSettings::shared(), &AppSettings::languageChanged, this, &SnoreChartItem::selectionChanged);
}

void SnoreChartItem::segmentsLoaded() {
    // Taken before plotted_ is cleared, as it still holds the former list. Clearing may free the
    // segment, so the pointer is only compared afterwards and not followed.
    const SleepSegment* keep = selectedSegment();
    plotted_.clear();
    starts_.clear();
    for (const SegmentPtr& segment : segments_)
        if (NightChart::plottedLevel(*segment)) {
            // Both lists grow together, so an index found in starts_ is valid in plotted_.
            plotted_.push_back(segment);
            starts_.push_back(segment->startTime());
        }
    const auto it = std::find_if(plotted_.begin(), plotted_.end(), [&](const auto& s) { return s.get() == keep; });
    // The selection survives a reload only if the same segment object is still plotted; otherwise
    // it is dropped, as its old index could now mean another bar.
    selected_ = it == plotted_.end() ? -1 : int(it - plotted_.begin());
    emit segmentsChanged();
    emit selectionChanged();
}

void SnoreChartItem::paint(QPainter* painter) {
    const NightChart::Palette palette{textColor_, secondaryColor_, gridColor_};
    const QRectF plot = plotRect();
    // The axes are drawn first, so the bars lie on top of the grid.
    NightChart::drawLevelAxis(*painter, plot, palette, kFontPixels);
    if (start_.isValid())
        NightChart::drawTimeAxis(*painter, plot, start_, seconds_, palette, kFontPixels, {}, boundingRect());
    NightChart::drawBars(*painter, plot, plotted_, seconds_);
}

int SnoreChartItem::nearestIndex(const std::vector<double>& starts, double t) {
    if (starts.empty())
        return -1;
    // Needs ascending starts. With 0, 30, 30, 90 and t = 50, after is the 90 at index 3 and before
    // the first 30 at index 1; 20 is less than 40, so the result is 1. At t = 60 both are 30 away
    // and the earlier one wins.
    const auto after = std::lower_bound(starts.begin(), starts.end(), t);
    if (after == starts.begin())
        return 0;
    if (after == starts.end())
        return int(starts.size()) - 1;
    // Among equal starts the first is the earlier in the list.
    const auto before = std::lower_bound(starts.begin(), after, *std::prev(after));
    return t - *before <= *after - t ? int(before - starts.begin()) : int(after - starts.begin());
}

void SnoreChartItem::tapAt(qreal x) {
    const QRectF plot = plotRect();
    // The reverse of xForTime: a tap halfway across the plot of a 28800 s night gives 14400. Taps
    // beside the plot give a time before or after the night, which nearestIndex resolves to the
    // first or last bar.
    const double t = (x - plot.left()) / plot.width() * seconds_;
    const int index = nearestIndex(starts_, t);
    if (index < 0)
        return;
    selected_ = index;
    emit selectionChanged();
    emit segmentTapped(starts_[std::size_t(index)]);
}

qreal SnoreChartItem::xForTime(double seconds) const {
    const QRectF plot = plotRect();
    return plot.left() + seconds / seconds_ * plot.width();
}

const SleepSegment* SnoreChartItem::selectedSegment() const {
    // Null when nothing is selected; the getters below rely on this one check.
    return selected_ >= 0 && selected_ < int(plotted_.size()) ? plotted_[std::size_t(selected_)].get() : nullptr;
}

QString SnoreChartItem::selectedTime() const {
    const SleepSegment* s = selectedSegment();
    // startTime counts seconds from the start of the night; 90.5 becomes 90500 ms, so the fraction
    // is kept.
    return s ? start_.addMSecs(qint64(s->startTime() * 1000)).toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

double SnoreChartItem::selectedStartTime() const {
    const SleepSegment* s = selectedSegment();
    // Minus one stands for no selection, as 0 is the start of a segment at the very beginning.
    return s ? s->startTime() : -1;
}

QString SnoreChartItem::selectedLevelName() const {
    const SleepSegment* s = selectedSegment();
    // The level can be read without a check because segmentsLoaded lets in only segments that have
    // one.
    return s ? localizedName(*NightChart::plottedLevel(*s)) : QString();
}

QColor SnoreChartItem::selectedLevelColor() const {
    const SleepSegment* s = selectedSegment();
    return s ? NightChart::levelColor(*NightChart::plottedLevel(*s)) : QColor(Qt::transparent);
}

QString SnoreChartItem::selectedEnergy() const {
    const SleepSegment* s = selectedSegment();
    return s ? fixedDecimal(s->energydB(), 0) + QStringLiteral(" dB") : QString();
}

QRectF SnoreChartItem::selectedBar() const {
    const SleepSegment* s = selectedSegment();
    return s ? NightChart::barRect(plotRect(), *s, seconds_) : QRectF();
}

void SnoreChartItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    NightChartItem::geometryChange(newGeometry, oldGeometry);
    // The bar is given in the item's own coordinates, so moving the item without resizing it
    // changes nothing.
    if (hasSelection() && newGeometry.size() != oldGeometry.size())
        emit selectionChanged(); // the bar moved with the plot
}

BreathChartItem::BreathChartItem(QQuickItem* parent) : NightChartItem(parent) {}

void BreathChartItem::paint(QPainter* painter) {
    const NightChart::Palette palette{textColor_, secondaryColor_, gridColor_};
    const QRectF strip = plotRect();
    // Without a session start_ is invalid and there are no clock times to label.
    if (start_.isValid())
        NightChart::drawTimeAxis(*painter, strip, start_, seconds_, palette, kFontPixels, {}, boundingRect());
    NightChart::drawBreathStrip(*painter, strip, segments_, seconds_, gridColor_);
}
