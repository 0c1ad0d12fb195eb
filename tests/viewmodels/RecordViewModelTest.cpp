/*
 * Drives the night controller against fakes and a clock moved by hand, from the countdown through
 * capture, clip writing and auto-saves to the stored night. The fixture wires the fakes to a fresh
 * controller with an in-memory store; a segment enters through deliver(), which scripts its level
 * and has the capture fake hand it over. The tests then read the controller's state, the calls the
 * fakes noted, the stored nights and the log. Scheduler time and the elapsed time given to
 * deliver() are separate, so a test moves whichever one its rule depends on. A clip counts as a
 * record only after its write is reported, which for clips asked for by a stop takes
 * finishWrites().
 */
#include "NightFakes.h"
#include "models/AppPaths.h"
#include "models/ModelContainer.h"
#include "viewmodels/RecordViewModel.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
using Kind = SessionState::Kind;

class RecordViewModelTest : public ::testing::Test {
protected:
    RecordViewModelTest()
        : settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat)),
          logger(dir.filePath("app_log.txt")),
          scheduler(QDateTime(QDate(2025, 3, 12), QTime(23, 0))),
          container(ModelContainer::openInMemory()) {
        // The controller keeps plain pointers to these members. It is built in the constructor
        // body, once they all exist, and as the last member it is destroyed before them.
        vm = std::make_unique<RecordViewModel>(RecordViewModel::Collaborators{
            &capture, &analyzer, &sound, &alarm, &screen, &settings, &logger, &scheduler});
        vm->setup(&container->mainContext());
    }

    // The level goes into the script first, because an analyzer that is not deferred classifies
    // the segment inside capture.deliver(). The scheduler's clock does not move.
    void deliver(double elapsed, SnoreLevel level) {
        analyzer.script.push_back(level);
        capture.deliver(elapsed);
    }
    QString log() {
        // Lines may still be buffered in the logger, so they are flushed before the file is read
        // back.
        logger.flush();
        QFile f(dir.filePath("app_log.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Reads the in-memory container and not fileStore: a test that moved its night to a file needs
    // a reader of its own. A failed fetch looks like an empty store.
    std::vector<SessionPtr> storedNights() {
        return container->mainContext().fetchSessions().value_or(std::vector<SessionPtr>{});
    }
    /// Moves the night onto a store file, starts it and has another connection hold the file's
    /// write lock, so the controller's saves fail until unlock(). The store's path.
    QString startNightOnALockedStore() {
        const QString path = dir.filePath("store.sqlite");
        fileStore = ModelContainer::open(path, nullptr, 0);
        EXPECT_TRUE(fileStore);
        vm->setup(&fileStore->mainContext());
        // Started before the lock is taken, so it is the later saves that meet the locked file.
        vm->startSession();
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &locker), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first
        // statement that needs it, and the controller's saves would still get through.
        EXPECT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        return path;
    }
    // The transaction wrote nothing, so rolling it back only frees the lock. Clearing the pointer
    // keeps TearDown() from closing the connection a second time.
    void unlock() {
        sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(locker);
        locker = nullptr;
    }
    void TearDown() override {
        if (locker) // a test that stopped early
            unlock();
    }
    std::unique_ptr<ModelContainer> fileStore;
    // Set only while the second connection is open, which is how TearDown() knows whether there is
    // something to release.
    sqlite3* locker = nullptr;

    QTemporaryDir dir;
    AppSettings settings;
    AppLogger logger;
    ManualScheduler scheduler;
    std::unique_ptr<ModelContainer> container;
    FakeCapture capture;
    FakeAnalyzer analyzer;
    FakeSleepSound sound;
    FakeAlarm alarm;
    FakeScreen screen;
    std::unique_ptr<RecordViewModel> vm;
};

// Follows a ten-minute delay to its end: 600 s of ticks, a volume that sinks over the last 30 s, a
// closing fade of 3 s, and the capture 3.5 s after the countdown runs out.
TEST_F(RecordViewModelTest, CountdownTicksFadesTheSleepSoundAndStartsAfterTheFadeOut) {
    vm->setSleepDelay(SleepDelay::ten);
    vm->setSelectedSoundscape("rain");
    EXPECT_EQ(sound.prepared, "rain") << "the loop is made while the user still chooses";
    vm->startSession();
    EXPECT_EQ(sound.played, "rain");
    EXPECT_EQ(vm->sessionState(), SessionState::countdown(600));
    scheduler.advance(1);
    EXPECT_EQ(vm->sessionState(), SessionState::countdown(599));
    EXPECT_EQ(vm->formattedCountdown(), "09:59");
    // Still the value from before any volume was set: with 599 s left the fade has not begun.
    EXPECT_EQ(sound.playerVolume, -1.f);

    // The volume is 0.5 × remaining / 30, so 30 s left gives 0.5, 15 s gives 0.25 and 1 s gives
    // about 0.017.
    const std::pair<double, float> fades[] = {{30, 0.5f}, {15, 0.25f}, {1, 0.5f / 30}};
    for (auto [remaining, volume] : fades) {
        // Advances by the difference to the wanted remainder: from 599 by 569 to reach 30, then by
        // 15, then by 14.
        scheduler.advance(vm->countdownRemaining() - remaining);
        EXPECT_FLOAT_EQ(sound.playerVolume, volume) << remaining;
    }
    scheduler.advance(1);
    EXPECT_DOUBLE_EQ(sound.fadedOver, 3.0);
    // The state rests at one second during the closing fade, since the night is not recording
    // until the capture starts.
    EXPECT_EQ(vm->sessionState(), SessionState::countdown(1));
    EXPECT_EQ(capture.starts, 0);
    // 3.4 s is just short of the delayed start and the next 0.1 s reaches it, which pins the delay
    // at 3.5 s from both sides.
    scheduler.advance(3.4);
    EXPECT_EQ(capture.starts, 0);
    scheduler.advance(0.1);
    EXPECT_EQ(vm->sessionState(), SessionState::recording());
    EXPECT_TRUE(log().contains("Session started: " + vm->currentSession()->idString() +
                               ", mode: Snore Episodes"));
}

TEST_F(RecordViewModelTest, SkipAndNoDelayStartAtOnceWithoutSound) {
    vm->setSelectedSoundscape("rain");
    vm->startSession();
    EXPECT_TRUE(sound.played.isEmpty());
    EXPECT_EQ(vm->sessionState(), SessionState::recording());

    // The reset drops the chosen sound as well, so the second start has a countdown but nothing to
    // play.
    vm->resetSession();
    EXPECT_TRUE(sound.prepared.isEmpty()) << "a loop made ahead outlived its selection";
    vm->setSleepDelay(SleepDelay::twenty);
    vm->startSession();
    // With no sound to fade out, the skip starts the capture within the call. The next test shows
    // the skip that has to wait.
    vm->skipToRecording();
    EXPECT_EQ(vm->countdownRemaining(), 0);
    EXPECT_EQ(vm->sessionState(), SessionState::recording());
    EXPECT_EQ(capture.starts, 2);
}

// Skipping while a sound plays puts the capture off until the fade is over. A stop in that gap has
// to cancel the pending start, or the microphone would open on a finished night.
TEST_F(RecordViewModelTest, StopDuringTheFadeOutCancelsTheDelayedStart) {
    vm->setSleepDelay(SleepDelay::ten);
    vm->setSelectedSoundscape("ocean");
    vm->startSession();
    vm->skipToRecording();
    vm->stopSession();
    // Well past the 3.5 s after which the cancelled start would have fired.
    scheduler.advance(10);
    EXPECT_EQ(capture.starts, 0);
    EXPECT_EQ(vm->sessionState(), SessionState::finished());
    // A night stopped before any capture is stored all the same, without segments and with a
    // breathing rate of 15.
    ASSERT_EQ(storedNights().size(), 1u);
    EXPECT_TRUE(storedNights()[0]->segments().empty());
    EXPECT_EQ(storedNights()[0]->breathingRate(), 15.f);
}

// Pause works only while recording and resume only while paused. The calls made while idle, in the
// countdown or in the wrong one of the two states must not reach the capture, so each counter ends
// at 1.
TEST_F(RecordViewModelTest, PauseAndResumeOnlyFromTheirStates) {
    vm->pauseSession();
    vm->resumeSession();
    vm->setSleepDelay(SleepDelay::ten);
    vm->startSession();
    vm->pauseSession();
    EXPECT_EQ(vm->sessionState(), SessionState::countdown(600));
    vm->skipToRecording();
    vm->resumeSession();
    EXPECT_EQ(capture.resumes, 0);
    vm->pauseSession();
    EXPECT_EQ(vm->sessionState(), SessionState::paused());
    // A paused night still keeps the device from going idle.
    EXPECT_TRUE(screen.idleDisabled);
    vm->resumeSession();
    EXPECT_EQ(vm->sessionState(), SessionState::recording());
    EXPECT_EQ(capture.pauses, 1);
    EXPECT_EQ(capture.resumes, 1);
}

TEST_F(RecordViewModelTest, ScreenDimsWakesForFiveSecondsAndRestoresTheSavedBrightness) {
    settings.setScreenDimDelay(10);
    vm->startSession();
    scheduler.advance(9.9);
    EXPECT_FALSE(vm->isScreenDimmed());
    scheduler.advance(0.1);
    EXPECT_TRUE(vm->isScreenDimmed());
    EXPECT_EQ(screen.value, 0);
    // Waking sets a low brightness of 0.3, not the user's own, and the screen dims again after
    // five seconds.
    vm->wakeScreenTemporarily();
    EXPECT_FALSE(vm->isScreenDimmed());
    EXPECT_DOUBLE_EQ(screen.value, 0.3);
    scheduler.advance(5);
    EXPECT_TRUE(vm->isScreenDimmed());
    vm->pauseSession();
    // The pause restores the brightness from before the dimming, 0.8, rather than the 0 or the 0.3
    // set in between.
    EXPECT_DOUBLE_EQ(screen.value, 0.8);
    EXPECT_FALSE(vm->isScreenDimmed());
}

TEST_F(RecordViewModelTest, AlarmIsScheduledOnlyWhenSwitchedOn) {
    settings.setAlarmSoundName("alarm3");
    vm->startSession();
    EXPECT_FALSE(alarm.scheduledAt.isValid());
    vm->setAlarmEnabled(true);
    // A start is accepted while a night is already running, so no reset is needed between the two
    // halves.
    vm->startSession();
    // No alarm time was set, so 07:00 is the default.
    EXPECT_EQ(alarm.scheduledAt.time(), QTime(7, 0));
    EXPECT_EQ(alarm.soundID, "alarm3");
}

TEST_F(RecordViewModelTest, CaptureFailureLogsAndReturnsToIdle) {
    capture.failWith = "no audio input device";
    vm->startSession();
    EXPECT_EQ(vm->sessionState(), SessionState::idle());
    // The session object exists before the capture is tried and stays after the failure; only the
    // state falls back to idle.
    EXPECT_NE(vm->currentSession(), nullptr);
    // The source line number in the log entry changes with edits, so the text before and after it
    // is matched separately.
    EXPECT_TRUE(log().contains("[ERROR] [RecordViewModel.cpp:"));
    EXPECT_TRUE(log().contains("] Error starting recording: no audio input device\n"));
    EXPECT_EQ(vm->startError(), "no audio input device");
}

// Only a night that is capturing is ended by a capture failure; the failure is logged in any state.
TEST_F(RecordViewModelTest, ACaptureFailureStopsAndSavesOnlyACapturingNight) {
    // The state when the failure arrives, the state it must leave behind, and how many capture
    // stops it may cause.
    const struct {
        const char* state;
        const char* after;
        int stops;
    } cases[] = {{"recording", "finished", 1}, {"paused", "finished", 1}, {"finished", "finished", 0},
                 {"idle", "idle", 0}};
    for (const auto& c : cases) {
        vm->startSession();
        deliver(5, SnoreLevel::quiet);
        if (QString(c.state) == "paused")
            vm->pauseSession();
        if (QString(c.state) == "finished")
            vm->stopSession();
        if (QString(c.state) == "idle")
            vm->resetSession();
        ASSERT_EQ(vm->sessionStateName(), c.state);
        // The counters run on through the loop. Reading them after the state is set up leaves out
        // the stop that the "finished" case makes itself.
        const int stopsBefore = capture.stops;
        const std::size_t storedBefore = storedNights().size();
        emit capture.inputFailed(QStringLiteral("the audio input device failed"));

        EXPECT_EQ(vm->sessionStateName(), c.after) << c.state;
        EXPECT_EQ(capture.stops - stopsBefore, c.stops) << c.state;
        if (c.stops > 0) {
            ASSERT_EQ(storedNights().size(), storedBefore + 1) << c.state;
            // The one quiet segment delivered before the failure is kept.
            EXPECT_EQ(vm->currentSession()->segments().size(), 1u);
        }
        vm->resetSession();
    }
    // One entry for each of the four cases, including the two in which the failure changes
    // nothing.
    EXPECT_EQ(log().count("[ERROR] ["), 4);
    EXPECT_EQ(log().count("] Error while recording: the audio input device failed\n"), 4);
}

// An old error must not stay on screen: a start that succeeds clears it, and so does a reset after
// a second failure.
TEST_F(RecordViewModelTest, StartErrorClearsWithTheNextStartAndReset) {
    capture.failWith = "device busy";
    vm->startSession();
    capture.failWith.reset();
    vm->startSession();
    EXPECT_EQ(vm->sessionState(), SessionState::recording());
    EXPECT_TRUE(vm->startError().isEmpty());
    capture.failWith = "device busy";
    vm->startSession();
    vm->resetSession();
    EXPECT_TRUE(vm->startError().isEmpty());
}

// Levels are delivered 5 s apart starting at 5, so a clip's timestamp tells which level caused it.
struct ModeCase {
    const char* mode;
    std::vector<SnoreLevel> levels;
    std::vector<int> clipTimestamps; // clip writes, by elapsed time
};

class RecordingModes : public RecordViewModelTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RecordingModes, KeepWhatTheModeKeeps) {
    const ModeCase& c = GetParam();
    settings.setRecordingMode(c.mode);
    vm->startSession();
    double t = 5;
    for (SnoreLevel level : c.levels) {
        deliver(t, level);
        t += 5;
    }
    std::vector<int> written;
    for (const auto& w : capture.writes)
        written.push_back(int(w.timestamp));
    EXPECT_EQ(written, c.clipTimestamps);
    // The mode decides only which audio is kept. Every level, silence included, still gets its
    // segment record.
    EXPECT_EQ(vm->segments().size(), c.levels.size());
    EXPECT_EQ(vm->segments()[0]->startTime(), 5);
    EXPECT_EQ(vm->segments()[0]->energydB(), 42.5f);
}

