/*
 * Exercises the results screen's controller on one stored eight-hour night. Tests put clips and
 * segments straight into the night, act through the view model, and then check the night's fields,
 * the fake player and the timers pending on the manual clock. A clip marked as not snoring drops
 * out of the playable list and also takes nearby segments out of the recalculated scores. Where
 * hasChanges() is expected to be false, the action has to have saved its edits itself.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "models/AppPaths.h"
#include "viewmodels/ResultsViewModel.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// The documents directory is a process-wide setting: the constructor points it at a temporary
// folder so relative clip paths resolve there, and the destructor clears it for later tests.
class ResultsTest : public StoreTest {
protected:
    ResultsTest() : clock(at(2025, 3, 21, 8)) {
        setDocumentsDirectory(docs.path());
        night = addNight({at(2025, 3, 20, 23), 40, {}, "old notes"});
        night->setSleepQuality(77);
        vm = makeViewModel(metrics);
        vm->setup(night, &context());
    }
    ~ResultsTest() override { setDocumentsDirectory(QString()); }

    // Takes the metrics as a parameter so a test can rebuild the controller with others; the new
    // one needs its own setup() call. The CSV lambda reads csvPath at each export, so changing the
    // member later still takes effect.
    std::unique_ptr<ResultsViewModel> makeViewModel(NightMetricFunctions m) {
        SessionExportFunctions exporter{
            [](SleepSession& s) { return "report " + s.idString(); },
            [this](SleepSession&) { return csvPath; }};
        return std::make_unique<ResultsViewModel>(
            ResultsDependencies{players, clock, std::move(m), exporter});
    }
    // Adds only a record of a 5 s clip; no file is created. The name becomes the base name that
    // playableNames() reads back.
    AudioSamplePtr addClip(double t, const QString& name, bool markedNotSnoring = false) {
        auto clip = std::make_shared<AudioSample>(t, 5, "AudioSessions/n/" + name + ".m4a",
                                                  SnoreLevel::loud, false, markedNotSnoring);
        night->addAudioSample(clip);
        return clip;
    }
    QStringList playableNames() {
        QStringList names;
        for (const auto& s : vm->sortedAudioSamples())
            names.append(QFileInfo(s->filePath()).baseName());
        return names;
    }

    // vm is declared last and so destroyed first, while the clock, the players and the members its
    // lambdas reach through this still exist.
    QTemporaryDir docs;
    ManualScheduler clock;
    FakePlayerFactory players;
    std::vector<double> keptStarts;
    // Simple formulas that make each score traceable to its input: the number of kept segments,
    // 100 minus that number, and the hours. Three segments kept from an eight-hour night give 3,
    // 97 and 8.
    NightMetricFunctions metrics{
        [this](const std::vector<SegmentPtr>& kept, float) {
            keptStarts.clear();
            for (const auto& s : kept)
                keptStarts.push_back(s->startTime());
            return float(kept.size());
        },
        [](const std::vector<SegmentPtr>& kept) { return 100.f - float(kept.size()); },
        [](const std::vector<SegmentPtr>&, float hours) { return hours; }};
    std::optional<QString> csvPath = QString("/tmp/night.csv");
    SessionPtr night;
    std::unique_ptr<ResultsViewModel> vm;
};

// b1 and b2 share 60 s and have to stay in the order they were added, which calls for a stable
// sort. A controller that was never given a night returns empty lists.
TEST_F(ResultsTest, PlayableClipsSkipMarkedOnesAndKeepStoredOrderOnEqualTimestamps) {
    addClip(60, "b1");
    addClip(30, "a");
    addClip(10, "marked", true);
    addClip(60, "b2");
    EXPECT_EQ(playableNames(), QStringList({"a", "b1", "b2"}));
    ResultsViewModel empty({players, clock, metrics, {}});
    EXPECT_TRUE(empty.sortedAudioSamples().empty());
    EXPECT_TRUE(empty.snoreLevelBreakdown().empty());
}

// Each segment counts 5 s: 24 quiet ones make 2 min and 6 loud ones 0.5 min. Percentages are of
// the whole night, 2 / 480 * 100, about 0.42. Quiet comes first although loud was added first.
TEST_F(ResultsTest, BreakdownListsSnoringLevelsWithTimeInFixedOrder) {
    const std::pair<SnoreLevel, int> counts[] = {
        {SnoreLevel::loud, 6}, {SnoreLevel::silence, 50}, {SnoreLevel::quiet, 24}, {SnoreLevel::noise, 3}};
    double t = 0;
    for (const auto& [level, n] : counts)
        for (int i = 0; i < n; ++i, t += 5)
            night->addSegment(std::make_shared<SleepSegment>(t, level, BreathLabel::normal, 50.f));
    auto rows = vm->snoreLevelBreakdown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].level, SnoreLevel::quiet);
    EXPECT_FLOAT_EQ(rows[0].minutes, 2);
    EXPECT_FLOAT_EQ(rows[0].percentage, 2.f / 480 * 100);
    EXPECT_EQ(rows[1].level, SnoreLevel::loud);
    EXPECT_FLOAT_EQ(rows[1].minutes, 0.5);
    // Without an end date there is no length to divide by, so the share becomes 0 while the rows
    // and their minutes remain.
    night->setEndDate(std::nullopt);
    rows = vm->snoreLevelBreakdown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].percentage, 0);
}

// Progress is polled every 0.1 s: 2.5 s into a 5 s clip gives 0.5. The end is noticed by the
// player no longer playing, and the timer has to go with it.
TEST_F(ResultsTest, PlaybackReportsProgressAndNoticesTheEndWithinATick) {
    addClip(30, "a");
    vm->playCurrentSample();
    EXPECT_EQ(players.opened, QStringList({QDir(docs.path()).filePath("AudioSessions/n/a.m4a")}));
    EXPECT_TRUE(vm->isPlayingAudio());
    players.state.currentTime = 2.5;
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(vm->playbackProgress(), 0.5);
    players.state.playing = false; // the clip ended
    clock.advance(0.1);
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(vm->playbackProgress(), 0);
    EXPECT_EQ(clock.pendingCount(), 0u);

    vm->playCurrentSample();
    EXPECT_EQ(clock.pendingCount(), 1u);
    vm->stopPlayback();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Only the explicit stop counts; the clip that ended by itself wasn't stopped again.
    EXPECT_EQ(players.state.stops, 1);
}

// Covers a clip that can't be opened and then a player that opens but refuses to play. Neither may
// leave a progress timer behind.
TEST_F(ResultsTest, FailuresToStartAClipChangeNothing) {
    addClip(30, "missing");
    vm->playCurrentSample();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Removing the first clip makes "a" the current one at index 0.
    night->removeAudioSample(night->audioSamples().front());
    addClip(30, "a");
    players.state.failPlay = true;
    vm->playCurrentSample();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(ResultsTest, NextAndPreviousStopAndStayInsideTheList) {
    addClip(10, "a");
    addClip(20, "b");
    vm->playCurrentSample();
    // Already at the first clip, so the index can't move, yet playback still stops.
    vm->previousSample();
    EXPECT_EQ(vm->currentSampleIndex(), 0);
    EXPECT_FALSE(vm->isPlayingAudio());
    vm->nextSample();
    vm->nextSample();
    EXPECT_EQ(vm->currentSampleIndex(), 1);
    vm->previousSample();
    EXPECT_EQ(vm->currentSampleIndex(), 0);
    EXPECT_FALSE(vm->isPlayingAudio());
}

// The clip marked at 100 s removes 70.1, 100 and 129.9, while 70 and 130 are exactly 30 s away and
// stay. The segment at 300 s stays too, because the clip beside it isn't marked.
TEST_F(ResultsTest, RecalculationLeavesOutSegmentsStrictlyWithin30sOfMarkedClips) {
    for (double t : {70.0, 70.1, 100.0, 129.9, 130.0, 300.0})
        night->addSegment(std::make_shared<SleepSegment>(t, SnoreLevel::loud, BreathLabel::low, 60.f));
    auto clip = addClip(100, "noise");
    addClip(300, "real");
    vm->markNotSnoring(clip);
    EXPECT_EQ(keptStarts, std::vector<double>({70.0, 130.0, 300.0}));
    EXPECT_FLOAT_EQ(night->snoreScore(), 3);
    EXPECT_FLOAT_EQ(night->breathFlowScore(), 97);
    EXPECT_FLOAT_EQ(night->bdi(), 8);
    // Sleep quality isn't among the recalculated scores and keeps the 77 set by the fixture.
    EXPECT_FLOAT_EQ(night->sleepQuality(), 77);
    EXPECT_FALSE(context().hasChanges());
}

// Ten light segments with low breath come first, then ninety silent normal ones, so the flow score
// is 90 of 100 before marking. Once the first ten are dropped all three scores return to their
// best values.
TEST_F(ResultsTest, MarkingWithTheRealMetricsRewritesThreeScoresOnly) {
    vm = makeViewModel(NightMetricFunctions::engine());
    vm->setup(night, &context());
    for (int i = 0; i < 100; ++i)
        night->addSegment(std::make_shared<SleepSegment>(i * 5.0, i < 10 ? SnoreLevel::light : SnoreLevel::silence,
                                                         i < 10 ? BreathLabel::low : BreathLabel::normal, 60.f));
    vm->recalculateScores(); // nothing marked: the whole list
    EXPECT_FLOAT_EQ(night->snoreScore(), 20);
    EXPECT_FLOAT_EQ(night->breathFlowScore(), 90);
    EXPECT_FLOAT_EQ(night->bdi(), 1.f / 8);
    vm->markNotSnoring(addClip(20, "cough")); // drops segments 0…45 s: all light ones
    EXPECT_FLOAT_EQ(night->snoreScore(), 0);
    EXPECT_FLOAT_EQ(night->breathFlowScore(), 100);
    EXPECT_FLOAT_EQ(night->bdi(), 0);
    EXPECT_FLOAT_EQ(night->sleepQuality(), 77);
}

// The index goes from 2 to 1 when c leaves, then to 0 when a leaves and only b remains. On an
// empty list it rests at 0, so playing has to check for a clip first.
TEST_F(ResultsTest, MarkingTheLastClipKeepsTheIndexInsideTheShrunkenList) {
    auto a = addClip(10, "a");
    auto b = addClip(20, "b");
    auto c = addClip(30, "c");
    vm->nextSample();
    vm->nextSample();
    vm->markNotSnoring(c);
    EXPECT_EQ(vm->currentSampleIndex(), 1);
    vm->markNotSnoringAt(0);
    EXPECT_EQ(vm->currentSampleIndex(), 0);
    EXPECT_EQ(playableNames(), QStringList({"b"}));
    vm->markNotSnoring(b);
    EXPECT_EQ(vm->currentSampleIndex(), 0);
    EXPECT_TRUE(vm->sortedAudioSamples().empty());
    vm->playCurrentSample();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_TRUE(a->isMarkedNotSnoring());
}

// The first match in time order wins, not the nearest. With no clip near 500 s the tap changes
// nothing: the index stays and the running clip plays on without being reopened.
TEST_F(ResultsTest, TappingASegmentPlaysTheFirstClipStrictlyWithin30s) {
    addClip(10, "a");
    addClip(100, "b");
    addClip(110, "c");
    vm->playSampleNearSegment(130); // b is exactly 30 s away, c 20 s
    EXPECT_EQ(vm->currentSampleIndex(), 2);
    EXPECT_TRUE(vm->isPlayingAudio());
    vm->playSampleNearSegment(500);
    EXPECT_EQ(vm->currentSampleIndex(), 2);
    EXPECT_TRUE(vm->isPlayingAudio());
    EXPECT_EQ(players.opened.size(), 1);
}

// An unset rating reads as 0, but saving 0 stores a real value, distinct from no rating. Empty
// notes go the other way and are stored as absent.
TEST_F(ResultsTest, RatingZeroIsStoredAndEmptyNotesAreAbsent) {
    EXPECT_EQ(vm->restRating(), 0);
    EXPECT_EQ(vm->notes(), "old notes");
    vm->saveRestRating(0);
    EXPECT_EQ(night->restRating(), std::optional<int>(0));
    vm->setNotes("");
    vm->saveNotes();
    EXPECT_EQ(night->notes(), std::nullopt);
    vm->toggleProtection(addClip(10, "a"));
    EXPECT_TRUE(night->audioSamples().front()->isProtected());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ResultsTest, ExportSharesTheReportAndTheCsvWhenThereIsOne) {
    vm->exportSession();
    EXPECT_TRUE(vm->showShareSheet());
    ASSERT_EQ(vm->shareItems().size(), 2);
    EXPECT_EQ(vm->shareItems()[0].toString(), "report " + night->idString());
    EXPECT_EQ(vm->shareItems()[1].toUrl(), QUrl::fromLocalFile("/tmp/night.csv"));
    csvPath.reset();
    // The list is rebuilt on each export, so without a CSV only the report is left.
    vm->exportSession();
    EXPECT_EQ(vm->shareItems().size(), 1);
}

TEST_F(ResultsTest, DestroyingTheControllerStopsItsProgressTimer) {
    addClip(10, "a");
    vm->playCurrentSample();
    EXPECT_EQ(clock.pendingCount(), 1u);
    vm.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Runs past several ticks: a callback that survived would reach the destroyed controller.
    clock.advance(1);
}
} // namespace
