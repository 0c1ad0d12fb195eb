/*
 * Checks the texts, icons and limits used to show a night's results, where a chart's time labels
 * are centred and which start a tap on the chart selects. Each test stands alone and calls
 * functions with fixed values, mostly on or next to a limit. Where a loop walks a table, a failure
 * prints the input of its row.
 */
#include "app/NightChartItem.h"
#include "app/SessionDetailTexts.h"
#include "services/NightChart.h"
#include <gtest/gtest.h>

namespace {

TEST(ResultsFormatTest, BdiIsElevatedOnlyAboveTwelve) {
    EXPECT_FALSE(ResultsFormat::isBdiElevated(12.0f));
    EXPECT_TRUE(ResultsFormat::isBdiElevated(12.1f));
    EXPECT_EQ(ResultsFormat::bdiText(12.0f, true), "BDI: 12.0/hr");
    // The value is rounded to one decimal, 3.27 to 3.3, and keeps the decimal point in Russian
    // too.
    EXPECT_EQ(ResultsFormat::bdiText(3.27f, false), "BDI: 3.3/час");
}

TEST(ResultsFormatTest, BreathFlowIsStableFromNinety) {
    EXPECT_TRUE(ResultsFormat::isBreathFlowStable(90.0f));
    EXPECT_FALSE(ResultsFormat::isBreathFlowStable(89.99f));
}

TEST(ResultsFormatTest, AmountsSharesAndPositions) {
    EXPECT_EQ(ResultsFormat::amountText(14.0, "br/min", "вд/мин", true), "14.0 br/min");
    // 2.25 and 12.5 are exact in binary, so these are true ties and go to the even digit: 2.2 and
    // 12, not 2.3 and 13.
    EXPECT_EQ(ResultsFormat::amountText(2.25, "min", "мин", false), "2.2 мин");
    EXPECT_EQ(ResultsFormat::shareText(12.5f), "(12%)");
    EXPECT_EQ(ResultsFormat::shareText(99.6f), "(100%)");
    EXPECT_EQ(ResultsFormat::positionText(0, 3), "1 / 3");
}

TEST(ResultsFormatTest, ClipIconsByLevelWithQuietForUnknown) {
    // Matching is case-sensitive: "loud" is not a known level and falls back to the icon of
    // "Quiet".
    const std::pair<const char*, const char*> rows[] = {
        {"Silence", "moon.zzz"}, {"Noise", "speaker.wave.1"}, {"Quiet", "speaker.wave.1.fill"},
        {"Light", "speaker.wave.2.fill"}, {"Loud", "speaker.wave.3.fill"},
        {"Epic", "exclamationmark.triangle.fill"}, {"loud", "speaker.wave.1.fill"}};
    for (const auto& [raw, icon] : rows)
        EXPECT_EQ(ResultsFormat::levelIcon(raw), icon) << raw;
}

TEST(ResultsFormatTest, NightDateInEachLanguage) {
    const QDateTime start(QDate(2025, 3, 12), QTime(23, 10));
    EXPECT_EQ(ResultsFormat::nightDate(start, true), "March 12, 2025");
    EXPECT_EQ(ResultsFormat::nightDate(start, false), "12 марта 2025 г.");
}

TEST(ResultsFormatTest, ChipsOnlyForBuiltInItemsInIdOrder) {
    const QVariantList chips = ResultsFormat::factorChips({"stress", "CUSTOM-ID", "alcohol"});
    // An id that is not built in yields no chip instead of a blank one, so three ids give two.
    ASSERT_EQ(chips.size(), 2);
    EXPECT_FALSE(chips[0].toMap()["name"].toString().isEmpty());
    EXPECT_FALSE(chips[1].toMap()["icon"].toString().isEmpty());
    EXPECT_TRUE(ResultsFormat::remedyChips({"CUSTOM-ID"}).isEmpty());
}

// The chart's time labels at its ends were cut in half by its edges: they move inside instead.
TEST(ChartTimeLabels, EndLabelsMoveInsideTheChart) {
    // The centre is kept between half and 300 - half: 5 moves to 12 and 295 to 288. In the last
    // row the label is wider than the chart and those bounds cross (200 and 100); the lower one
    // wins, so the label's beginning stays visible.
    const struct {
        double x, half, centre;
    } rows[] = {{0, 12, 12}, {5, 12, 12}, {12, 12, 12}, {150, 12, 150},
                {300, 12, 288}, {295, 12, 288}, {150, 200, 200}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(NightChart::labelCentre(r.x, r.half, 0, 300), r.centre) << r.x << " " << r.half;
}

TEST(SnoreChartTapTest, NearestStartWithTheEarlierWinningATie) {
    // The starts are sorted and may repeat. 15 lies midway between 10 and 20 and picks index 0; 30
    // lies midway between 20 and 40 and picks 1, the first of the two equal starts. Times beyond
    // either end pick the end.
    const std::vector<double> starts{10, 20, 20, 40};
    const std::pair<double, int> rows[] = {{-5, 0}, {14, 0}, {15, 0}, {16, 1}, {20, 1},
                                           {30, 1}, {31, 3}, {99, 3}};
    for (const auto& [t, index] : rows)
        EXPECT_EQ(SnoreChartItem::nearestIndex(starts, t), index) << t;
    EXPECT_EQ(SnoreChartItem::nearestIndex({}, 5), -1);
}

} // namespace
