/*
 * Drives ResultsViewModel over one stored night and checks its clip list, playback, score
 * recalculation, notes and export. Players are made on pool threads, so a test starts playback,
 * calls settle() to bring the result back to its own thread, then moves a manual clock to run the
 * progress tick. ResultsTest builds the controller from fakes whose state the tests read and
 * change. Where the moment of decoding matters, GatedPlayers replaces the plain factory and holds
 * a clip back until the test opens its gate.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "models/AppPaths.h"
#include "platform/ConsoleLine.h"
#include "viewmodels/ResultsViewModel.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <map>

namespace {
/// Lets the workers finish making players and delivers what they handed back.
void settle() {
    // The order matters: a worker posts its result before it finishes, so waiting first ensures
    // the event is already queued when it is delivered here.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

// Record of one player, shared between the player and the test, so the test can still read the
// play count and the destroyed flag after the controller has dropped the player.
struct MadePlayer {
    QString name;
    FakePlayerState state;
    int plays = 0;
    bool destroyed = false;
};

class RecordedPlayer final : public FakePlayer {
public:
    // The base class is initialised before made_, so made->state is read before the pointer is
    // moved from. Holding made_ then keeps that state alive for as long as the player.
    explicit RecordedPlayer(std::shared_ptr<MadePlayer> made)
        : FakePlayer(made->state), made_(std::move(made)) {}
    ~RecordedPlayer() override { made_->destroyed = true; }
    bool play() override {
        // Counts the attempt whether or not the base class then manages to play.
        ++made_->plays;
        return FakePlayer::play();
    }

private:
    std::shared_ptr<MadePlayer> made_;
};

/// A slow decoder: the players of the held clips are made only once the test opens their gate.
/// The wait is bounded, so a controller that decodes on its own thread fails rather than hangs.
class GatedPlayers final : public AudioPlayerFactory {
public:
    explicit GatedPlayers(const QStringList& held) {
        // The gates are all created here and the map is not altered later, so create() can look
        // names up from several workers without taking the lock. A semaphore can't be copied or
        // moved, hence the construction in place.
        for (const QString& name : held)
            gates_.try_emplace(name);
    }
    std::unique_ptr<AudioPlayer> create(const QString& path, QString*) override {
        const QString name = QFileInfo(path).baseName();
        // The wait happens before lock_ is taken, so a held clip does not block a worker that is
        // making another one. If ten seconds pass without a permit, the player is made anyway.
        if (const auto gate = gates_.find(name); gate != gates_.end())
            gate->second.tryAcquire(1, 10000);
        auto player = std::make_shared<MadePlayer>();
        player->name = name;
        const QMutexLocker locked(&lock_);
        made_.push_back(player);
        return std::make_unique<RecordedPlayer>(player);
    }
    // Two permits let two create() calls for the same clip through, as may happen when play is
    // pressed twice. A name that was not held makes at() throw.
    void open(const QString& name) { gates_.at(name).release(2); }
    /// Players made for the clip, in the order they were made; read once the workers are done.
    std::vector<std::shared_ptr<MadePlayer>> made(const QString& name) {
        const QMutexLocker locked(&lock_);
        std::vector<std::shared_ptr<MadePlayer>> found;
        std::copy_if(made_.begin(), made_.end(), std::back_inserter(found),
                     [&](const auto& p) { return p->name == name; });
        return found;
    }
    // Takes no lock itself: made() locks the mutex, which is not recursive, so holding it here
    // would deadlock.
    int plays(const QString& name) {
        int n = 0;
        for (const auto& p : made(name))
            n += p->plays;
        return n;
    }

private:
    std::map<QString, QSemaphore> gates_;
    QMutex lock_;
    std::vector<std::shared_ptr<MadePlayer>> made_;
};

// Fixture with an eight-hour night, 23:00 to 07:00, and a controller already set up on it. The
// controller is declared last and therefore destroyed first, while the clock, the player factory
// and the values captured by the metric functions still exist.
class ResultsTest : public StoreTest {
protected:
    ResultsTest() : clock(at(2025, 3, 21, 8)) {
        setDocumentsDirectory(docs.path());
        night = addNight({at(2025, 3, 20, 23), 40, {}, "old notes"});
        // A marker value: the metric functions never produce 77 in these tests, so finding it
        // later shows that recalculation left the sleep quality alone.
        night->setSleepQuality(77);
        vm = makeViewModel(metrics);
        vm->setup(night, &context());
    }
    // The documents directory is a setting outside the fixture, so it is changed again before the
    // temporary folder behind it is deleted.
    ~ResultsTest() override { setDocumentsDirectory(QString()); }

    std::unique_ptr<ResultsViewModel> makeViewModel(NightMetricFunctions m) {
        return makeViewModel(std::move(m), players);
    }
    std::unique_ptr<ResultsViewModel> makeViewModel(NightMetricFunctions m,
                                                    AudioPlayerFactory& factory) {
        // The CSV function reads csvPath when it is called, so a test can change the path after
        // the controller has been built.
        SessionExportFunctions exporter{
            [](SleepSession& s) { return "report " + s.idString(); },
            [this](SleepSession&) { return csvPath; }};
        return std::make_unique<ResultsViewModel>(
            ResultsDependencies{factory, clock, std::move(m), exporter});
    }
    /// The controller over the night, with players that wait for the test.
    void useGatedPlayers(GatedPlayers& gated) {
        vm = makeViewModel(metrics, gated);
        vm->setup(night, &context());
    }
    // Each clip lasts 5 s, which is why a player position of 2.5 s is expected to give a progress
    // of 0.5. The base name of the file is the key by which playableNames() and GatedPlayers
    // recognise the clip.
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

    QTemporaryDir docs;
    ManualScheduler clock;
    FakePlayerFactory players;
    std::vector<double> keptStarts;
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

TEST_F(ResultsTest, PlayableClipsSkipMarkedOnesAndKeepStoredOrderOnEqualTimestamps) {
    addClip(60, "b1");
    addClip(30, "a");
    addClip(10, "marked", true);
    addClip(60, "b2");
    EXPECT_EQ(playableNames(), QStringList({"a", "b1", "b2"}));
    // Without setup() there is no night, and both lists must come back empty.
    ResultsViewModel empty({players, clock, metrics, {}});
    EXPECT_TRUE(empty.sortedAudioSamples().empty());
    EXPECT_TRUE(empty.snoreLevelBreakdown().empty());
}

// Segments last 5 s, so 24 quiet ones make 120 s or 2 minutes out of the night's 480, and 6 loud
// ones make half a minute. Silence and noise get no row, and quiet comes first although loud was
// added first.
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
    // Without an end date the night has no length to divide by: the rows stay, with a percentage
    // of 0.
    night->setEndDate(std::nullopt);
    rows = vm->snoreLevelBreakdown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].percentage, 0);
}

TEST_F(ResultsTest, PlaybackReportsProgressAndNoticesTheEndWithinATick) {
    addClip(30, "a");
    vm->playCurrentSample();
    settle();
    EXPECT_EQ(players.opened, QStringList({QDir(docs.path()).filePath("AudioSessions/n/a.m4a")}));
    EXPECT_TRUE(vm->isPlayingAudio());
    players.state.currentTime = 2.5;
    // One tick is enough to pick up the new position: 2.5 s of a 5 s clip.
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(vm->playbackProgress(), 0.5);
    players.state.playing = false; // the clip ended
    clock.advance(0.1);
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(vm->playbackProgress(), 0);
    // The tick that notices the end must not schedule another one.
    EXPECT_EQ(clock.pendingCount(), 0u);

    vm->playCurrentSample();
    settle();
    EXPECT_EQ(clock.pendingCount(), 1u);
    vm->stopPlayback();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(players.state.stops, 1);
}

TEST_F(ResultsTest, FailuresToStartAClipChangeNothing) {
    const ConsoleCapture console;
    addClip(30, "missing");
    vm->playCurrentSample();
    settle();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Leaves "a" as the sole clip at index 0, so the second failure comes from play() and not from
    // making the player.
    night->removeAudioSample(night->audioSamples().front());
    addClip(30, "a");
    players.state.failPlay = true;
    vm->playCurrentSample();
    settle();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_FALSE(vm->isPreparingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    EXPECT_EQ(console.lines(), QStringList({"Error playing audio sample: file not found",
                                            "Error playing audio sample: no output device"}));
}

TEST_F(ResultsTest, NextAndPreviousStopAndStayInsideTheList) {
    addClip(10, "a");
    addClip(20, "b");
    vm->playCurrentSample();
    settle();
    ASSERT_TRUE(vm->isPlayingAudio());
    // Already at the first clip, so the index can't move, yet the call still stops playback.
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

// Around the clip marked at 100 s, the segments at 70.1, 100 and 129.9 are left out, while 70 and
// 130, exactly 30 s away, are kept. The segment at 300 stays because its clip is not marked. Three
// kept segments give 3 and 97 from the fixture's metrics, and the changes are already saved.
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
    EXPECT_FLOAT_EQ(night->sleepQuality(), 77);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ResultsTest, MarkingWithTheRealMetricsRewritesThreeScoresOnly) {
    vm = makeViewModel(NightMetricFunctions::engine());
    vm->setup(night, &context());
    // Starts run from 0 to 495 s; the first ten segments, 0 to 45 s, are the light ones with low
    // breath.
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

// The index goes from 2 to 1 when c leaves the list, then from 1 to 0 when a does. With the list
// empty it stays at 0 instead of going negative, and playing then does nothing.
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
    settle();
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_TRUE(a->isMarkedNotSnoring());
}

TEST_F(ResultsTest, TappingASegmentPlaysTheFirstClipStrictlyWithin30s) {
    addClip(10, "a");
    addClip(100, "b");
    addClip(110, "c");
    vm->playSampleNearSegment(130); // b is exactly 30 s away, c 20 s
    EXPECT_EQ(vm->currentSampleIndex(), 2);
    settle();
    EXPECT_TRUE(vm->isPlayingAudio());
    // No clip is near 500 s, so the call leaves the selection and the running playback as they
    // were and opens no new player.
    vm->playSampleNearSegment(500);
    settle();
    EXPECT_EQ(vm->currentSampleIndex(), 2);
    EXPECT_TRUE(vm->isPlayingAudio());
    EXPECT_EQ(players.opened.size(), 1);
}

// An unset rating also reads as 0 through the controller, so the stored optional is checked to
// tell "rated 0" from "not rated".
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
    // The second export replaces the earlier share items, leaving the report alone.
    csvPath.reset();
    vm->exportSession();
    EXPECT_EQ(vm->shareItems().size(), 1);
}

TEST_F(ResultsTest, DestroyingTheControllerStopsItsProgressTimer) {
    addClip(10, "a");
    vm->playCurrentSample();
    settle();
    EXPECT_EQ(clock.pendingCount(), 1u);
    vm.reset();
    EXPECT_EQ(clock.pendingCount(), 0u);
    // A tick left behind would run here against the destroyed controller.
    clock.advance(1);
}
TEST_F(ResultsTest, PlayReturnsWhileTheClipDecodesAndPlaysOnceItIsReady) {
    addClip(30, "a");
    GatedPlayers gated({"a"});
    useGatedPlayers(gated);
    QSignalSpy playing(vm.get(), &ResultsViewModel::isPlayingAudioChanged);
    vm->playCurrentSample(); // the decoder is still held here
    EXPECT_FALSE(vm->isPlayingAudio());
    EXPECT_TRUE(vm->isPreparingAudio());
    EXPECT_EQ(clock.pendingCount(), 0u);
    gated.open("a");
    // Runs the event loop until the signal arrives, which also delivers the worker's result. The
    // limit is shorter than the gate's own ten seconds.
    ASSERT_TRUE(playing.wait(5000));
    EXPECT_TRUE(vm->isPlayingAudio());
    EXPECT_FALSE(vm->isPreparingAudio());
    EXPECT_EQ(clock.pendingCount(), 1u);
    EXPECT_EQ(gated.plays("a"), 1);
}

struct WhileDecoding {
    const char* name;
    std::function<void(ResultsViewModel&)> action; ///< done while clip a is still being decoded
    QString plays;                                 ///< the clip that ends up playing, if any
};
// Found by GoogleTest through the argument's namespace, so failures show the case name and not the
// raw bytes.
void PrintTo(const WhileDecoding& c, std::ostream* os) { *os << c.name; }

class ResultsWhileDecoding : public ResultsTest,
                             public testing::WithParamInterface<WhileDecoding> {};

// a's player is handed back last, after whatever the action chose: only the latest choice plays.
TEST_P(ResultsWhileDecoding, OnlyTheLatestChoicePlays) {
    addClip(10, "a");
    addClip(100, "b");
    GatedPlayers gated({"a"});
    useGatedPlayers(gated);
    vm->playCurrentSample();
    GetParam().action(*vm);
    // Clip b must already be playing before a's gate opens, otherwise a's result would not be the
    // late one.
    if (GetParam().plays == "b") {
        ASSERT_TRUE(QTest::qWaitFor([&] { return vm->isPlayingAudio(); }, 5000));
    }
    gated.open("a");
    settle();
    EXPECT_EQ(vm->isPlayingAudio(), !GetParam().plays.isEmpty());
    EXPECT_FALSE(vm->isPreparingAudio());
    EXPECT_EQ(clock.pendingCount(), GetParam().plays.isEmpty() ? 0u : 1u);
    EXPECT_EQ(gated.plays("a"), GetParam().plays == "a" ? 1 : 0);
    EXPECT_EQ(gated.plays("b"), GetParam().plays == "b" ? 1 : 0);
    // Pressing play again may make more than one player for a; the one that played is still held
    // by the controller, and any other must be gone.
    for (const auto& player : gated.made("a"))
        EXPECT_EQ(player->destroyed, player->plays == 0); // dropped results are freed
    if (GetParam().plays == "b") { // the progress is b's
        gated.made("b").front()->state.currentTime = 2.5;
        clock.advance(0.1);
        EXPECT_DOUBLE_EQ(vm->playbackProgress(), 0.5);
    }
}

// NextClip and Stopped expect silence: moving on or stopping also cancels the clip being prepared.
// In OtherClipTapped, 110 s is 10 s from b and 100 s from a.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsWhileDecoding,
    testing::Values(
        WhileDecoding{"PlayPressedAgain", [](ResultsViewModel& vm) { vm.playCurrentSample(); }, "a"},
        WhileDecoding{"OtherClipTapped", [](ResultsViewModel& vm) { vm.playSampleNearSegment(110); },
                      "b"},
        WhileDecoding{"NextClip", [](ResultsViewModel& vm) { vm.nextSample(); }, ""},
        WhileDecoding{"Stopped", [](ResultsViewModel& vm) { vm.stopPlayback(); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResultsTest, AClipDecodedAfterTheScreenClosedReachesNothing) {
    addClip(10, "a");
    GatedPlayers gated({"a"});
    useGatedPlayers(gated);
    vm->playCurrentSample();
    vm.reset();
    gated.open("a");
    // Waits for the worker while the factory it uses, a local of this test, still exists.
    settle();
    ASSERT_EQ(gated.made("a").size(), 1u);
    EXPECT_EQ(gated.plays("a"), 0);
    EXPECT_TRUE(gated.made("a").front()->destroyed);
    EXPECT_EQ(clock.pendingCount(), 0u);
}
} // namespace
