// The sleep-sound player: start volume, procedural loop file, resource lookup, 30-step fade-out,
// failures, and the catalogue in both languages.
#include "SoundTestFakes.h"
#include "app/HeldThreadPool.h"
#include "dsp/SleepSoundSynth.h"
#include "services/SoundscapePlayer.h"
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Member order matters here. The player is built from the scheduler, the factory and a writer that
// captures the address of files, so it is declared after them and destroyed before them.
class SoundscapePlayerTest : public testing::Test {
protected:
    // This body runs after the player member has been built, so the two directories need to exist
    // only by the time a sound is requested. Both start empty, which sends a request to synthesis
    // unless the test puts a resource file in place.
    SoundscapePlayerTest() {
        QDir(dir.path()).mkpath("res");
        QDir(dir.path()).mkpath("tmp");
    }
    QString temporary(const QString& name) const { return dir.path() + "/tmp/" + name; }

    QTemporaryDir dir;
    ManualScheduler scheduler;
    FakeSoundPlayerFactory players;
    FakeSampleFiles files;
    // fixedRandom() returns 0.25 on every draw, so a generated loop is the same each time and a
    // test can compute the expected samples itself.
    SoundscapePlayer player{scheduler, players,
                            SoundAssets{dir.path() + "/res", dir.path() + "/tmp", files.writer(), fixedRandom()}};
    const Soundscape rain = Soundscape::all(true)[0];
};

// With no file in res the player has to synthesise. The samples are compared as a whole with a
// second synthesis from the same constant random source, and a loop count of -1 stands for endless
// repetition.
TEST_F(SoundscapePlayerTest, PlaysTheGeneratedLoopEndlessly) {
    QSignalSpy playing(&player, &SoundscapePlayer::isPlayingChanged);
    player.play(rain);
    const QString path = temporary("rain_generated.caf");
    ASSERT_TRUE(files.written.contains(path));
    EXPECT_EQ(files.written[path], synthesizeSleepSound("rain", fixedRandom()));
    EXPECT_EQ(players.last().path, path);
    EXPECT_EQ(players.last().loops, -1);
    EXPECT_TRUE(players.last().playing);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.current(), rain);
    EXPECT_EQ(playing.count(), 1);
}

// The cap is an upper limit and not a scale: 0.8 is cut to 0.5, while 0.1 and 0.5 pass unchanged.
TEST_F(SoundscapePlayerTest, StartVolumeIsCappedAtOneHalf) {
    for (auto [volume, expected] : {std::pair{0.8f, 0.5f}, {0.1f, 0.1f}, {0.5f, 0.5f}}) {
        player.setVolume(volume);
        player.play(rain);
        EXPECT_FLOAT_EQ(players.last().volume, expected) << volume;
    }
}

TEST_F(SoundscapePlayerTest, CountdownFadeSetsOnlyThePlayingSoundsVolume) {
    EXPECT_FALSE(player.setPlayerVolume(0.2f));
    player.setVolume(0.4f);
    player.play(rain);
    EXPECT_TRUE(player.setPlayerVolume(0.2f));
    EXPECT_FLOAT_EQ(players.last().volume, 0.2f);
    EXPECT_FLOAT_EQ(player.volume(), 0.4f);
}

// The touched file is empty, which is enough because the fake player never opens its path. An
// empty written map shows that the lookup came before any synthesis.
TEST_F(SoundscapePlayerTest, ResourceFileWinsAndNothingIsSynthesised) {
    touchFile(dir.path() + "/res/звук дождя.m4a");
    player.play(rain);
    EXPECT_EQ(players.last().path, dir.path() + "/res/звук дождя.m4a");
    EXPECT_TRUE(files.written.isEmpty());
}

// The factory shares each state with its player, so the first one can still be inspected after the
// second sound has taken over. Entry 5 of the catalogue is the fan.
TEST_F(SoundscapePlayerTest, PlayingAnotherSoundStopsTheFirst) {
    player.play(rain);
    player.play(Soundscape::all(true)[5]);
    EXPECT_TRUE(players.players[0]->stopped);
    EXPECT_EQ(player.currentSoundscapeId(), "fan");
}