// Delivered at 5, 10, 15, 20 and 25 s. Snoring is therefore at 15 and 25, noise at 10 and 20, and
// the silence at 5 gets a clip in no mode.
const std::vector<SnoreLevel> kMixed = {SnoreLevel::silence, SnoreLevel::noise, SnoreLevel::quiet,
                                        SnoreLevel::noise, SnoreLevel::epic};
// The episode modes write no snoring clip here, because the episode begun at 15 is still open when
// the check runs. With sounds, the noises are written as clips of their own. An unknown mode name
// likewise writes nothing by then.
INSTANTIATE_TEST_SUITE_P(
    Modes, RecordingModes,
    ::testing::Values(ModeCase{"Snore Only", kMixed, {15, 25}},
                      ModeCase{"Snore And Sounds", kMixed, {10, 15, 20, 25}},
                      ModeCase{"Snore Episodes", kMixed, {}},
                      ModeCase{"Snore Episodes And Sounds", kMixed, {10, 20}},
                      ModeCase{"no such mode", kMixed, {}}));

// A busy window hands several segments over before the clock moves: each still takes its own
// time, so their clips do not overwrite one file and the chart does not stack them.
TEST_F(RecordViewModelTest, SegmentsHandedOverTogetherKeepTheirOwnTimes) {
    settings.setRecordingMode("Snore And Sounds");
    vm->startSession();
    deliver(5, SnoreLevel::quiet);
    for (int i = 0; i < 3; ++i)
        deliver(22, SnoreLevel::loud);
    deliver(40, SnoreLevel::noise);
    std::vector<double> written, starts;
    for (const auto& w : capture.writes)
        written.push_back(w.timestamp);
    for (const auto& segment : vm->segments())
        starts.push_back(segment->startTime());
    // A segment starts no earlier than 5 s after the one before it: the three handed over at 22
    // get 22, 27 and 32. The last is past 37 already and keeps its 40.
    const std::vector<double> expected = {5, 22, 27, 32, 40};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(starts, expected);
}

