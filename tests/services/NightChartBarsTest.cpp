// The night chart's bars are blended into one image by hand rather than filled one by one: the
// pixels must stay those of the painter's own fills of the same bars, in the same order.
#include "models/SleepRecords.h"
#include "services/NightChart.h"
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
int largestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(NightChartBars, MatchThePaintersOwnFills) {
    // An hour of overlapping bars of every level and height, one of them past the plot's top, a
    // silent one (not drawn) and one selected.
    const SnoreLevel levels[] = {SnoreLevel::noise, SnoreLevel::quiet, SnoreLevel::light, SnoreLevel::loud,
                                 SnoreLevel::epic, SnoreLevel::silence};
    std::vector<SegmentPtr> segments;
    for (int i = 0; i < 720; ++i)
        segments.push_back(std::make_shared<SleepSegment>(i * 5.0, levels[(i * 7) % 6], BreathLabel::normal,
                                                          i == 300 ? 90.f : float((i * 37) % 75)));
    const SleepSegment* selected = segments[101].get();
    const QRectF plot(30.5, 10.25, 333.3, 150.6);
    const double seconds = 3600;
    for (const qreal scale : {1.0, 2.0})
        for (const bool antialiased : {true, false}) {
            QImage blended(QSize(400, 200) * scale, QImage::Format_ARGB32_Premultiplied);
            blended.fill(Qt::white);
            QImage filled = blended;
            {
                QPainter p(&blended);
                p.scale(scale, scale);
                p.setRenderHint(QPainter::Antialiasing, antialiased);
                NightChart::drawBars(p, plot, segments, seconds, selected);
            }
            {
                QPainter p(&filled);
                p.scale(scale, scale);
                p.setRenderHint(QPainter::Antialiasing, antialiased);
                p.setClipRect(plot);
                for (const SegmentPtr& segment : segments) {
                    const QRectF bar = NightChart::barRect(plot, *segment, seconds);
                    if (bar.isEmpty())
                        continue;
                    QColor colour = NightChart::levelColor(*enumFromRaw<SnoreLevel>(segment->snoreLevel()));
                    colour.setAlphaF(segment.get() == selected ? 1.0f : 0.7f);
                    p.fillRect(bar, colour);
                }
            }
            EXPECT_LE(largestChannelDifference(blended, filled), 4) << "scale " << scale << ", antialiased " << antialiased;
            EXPECT_NE(blended.pixel(QPoint(200, 150) * scale), QColor(Qt::white).rgb()) << "no bars were drawn";
        }
}
} // namespace

// Each segment is a 4-point mark at its start: a short night's marks stand apart on the strip's
// background, and the label picks the colour.
TEST(NightChartBreathStrip, FourPointMarksAtEachSegmentsStart) {
    const BreathLabel labels[] = {BreathLabel::normal, BreathLabel::reduced, BreathLabel::low};
    std::vector<SegmentPtr> segments;
    for (int i = 0; i < 3; ++i)
        segments.push_back(std::make_shared<SleepSegment>(i * 5.0, SnoreLevel::quiet, labels[i], 40.f));
    const QRectF strip(0, 0, 300, 40);
    QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        NightChart::drawBreathStrip(p, strip, segments, 15, Qt::gray);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.pixel(i * 100 + 2, 20), NightChart::breathColor(labels[i]).rgb());
        EXPECT_EQ(image.pixel(i * 100 + 50, 20), QColor(Qt::gray).rgb()) << "between two marks";
    }
}