TEST_F(SoundscapePlayerTest, FadeOutLowersOneThirtiethPerTickThenStops) {
    player.setVolume(0.3f);
    player.play(rain);
    player.fadeOut(3);
    for (int tick = 1; tick <= 29; ++tick) {
        scheduler.advance(0.1);
        // The tolerance absorbs float rounding that builds up over the repeated steps.
        ASSERT_NEAR(players.last().volume, 0.3f - 0.01f * float(tick), 1e-5) << tick;
        ASSERT_TRUE(player.isPlaying());
    }
    scheduler.advance(0.1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(players.last().stopped);
    EXPECT_FALSE(player.current().has_value());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// No tick may be scheduled, or it would later act on a sound started after this call.
TEST_F(SoundscapePlayerTest, FadeOutWithNothingPlayingChangesNothing) {
    player.fadeOut(3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(SoundscapePlayerTest, ASecondFadeReplacesTheFirst) {
    player.play(rain);
    // The first fade would end at 3.0 s. The second starts at 1.5 s and ends at 4.5 s, so the
    // check at 3.1 s falls between the two ends and the last advance lands on the second.
    player.fadeOut(3);
    scheduler.advance(1.5);
    player.fadeOut(3); // restarts from the lowered volume
    scheduler.advance(1.6);
    EXPECT_TRUE(player.isPlaying()); // the first fade's 30th tick no longer stops it
    scheduler.advance(1.4);
    EXPECT_FALSE(player.isPlaying());
}

// The pending count matters as much as the silence: a tick left behind could lower or stop the
// next sound.
TEST_F(SoundscapePlayerTest, StopDuringAFadeCancelsIt) {
    player.play(rain);
    player.fadeOut(3);
    player.stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_FALSE(player.isPlaying());
}

// The picker's preview is made on a worker: what played goes on until the new loop is ready,
// which then starts as play() would start it.
TEST_F(SoundscapePlayerTest, PreviewStartsTheLoopOnceItIsMade) {
    player.play(rain);
    ASSERT_TRUE(player.preview("fan"));
    EXPECT_EQ(player.currentSoundscapeId(), "rain") << "the tap returns before the loop is made";
    // Both waits are needed, in this order: the first lets the worker finish the loop, the second
    // runs the event that hands it to the player on this thread.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(player.currentSoundscapeId(), "fan");
    EXPECT_TRUE(players.players[0]->stopped);
    const QString path = temporary("fan_generated.caf");
    EXPECT_TRUE(files.written.contains(path));
    EXPECT_EQ(players.last().path, path);
    EXPECT_EQ(players.last().loops, -1);
    EXPECT_TRUE(players.last().playing);
    // An unknown id is refused at once through the return value, with no worker to wait for.
    EXPECT_FALSE(player.preview("nope"));
}

// The night's start plays a loop made ahead on a worker instead of synthesising it on the main
// thread; another sound than the one made ahead is still made at once.
TEST_F(SoundscapePlayerTest, PlayStartsTheLoopMadeAheadForThatSound) {
    ASSERT_TRUE(player.prepare("fan"));
    QThreadPool::globalInstance()->waitForDone();
    const QString path = temporary("fan_generated.caf");
    ASSERT_TRUE(files.written.contains(path));
    // Preparing already creates the player, so the count is 1 before anything sounds. It must
    // still be 1 after play(), which proves that the same player was started.
    ASSERT_EQ(players.players.size(), 1u);
    EXPECT_FALSE(players.last().playing) << "made ahead, not played";
    // Forgetting the first write makes a second synthesis of the same path visible.
    files.written.clear();
    ASSERT_TRUE(player.play("fan"));
    EXPECT_TRUE(files.written.isEmpty()) << "the loop was synthesised again";
    ASSERT_EQ(players.players.size(), 1u);
    EXPECT_TRUE(players.last().playing);
    EXPECT_EQ(player.currentSoundscapeId(), "fan");

    ASSERT_TRUE(player.prepare("fan"));
    QThreadPool::globalInstance()->waitForDone(); // the fake files are not for two threads
    ASSERT_TRUE(player.play("rain")) << "not the sound made ahead";
    EXPECT_TRUE(files.written.contains(temporary("rain_generated.caf")));
    EXPECT_EQ(player.currentSoundscapeId(), "rain");
    EXPECT_FALSE(player.prepare("nope"));
}

// Tapping through the sounds in the picker must not wait for a loop still being made.
TEST_F(SoundscapePlayerTest, AnotherChoiceDoesNotWaitForTheLoopBeingMade) {
    {
        // The inner block ends the hold before waitForDone(), since the queued loops cannot be
        // made while it lasts. Both requests are therefore pending together, and the later one,
        // rain, has to win.
        HeldThreadPool held; // no loop can be made until it goes
        ASSERT_TRUE(player.prepare("fan"));
        ASSERT_TRUE(player.prepare("rain"));
    }
    QThreadPool::globalInstance()->waitForDone();
    // Counted once the workers are idle, so a player added afterwards can only come from play()
    // making the loop anew.
    const std::size_t made = players.players.size();
    ASSERT_TRUE(player.play("rain"));
    EXPECT_EQ(players.players.size(), made) << "the loop made ahead was not the one played";
    EXPECT_EQ(player.currentSoundscapeId(), "rain");
}

// Whatever the user did after the tap wins over a preview still being made.
TEST_F(SoundscapePlayerTest, ALaterRequestDropsAPendingPreview) {
    // The sound left at the end differs by case: none after stop, rain after play or fade, waves
    // after a second preview. The shared check is therefore only that fan did not take over.
    const std::pair<const char*, std::function<void(SoundscapePlayer&)>> cases[] = {
        {"stop", [](SoundscapePlayer& p) { p.stop(); }},
        {"play", [this](SoundscapePlayer& p) { p.play(rain); }},
        {"fade", [this](SoundscapePlayer& p) { p.play(rain); p.fadeOut(3); }},
        {"preview", [](SoundscapePlayer& p) { p.preview("waves"); }},
    };
    for (const auto& [name, action] : cases) {
        player.stop();
        ASSERT_TRUE(player.preview("fan"));
        action(player);
        QThreadPool::globalInstance()->waitForDone();
        // Gives a late result for fan its chance to arrive; without this the check could pass
        // merely because the event had not run.
        QCoreApplication::processEvents();
        EXPECT_NE(player.currentSoundscapeId(), "fan") << name;
    }
}

// An empty error string lets that step succeed, so each case breaks exactly one of opening,
// playing and writing.
struct FailureCase {
    const char* name;
    QString createError, playError, writeError;
    std::string expectedOutput;
};

class SoundscapeFailure : public SoundscapePlayerTest, public testing::WithParamInterface<FailureCase> {};

// The whole captured output is compared, so an extra or repeated line fails as well as a missing
// one.
TEST_P(SoundscapeFailure, PrintsItsLineAndStaysStopped) {
    players.createError = GetParam().createError;
    players.playError = GetParam().playError;
    files.failure = GetParam().writeError;
    testing::internal::CaptureStdout();
    player.play(rain);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().expectedOutput);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.current().has_value());
}

// A failed write prints two lines, because the lookup then finds no file to play. The other two
// cases get past the file and print one line. The lambda turns the case name into the test name,
// so it must hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundscapeFailure,
    testing::Values(
        FailureCase{"FileNotWritten", "", "", "disk full",
                    "Error generating soundscape: disk full\nSoundscape file not found: звук дождя\n"},
        FailureCase{"PlayerCannotOpen", "bad file", "", "", "Error playing soundscape: bad file\n"},
        FailureCase{"NoOutputDevice", "", "no device", "", "Error playing soundscape: no device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both directories are null strings, so there is neither a resource to find nor a place to write.
TEST_F(SoundscapePlayerTest, MissingTemporaryDirectoryStaysStopped) {
    SoundscapePlayer noTemp{scheduler, players, SoundAssets{QString(), QString(), files.writer(), fixedRandom()}};
    testing::internal::CaptureStdout();
    noTemp.play(rain);
    const std::string output = testing::internal::GetCapturedStdout();
    // rfind() with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(output.rfind("Error generating soundscape: ", 0), 0u);
    EXPECT_NE(output.find("Soundscape file not found: звук дождя\n"), std::string::npos);
    EXPECT_FALSE(noTemp.isPlaying());
}

TEST(Soundscape, CatalogueInBothLanguages) {
    const QList<Soundscape> en = Soundscape::all(true);
    const QList<Soundscape> ru = Soundscape::all(false);
    ASSERT_EQ(en.size(), 6);
    ASSERT_EQ(ru.size(), 6);
    const QStringList ids{"rain", "forest", "white_noise", "waves", "campfire", "fan"};
    // File names stay Russian even in the English list, as they are lookup keys and not display
    // text. The campfire file is spelled with е while its shown name has ё, so the two must not be
    // unified.
    const QStringList files{"звук дождя", "звук леса", "белый шум", "волны", "Костер", "Вентилятор"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(en[k].id, ids[k]);
        EXPECT_EQ(en[k].fileName, files[k]);
        EXPECT_EQ(ru[k].iconName, en[k].iconName);
    }
    EXPECT_EQ(en[4].name, "Campfire");
    EXPECT_EQ(ru[4].name, "Костёр");
    EXPECT_NE(en[0], ru[0]); // a kept entry compares unequal after a language switch
    EXPECT_NE(qHash(en[0]), qHash(ru[0]));
}
} // namespace