TEST_F(RecordViewModelTest, EpisodesJoinSnoringUntilAGapOfMoreThanAMinute) {
    settings.setRecordingMode("Snore Episodes");
    vm->startSession();
    // The gap is counted from the last snoring segment: 105 to 150 is 45 s and joins, 150 to 210
    // is exactly 60 s and stays open, and 150 to 215 is 65 s, so the loud segment closes the
    // episode and begins another.
    const std::pair<double, SnoreLevel> night[] = {
        {100, SnoreLevel::quiet}, {105, SnoreLevel::quiet}, {110, SnoreLevel::silence},
        {150, SnoreLevel::light}, {210, SnoreLevel::silence}, {215, SnoreLevel::loud}};
    for (auto [t, level] : night)
        deliver(t, level);
    ASSERT_EQ(vm->audioSamples().size(), 1u);
    const auto& episode = vm->audioSamples()[0];
    EXPECT_EQ(episode->timestamp(), 100);
    // Three snoring segments of 5 s each; the silence between them adds neither audio nor length.
    EXPECT_EQ(episode->duration(), 15.f);
    // The joined segments were quiet and light, so the episode's level is not taken from them.
    EXPECT_EQ(episode->snoreLevelRaw(), "Loud");
    EXPECT_EQ(vm->openEpisodeSamples(), 5u); // the segment at 215 opened the next episode
    EXPECT_TRUE(log().contains("] Episode #1 saved: duration=15s\n"));
    EXPECT_TRUE(log().contains("] Segment #6: Loud, energy=42.5dB, elapsed=215s\n"));
    // Stored with the episode, not at the next auto-save: its journal is already gone.
    ASSERT_EQ(storedNights().size(), 1u);
    EXPECT_EQ(storedNights()[0]->audioSamples().size(), 1u);

    deliver(275, SnoreLevel::silence); // exactly 60 s: still open
    EXPECT_EQ(vm->openEpisodeSamples(), 5u);
    // More than 60 s after the snoring at 215, so the episode closes. The noise is not added to
    // it, which leaves no open samples.
    deliver(276, SnoreLevel::noise);
    EXPECT_EQ(vm->openEpisodeSamples(), 0u);
    EXPECT_EQ(vm->audioSamples().size(), 2u);
}

