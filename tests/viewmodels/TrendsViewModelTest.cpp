/*
 * Checks how nights in a store become trend series, averages, a score change and factor or remedy
 * correlations. Fixture tests add nights, then call refresh, which sets the range before fetching,
 * and read the results from the view model. Time comes from a scheduler fixed at kNow, so period
 * limits are exact. The change and correlation functions are also called directly on sessions
 * built without the store.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "viewmodels/TrendsViewModel.h"

namespace {
const QDateTime kNow = at(2025, 3, 20, 12);

class TrendsTest : public StoreTest {
protected:
    TrendsTest() : clock(kNow), vm(clock) { vm.setModelContext(&context()); }
    void refresh(TimeRange range) {
        vm.setSelectedTimeRange(range);
        vm.fetchSessions();
    }
    std::vector<float> values(const std::vector<TrendDataPoint>& points) {
        std::vector<float> v;
        for (const auto& p : points)
            v.push_back(p.value);
        return v;
    }
    // Returns a pointer into the caller's list, or null when the id is absent, so the list must
    // outlive the result and callers assert before dereferencing.
    const CorrelationResult* find(const std::vector<CorrelationResult>& list, const QString& id) {
        for (const auto& r : list)
            if (r.id == id)
                return &r;
        return nullptr;
    }

    // Must stay declared before vm: members are initialised in declaration order, and vm is
    // constructed from clock.
    ManualScheduler clock;
    TrendsViewModel vm;
};

TEST_F(TrendsTest, PeriodCountsWholeDaysBackFromNowInclusive) {
    // One minute past the seven-day limit, so week drops this night while month keeps it. The next
    // night sits exactly on the limit and counts.
    addNight({kNow.addDays(-7).addSecs(-60), 11});
    addNight({kNow.addDays(-7), 22});
    addNight({kNow.addDays(-1), 33});
    const std::pair<TimeRange, std::vector<float>> cases[] = {
        {TimeRange::week, {22, 33}}, {TimeRange::month, {11, 22, 33}}, {TimeRange::allTime, {11, 22, 33}}};
    for (const auto& [range, expected] : cases) {
        refresh(range);
        EXPECT_EQ(values(vm.snoreScoreTrend()), expected) << int(range);
    }
    EXPECT_EQ(TrendsViewModel(clock).selectedTimeRange(), TimeRange::month);
}

// Two nights start on 18 March and still give two points, so nights are not merged by calendar
// day. The missing rating is skipped but the stored 0 counts, giving a rating average of (0 + 4) /
// 2 = 2, where ignoring the zero would give 4.
TEST_F(TrendsTest, SeriesHaveOnePointPerNightAndRatingsCountAStoredZero) {
    addNight({at(2025, 3, 18, 1), 20, 0, {}, {}, {}, 8, 80});
    addNight({at(2025, 3, 18, 23), 40, std::nullopt, {}, {}, {}, 8, 100});
    addNight({at(2025, 3, 19, 23), 60, 4, {}, {}, {}, 8, 90});
    refresh(TimeRange::week);
    EXPECT_EQ(vm.sessions().size(), 3u);
    EXPECT_EQ(values(vm.snoreScoreTrend()), std::vector<float>({20, 40, 60}));
    EXPECT_EQ(values(vm.breathFlowTrend()), std::vector<float>({80, 100, 90}));
    EXPECT_EQ(values(vm.restRatingTrend()), std::vector<float>({0, 4}));
    EXPECT_EQ(vm.restRatingTrend()[0].date, at(2025, 3, 18, 1));
    EXPECT_NE(vm.snoreScoreTrend()[0].id, vm.snoreScoreTrend()[1].id);
    EXPECT_FLOAT_EQ(vm.averageSnoreScore(), 40);
    EXPECT_FLOAT_EQ(vm.averageBreathFlow(), 90);
    EXPECT_FLOAT_EQ(vm.averageRestRating(), 2);
}

TEST_F(TrendsTest, EmptyPeriodGivesZerosAndNoCorrelations) {
    // The night has a score, a rating and a factor, so if it leaked into the week the checks below
    // would fail.
    addNight({at(2024, 1, 1), 20, 3, {}, {"alcohol"}});
    refresh(TimeRange::week);
    EXPECT_TRUE(vm.sessions().empty());
    EXPECT_TRUE(vm.snoreScoreTrend().empty());
    EXPECT_EQ(vm.averageSnoreScore(), 0);
    EXPECT_EQ(vm.averageRestRating(), 0);
    EXPECT_EQ(vm.snoreScoreChange(), 0);
    EXPECT_TRUE(vm.factorCorrelations().empty());
}

std::vector<SessionPtr> nightsWithScores(const std::vector<float>& scores) {
    std::vector<SessionPtr> nights;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        SleepSessionFields f;
        // Dates rise with the index, so scores are listed oldest first. The cast comes before the
        // subtraction to keep the arithmetic signed, as the offset is negative for the first 30
        // nights.
        f.startDate = kNow.addDays(qint64(i) - 30);
        f.snoreScore = scores[i];
        nights.push_back(SleepSession::create(f));
    }
    return nights;
}

// The result is the percentage change from the earlier mean to the recent one. For twenty nights
// that is (17 - 4) / 4 = 325%. With few nights the two groups overlap: for 40, 40, 20, 20 the
// recent group is all four and the earlier one is the first two.
TEST(TrendsChange, RecentSevenAgainstOldestHalfUpToSeven) {
    std::vector<float> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(float(i));
    const std::pair<std::vector<float>, float> cases[] = {
        {{}, 0},
        {{40}, 0},
        {{10, 30}, 100},          // recent = both (20), earlier = first alone (10)
        {{0, 30}, 0},             // earlier mean 0: no change rather than infinity
        {twenty, 325},            // newest 7 (mean 17) against oldest 7 (mean 4)
        {{40, 40, 20, 20}, -25},  // recent 30 against earlier 40
    };
    for (const auto& [scores, expected] : cases)
        EXPECT_FLOAT_EQ(snoreScoreChange(nightsWithScores(scores)), expected) << scores.size();
}

TEST_F(TrendsTest, CorrelationsNeedTwoNightsEachSideAndSortByMagnitude) {
    LanguageScope english("en");
    const QString custom = "0F8E7A3C-1111-2222-3333-444455556666";
    // Factors and remedies are separate lists, so "cpap" is counted independently in each. As a
    // factor it covers the nights scoring 30 and 20 (mean 25) against 30, 20, 20 (mean 23.3),
    // about +7%. As a remedy it covers both nights scoring 30.
    addNight({kNow.addDays(-5), 30, {}, {}, {"alcohol", custom}, {"cpap"}});
    addNight({kNow.addDays(-4), 30, {}, {}, {"alcohol", custom, "cpap"}, {"cpap"}});
    addNight({kNow.addDays(-3), 20, {}, {}, {"stress"}, {}});
    addNight({kNow.addDays(-2), 20, {}, {}, {"stress", "cpap"}, {}});
    addNight({kNow.addDays(-1), 20, {}, {}, {"stress"}, {}});
    // Two nights carry this factor, enough to satisfy the minimum on the "with" side, so only the
    // period keeps it out.
    addNight({kNow.addDays(-60), 90, {}, {}, {"tired"}, {}}); // outside the period
    addNight({kNow.addDays(-61), 90, {}, {}, {"tired"}, {}});
    refresh(TimeRange::month);

    const auto& factors = vm.factorCorrelations();
    ASSERT_EQ(factors.size(), 4u); // alcohol, custom, stress, cpap; tired never in the period
    EXPECT_EQ(find(factors, "tired"), nullptr);
    const auto* alcohol = find(factors, "alcohol");
    ASSERT_TRUE(alcohol);
    EXPECT_EQ(alcohol->name, "Алкоголь");
    EXPECT_EQ(alcohol->iconName, "wineglass.fill");
    EXPECT_FLOAT_EQ(alcohol->averageWith, 30);
    EXPECT_FLOAT_EQ(alcohol->averageWithout, 20);
    EXPECT_FLOAT_EQ(alcohol->percentChange, 50);
    // Counts the nights with the factor, not all five in the period.
    EXPECT_EQ(alcohol->sessionCount, 2);
    const auto* stress = find(factors, "stress");
    ASSERT_TRUE(stress);
    // Nights with stress average 20 and the others 30, so the change is -10 / 30.
    EXPECT_FLOAT_EQ(stress->percentChange, -100.0f / 3);
    const auto* customResult = find(factors, custom);
    ASSERT_TRUE(customResult);
    // An id that matches no known factor or remedy is shown as its own name, with a placeholder
    // icon.
    EXPECT_EQ(customResult->name, custom);
    EXPECT_EQ(customResult->iconName, "questionmark.circle");
    const auto* cpapFactor = find(factors, "cpap"); // a remedy id among factors: the remedy's name
    ASSERT_TRUE(cpapFactor);
    EXPECT_EQ(cpapFactor->name, "CPAP");
    EXPECT_EQ(cpapFactor->iconName, "wind");
    // Absolute values matter here: stress at -33.3% must come before cpap at about +7%, which a
    // signed sort would reverse.
    for (std::size_t i = 1; i < factors.size(); ++i)
        EXPECT_GE(std::fabs(factors[i - 1].percentChange), std::fabs(factors[i].percentChange));

    ASSERT_EQ(vm.remedyCorrelations().size(), 1u);
    EXPECT_EQ(vm.remedyCorrelations()[0].id, "cpap");
}

TEST(TrendsCorrelation, TwoWithAndOneWithoutGivesNoResult) {
    auto nights = nightsWithScores({10, 20, 30});
    nights[0]->setFactorIDs({"alcohol"});
    nights[1]->setFactorIDs({"alcohol"});
    // Two nights have the factor but only one lacks it, so the minimum of two fails on the
    // "without" side.
    EXPECT_FALSE(computeCorrelation(nights, "alcohol", false));
    auto more = nightsWithScores({10, 10, 20, 20});
    more[0]->setFactorIDs({"alcohol"});
    more[1]->setFactorIDs({"alcohol"});
    const auto result = computeCorrelation(more, "alcohol", false);
    ASSERT_TRUE(result);
    // With the factor the mean is 10, without it 20, hence (10 - 20) / 20 = -50%.
    EXPECT_FLOAT_EQ(result->percentChange, -50);
    EXPECT_FALSE(computeCorrelation(more, "alcohol", true)); // remedies are a separate list
}

TEST_F(TrendsTest, WithoutAContextFetchDoesNothing) {
    addNight({kNow.addDays(-1), 20});
    TrendsViewModel detached(clock);
    detached.fetchSessions();
    EXPECT_TRUE(detached.sessions().empty());
    // The fixture's model, which has the context, finds the night, so the empty result above is
    // not due to an empty store.
    refresh(TimeRange::week);
    EXPECT_EQ(vm.sessions().size(), 1u);
}
} // namespace