// Limits how much audio one episode holds in memory: 250 segments are 1250 s, which gives two
// pieces of 600 s and a rest of 50 s.
TEST_F(RecordViewModelTest, ContinuousSnoringIsWrittenInTenMinutePieces) {
    settings.setRecordingMode("Snore Episodes");
    vm->startSession();
    for (int i = 0; i < 250; ++i)
        deliver(5.0 * (i + 1), SnoreLevel::loud);
    ASSERT_EQ(vm->audioSamples().size(), 2u);
    EXPECT_EQ(vm->audioSamples()[0]->timestamp(), 5);
    EXPECT_EQ(vm->audioSamples()[0]->duration(), 600.f);
    // The second piece starts where the first ended, 5 + 600, so no audio is lost or doubled at
    // the cut.
    EXPECT_EQ(vm->audioSamples()[1]->timestamp(), 605);
    // A fake segment carries 5 samples, so the ten segments left over are 50.
    EXPECT_EQ(vm->openEpisodeSamples(), 50u);
    vm->stopSession();
    EXPECT_TRUE(vm->isWritingAudio());
    // The stop saves at once with the clips it has, and the night is saved again when the last
    // piece is reported. A night is thus in the store even if that write never ends.
    EXPECT_EQ(storedNights()[0]->audioSamples().size(), 2u);
    capture.finishWrites();
    EXPECT_FALSE(vm->isWritingAudio());
    EXPECT_EQ(storedNights()[0]->audioSamples().size(), 3u);
}

TEST_F(RecordViewModelTest, StopWritesTheOpenEpisodeScoresAndStoresTheNight) {
    settings.setRecordingMode("Snore Episodes");
    vm->setSelectedFactorIDs({"alcohol"});
    vm->startSession();
    deliver(5, SnoreLevel::loud);
    // The scored length comes from the scheduler's clock, one hour, and not from the 5 s of
    // elapsed capture time.
    scheduler.advance(3600);
    vm->stopSession();
    EXPECT_FALSE(log().contains("] Session saved:")) << "logged once the episode is in";
    capture.finishWrites();
    EXPECT_EQ(vm->sessionState(), SessionState::finished());
    EXPECT_TRUE(vm->showResults());
    EXPECT_EQ(capture.stops, 1);
    EXPECT_EQ(sound.stops, 1);
    // The stop cancels the alarm without asking whether one was set; none was switched on here.
    EXPECT_EQ(alarm.cancels, 1);
    const auto nights = storedNights();
    ASSERT_EQ(nights.size(), 1u);
    const auto& night = nights[0];
    EXPECT_EQ(night->segments().size(), 1u);
    EXPECT_EQ(night->audioSamples().size(), 1u);
    EXPECT_EQ(night->factorIDs(), QStringList{"alcohol"});
    EXPECT_EQ(night->recordingMode(), "Snore Episodes");
    EXPECT_FLOAT_EQ(analyzer.scoredMinutes, 60.f);
    // The quality score gets the unrounded values. Rounding happens only in the log line, where
    // 12.34 becomes 12.3 and 87.65 becomes 87.7.
    EXPECT_EQ(analyzer.qualityInputs, (std::array<float, 3>{12.34f, 87.65f, 1.25f}));
    EXPECT_EQ(night->sleepQuality(), 60.4f);
    EXPECT_TRUE(log().contains("] Session saved: segments=1, audioSamples=1, snoreScore=12.3, "
                               "breathFlow=87.7, sleepQuality=60\n"));
}

TEST_F(RecordViewModelTest, AFailedClipWriteLeavesNoRecordAndTheNightStillSaves) {
    settings.setRecordingMode("Snore Only");
    vm->startSession();
    // Counts changes of the problem text: one when the write fails, a second when the reset clears
    // it. The good write in between must not raise it.
    QSignalSpy problem(vm.get(), &RecordViewModel::storageProblemChanged);
    capture.failWrites = true;
    deliver(5, SnoreLevel::loud);
    capture.failWrites = false;
    deliver(10, SnoreLevel::loud);
    vm->stopSession();
    EXPECT_EQ(problem.count(), 1);
    EXPECT_EQ(vm->storageProblem(), "No space left on device");
    EXPECT_EQ(vm->lostClipCount(), 1);
    ASSERT_EQ(storedNights().size(), 1u);
    // The lost clip costs only its audio: both segments are stored, and the one sample left is the
    // clip at 10.
    EXPECT_EQ(storedNights()[0]->segments().size(), 2u);
    ASSERT_EQ(storedNights()[0]->audioSamples().size(), 1u);
    EXPECT_EQ(storedNights()[0]->audioSamples()[0]->timestamp(), 10);
    vm->resetSession();
    EXPECT_EQ(vm->storageProblem(), "");
    EXPECT_EQ(vm->lostClipCount(), 0);
    EXPECT_EQ(problem.count(), 2);
}

TEST_F(RecordViewModelTest, AFailedStoreSaveStaysVisibleThroughTheResults) {
    startNightOnALockedStore();
    vm->autoSaveSession();
    EXPECT_FALSE(vm->storageProblem().isEmpty());
    unlock();
    vm->stopSession(); // this save succeeds; the earlier failure is still this night's news
    EXPECT_TRUE(vm->showResults());
    EXPECT_FALSE(vm->storageProblem().isEmpty());
    // A failed store save is a storage problem but loses no clip, so the two are reported
    // separately.
    EXPECT_EQ(vm->lostClipCount(), 0);
    EXPECT_TRUE(log().contains("] Session save failed: "));
    // The message belongs to one night and goes when the next one starts.
    vm->startSession();
    EXPECT_TRUE(vm->storageProblem().isEmpty());
}

// A stop whose save fails is not called saved, and the quit tries the save again.
TEST_F(RecordViewModelTest, AStopThatCouldNotSaveIsSavedAtTheQuit) {
    const QString path = startNightOnALockedStore();
    deliver(5, SnoreLevel::loud);
    vm->stopSession();
    EXPECT_FALSE(log().contains("] Session saved: "));
    unlock();
    vm->saveBeforeQuit();
    EXPECT_TRUE(log().contains("] Session saved: segments=1"));
    // A second container on the same file shows what was really written, not what the controller's
    // own context holds in memory.
    auto reader = ModelContainer::open(path, nullptr, 0);
    ASSERT_TRUE(reader);
    const auto nights = reader->mainContext().fetchSessions(SortOrder::startDateDescending);
    ASSERT_TRUE(nights && nights->size() == 1);
    EXPECT_EQ((*nights)[0]->segments().size(), 1u);
}

// Without a context there is nowhere to store the night, so it ends idle rather than finished, but
// the capture must still be stopped.
TEST_F(RecordViewModelTest, StopWithoutStoreContextStillStopsEverything) {
    vm->setup(nullptr);
    vm->startSession();
    vm->stopSession();
    EXPECT_EQ(vm->sessionState(), SessionState::idle());
    EXPECT_EQ(capture.stops, 1);
    EXPECT_TRUE(storedNights().empty());
}

TEST_F(RecordViewModelTest, AutoSaveLinksOnlyNewRecordsAndOnlyWhileCapturing) {
    vm->setSleepDelay(SleepDelay::ten);
    vm->startSession();
    // The countdown has captured nothing, so the save is skipped and no empty night appears in the
    // store.
    vm->autoSaveSession();
    EXPECT_TRUE(storedNights().empty());
    vm->skipToRecording();
    // Set after the capture began and still obeyed, so the mode is read as segments arrive and not
    // fixed at the start.
    settings.setRecordingMode("Snore Only");
    deliver(5, SnoreLevel::loud);
    vm->autoSaveSession();
    deliver(10, SnoreLevel::loud);
    vm->pauseSession();
    // A paused night still counts as capturing. This second save must add only the records of 10
    // s: linking the first ones again would give three.
    vm->autoSaveSession();
    auto nights = storedNights();
    ASSERT_EQ(nights.size(), 1u);
    EXPECT_EQ(nights[0]->segments().size(), 2u);
    EXPECT_EQ(nights[0]->audioSamples().size(), 2u);
    // The score is worked out over the whole night so far, not over the newly added segments.
    EXPECT_EQ(analyzer.scoredSegments, 2u);
    EXPECT_TRUE(log().contains("] Auto-saved session: segments=2, audioSamples=2, sleepQuality=60\n"));
}

// A clip asked of the writer just before the quit has not reported back yet: the quit waits for
// it (a few seconds at most) so the last save links it, whether the night still records or was
// already stopped.
TEST_F(RecordViewModelTest, QuitWaitsForTheClipWritesAndSavesThemWithTheNight) {
    // Whether the night is stopped before the quit, whether the writer never reports, and how many
    // clips the store must then hold. The stuck case has to come last, because the log keeps its
    // warning and a later case would find it there.
    const struct {
        bool stopFirst;
        bool stuck;
        std::size_t storedClips;
    } cases[] = {{false, false, 1}, {true, false, 1}, {false, true, 0}};
    for (const auto& c : cases) {
        settings.setRecordingMode("Snore Only");
        capture.stuckWrites = c.stuck;
        capture.waitedSeconds.clear();
        vm->startSession();
        analyzer.script.push_back(SnoreLevel::loud);
        // Done without deliver(), which would also report the clip's write; here the write must
        // still be pending when the quit comes.
        emit capture.elapsedTimeChanged(5);
        capture.onSegment(-30.f, std::vector<float>(5, 0.1f), 1.0); // its clip is written, not reported
        if (c.stopFirst)
            vm->stopSession();
        vm->saveBeforeQuit();

        // One bounded wait for each quit. The list is cleared at the top of the loop so that
        // earlier cases do not count.
        ASSERT_EQ(capture.waitedSeconds.size(), 1u);
        EXPECT_LE(capture.waitedSeconds[0], 5.0) << "the quit is held up a few seconds at most";
        const auto nights = storedNights();
        // Nights pile up in the store over the loop, so the current one is looked up instead of
        // taking the first.
        const auto found = std::find(nights.begin(), nights.end(), vm->currentSession());
        ASSERT_NE(found, nights.end()) << c.stopFirst << c.stuck;
        const SessionPtr& night = *found;
        EXPECT_EQ(night->segments().size(), 1u);
        EXPECT_EQ(night->audioSamples().size(), c.storedClips) << c.stopFirst << c.stuck;
        EXPECT_EQ(log().contains("] Quit before 1 of 1 clip writes finished\n"), c.stuck);
        // The quit leaves a running night running, so the writer is released and the night ended
        // before the next case starts.
        capture.stuckWrites = false;
        vm->stopSession();
        capture.finishWrites();
        vm->resetSession();
    }
}

TEST_F(RecordViewModelTest, PeriodicAutoSaveBoundsWhatACrashLoses) {
    vm->startSession();
    deliver(5, SnoreLevel::quiet);
    // One second short of the interval and then the last second, so that both an early and a
    // missing save would show.
    scheduler.advance(RecordViewModel::kAutoSaveSeconds - 1);
    EXPECT_TRUE(storedNights().empty());
    scheduler.advance(1); // a minute in, the night is in the store
    ASSERT_EQ(storedNights().size(), 1u);
    EXPECT_EQ(storedNights()[0]->segments().size(), 1u);
    deliver(10, SnoreLevel::loud);
    scheduler.advance(RecordViewModel::kAutoSaveSeconds - 1);
    EXPECT_EQ(storedNights()[0]->segments().size(), 1u);
    scheduler.advance(1); // and every minute after
    EXPECT_EQ(storedNights()[0]->segments().size(), 2u);
    deliver(15, SnoreLevel::loud);
    scheduler.advance(RecordViewModel::kAutoSaveSeconds);
    EXPECT_EQ(storedNights()[0]->segments().size(), 3u);
    // Repeated saves update the same night instead of adding a new one each time.
    EXPECT_EQ(storedNights().size(), 1u);
}

TEST_F(RecordViewModelTest, SegmentsAfterTheStopAreDropped) {
    vm->startSession();
    // A copy of the first night's callback, standing for a segment still on its way when that
    // night was stopped.
    auto late = capture.onSegment;
    vm->stopSession();
    vm->resetSession();
    vm->startSession();
    analyzer.script.push_back(SnoreLevel::loud);
    // A new night is recording by now, so checking the state alone would let the segment in. It
    // has to be recognised as belonging to the earlier night.
    late(-20.f, std::vector<float>(5, 0.f), 1.0);
    EXPECT_TRUE(vm->segments().empty());
}

// Classification runs off the main thread: a result arrives later than its segment was handed
// over, and the stop waits for the ones still out.
TEST_F(RecordViewModelTest, LateResultsKeepTheirHandOverTimeAndOrderAndTheStopTakesThemIn) {
    settings.setRecordingMode("Snore Episodes");
    vm->startSession();
    // From here the analyzer holds its results back, so segments are handed over without becoming
    // records.
    analyzer.deferred = true;
    deliver(5, SnoreLevel::loud);
    deliver(10, SnoreLevel::silence);
    deliver(15, SnoreLevel::epic);
    // The capture time moves on while the results are out. Stamping them on arrival would give 40
    // instead of 5, 10 and 15.
    emit capture.elapsedTimeChanged(40);
    EXPECT_TRUE(vm->segments().empty());
    scheduler.advance(60);
    // The stop has to collect the three outstanding results before it closes the episode and
    // saves, or the night would be stored empty.
    vm->stopSession();
    capture.finishWrites();

    const auto nights = storedNights();
    ASSERT_EQ(nights.size(), 1u);
    std::vector<std::pair<double, QString>> stored;
    for (const auto& segment : nights[0]->segments())
        stored.emplace_back(segment->startTime(), segment->snoreLevel());
    EXPECT_EQ(stored, (std::vector<std::pair<double, QString>>{{5, "Loud"}, {10, "Silence"}, {15, "Epic"}}));
    ASSERT_EQ(nights[0]->audioSamples().size(), 1u);
    EXPECT_EQ(nights[0]->audioSamples()[0]->timestamp(), 5);
    EXPECT_EQ(nights[0]->audioSamples()[0]->duration(), 10.f); // both snoring segments
}

// 3725.9 s is 1 h, 2 min and 5.9 s; the fraction is cut off, not rounded up.
TEST_F(RecordViewModelTest, FormatsElapsedTime) {
    emit capture.elapsedTimeChanged(3725.9);
    EXPECT_EQ(vm->formattedElapsedTime(), "01:02:05");
}
} // namespace

namespace {
// The episode a crashed night never finished joins that night once its audio is saved from the
// journal; audio of a night that never reached the store goes.
TEST_F(RecordViewModelTest, RecoveredEpisodesJoinTheirStoredNight) {
    // The recovered paths are relative to the documents directory, so it must point at the
    // temporary folder while they are adopted.
    setDocumentsDirectory(dir.path());
    vm->startSession();
    deliver(5, SnoreLevel::quiet);
    vm->stopSession();
    ASSERT_EQ(storedNights().size(), 1u);
    const SessionPtr night = storedNights()[0];
    const QString stored = "AudioSessions/" + night->idString() + "/clip_300.m4a";
    // A fresh id that no stored night has. It is part of the path because a night's clips lie in a
    // folder named by its id.
    const QString orphan = "AudioSessions/" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + "/clip_5.m4a";
    QDir(dir.path()).mkpath(QFileInfo(orphan).path());
    // An empty file is enough: it is there only so that its removal can be seen.
    QFile(dir.filePath(orphan)).open(QIODevice::WriteOnly);

    // Each entry gives the night's id, the start time, the length and the path. section('/', 1, 1)
    // takes the second part of the orphan's path, which turns the folder name back into its id.
    vm->adoptRecoveredEpisodes({{night->id(), 300, 42.25f, stored}, {QUuid::fromString(orphan.section('/', 1, 1)), 5, 3, orphan}});
    // Reset before the assertions below, since a failed ASSERT returns at once and would leave the
    // directory set for later tests.
    setDocumentsDirectory({});

    const std::vector<SessionPtr> nights = storedNights();
    ASSERT_EQ(nights.size(), 1u);
    ASSERT_EQ(nights[0]->audioSamples().size(), 1u);
    const AudioSample& sample = *nights[0]->audioSamples()[0];
    EXPECT_EQ(sample.timestamp(), 300.0);
    EXPECT_FLOAT_EQ(sample.duration(), 42.25f);
    EXPECT_EQ(sample.filePath(), stored);
    // A recovered episode gets the level loud; the entry handed over carries no level of its own.
    EXPECT_EQ(sample.snoreLevelRaw(), rawValue(SnoreLevel::loud));
    EXPECT_FALSE(QFile::exists(dir.filePath(orphan)));
    EXPECT_TRUE(log().contains("Recovered unfinished episode: clip_300.m4a, duration=42s"));
}
} // namespace
