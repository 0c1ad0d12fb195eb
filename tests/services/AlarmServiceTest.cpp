// The alarm: next-occurrence timing, the "sleep_alarm" notification, ringing with a resource file
// or a synthesised tone, the 60-step rise, cancel, failures, and the bedtime reminder.
#include "SoundTestFakes.h"
#include "dsp/AlarmToneSynth.h"
#include "models/AppSettings.h"
#include "platform/AudioFiles.h"
#include "platform/FakeNotificationDelivery.h"
#include "platform/NotificationCenter.h"
#include "services/AlarmService.h"
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {
// Shared fixture. Each member takes references to the ones declared above it, so declaration order
// is also the required construction order: the alarm needs the settings, clock, players and
// center, and the spy needs the alarm. The constructor body runs last, so the res and tmp folders
// appear after the service has been built.
class AlarmServiceTest : public testing::Test {
protected:
    AlarmServiceTest() {
        QDir(dir.path()).mkpath("res");
        QDir(dir.path()).mkpath("tmp");
        settings.setAlarmVolume(0.6);
        // With the gradual rise off, the player starts at the full 0.6. The tests of the rise
        // switch it on before scheduling.
        settings.setAlarmGradualIncrease(false);
    }
    QString resource(const QString& name) const { return dir.path() + "/res/" + name; }
    QString temporary(const QString& name) const { return dir.path() + "/tmp/" + name; }

    QTemporaryDir dir;
    AppSettings settings{std::make_unique<QSettings>(dir.path() + "/settings.ini", QSettings::IniFormat)};
    // The clock stands at 23:30, so an alarm for 7:00 is due 7.5 h or 27,000 s later, and one for
    // 23:31 after 60 s.
    ManualScheduler scheduler{QDateTime(QDate(2025, 3, 12), QTime(23, 30))};
    FakeSoundPlayerFactory players;
    QList<ShownNotification> shown;
    NotificationCenter center{QString(), scheduler, std::make_unique<FakeNotificationDelivery>(&shown)};
    FakeSampleFiles files;
    AlarmService alarm{settings, scheduler, players, center,
                       SoundAssets{dir.path() + "/res", dir.path() + "/tmp", files.writer(), fixedRandom()}};
    QSignalSpy triggered{&alarm, &AlarmService::alarmTriggered};
};

// The delay is counted from `now`, and alarmAt is handed over whole, including the date and
// seconds that the timing is meant to disregard.
struct TimingCase {
    const char* name;
    QTime now;
    QDateTime alarmAt;
    double expectedDelaySeconds;
};

class AlarmTiming : public AlarmServiceTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(AlarmTiming, FiresAtTheNextOccurrenceOfTheHourAndMinute) {
    scheduler.setNow(QDateTime(QDate(2025, 3, 12), GetParam().now));
    alarm.scheduleAlarm(GetParam().alarmAt, "alarm1");
    EXPECT_TRUE(alarm.isAlarmActive());
    // The service reports back the value it was given, even where the firing moment differs: the
    // 2019 date stays 2019.
    EXPECT_EQ(alarm.alarmTime(), GetParam().alarmAt);
    const QDateTime target = scheduler.now().addSecs(qint64(GetParam().expectedDelaySeconds));
    EXPECT_EQ(center.nextFireDate("sleep_alarm"), target);

    // Stopping one second short and then adding that second pins the moment from both sides, so a
    // timer that is early or late by a second fails.
    scheduler.advance(GetParam().expectedDelaySeconds - 1);
    EXPECT_EQ(triggered.count(), 0);
    scheduler.advance(1);
    EXPECT_EQ(triggered.count(), 1);
    // Active means armed and waiting. Once the alarm fires it is no longer active but ringing, and
    // the two flags are separate.
    EXPECT_FALSE(alarm.isAlarmActive());
    EXPECT_TRUE(alarm.isRinging());
}

// The third row gives 07:00:42 in 2019 and still expects 3600 s from 6:00, not 3642, so seconds
// are dropped along with the date. In the last row the time equals now, which counts as already
// past and gives a full day rather than zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmTiming,
    testing::Values(
        TimingCase{"LateEveningRollsToTomorrow", QTime(23, 30), QDateTime(QDate(2025, 3, 12), QTime(7, 0)), 7.5 * 3600},
        TimingCase{"EarlyMorningSameDay", QTime(6, 0), QDateTime(QDate(2025, 3, 12), QTime(7, 0)), 3600},
        TimingCase{"DatePartIgnored", QTime(6, 0), QDateTime(QDate(2019, 1, 2), QTime(7, 0, 42)), 3600},
        TimingCase{"ExactlyNowMeansTomorrow", QTime(7, 0), QDateTime(QDate(2025, 3, 12), QTime(7, 0)), 24 * 3600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmServiceTest, HourMinuteOverloadAndNotificationTexts) {
    alarm.scheduleAlarm(7, 15, "alarm1");
    const QList<NotificationRequest> pending = center.pendingRequests();
    ASSERT_EQ(pending.size(), 1);
    // The trailing false marks a one-shot request. The bedtime reminder is the repeating kind.
    EXPECT_EQ(pending[0], (NotificationRequest{"sleep_alarm", "Пора просыпаться",
                                               "Доброе утро! Ваша сессия сна завершена.", 7, 15, false}));
}

TEST_F(AlarmServiceTest, WithoutResourceFileRingsTheGeneratedToneTenMoreTimes) {
    alarm.scheduleAlarm(7, 0, "alarm1");
    scheduler.advance(7.5 * 3600);
    const QString path = temporary("alarm_alarm1.caf");
    ASSERT_TRUE(files.written.contains(path));
    // Exact equality works because the service and this call both get fixedRandom(), so the two
    // syntheses must agree sample for sample.
    EXPECT_EQ(files.written[path], synthesizeAlarmTone("alarm1", fixedRandom()));
    EXPECT_EQ(players.last().path, path);
    EXPECT_EQ(players.last().loops, 10);
    EXPECT_TRUE(players.last().playing);
    EXPECT_FLOAT_EQ(players.last().volume, 0.6f);
}

// Synthesising and decoding the tone held a frame when the alarm rang: the file and its player are
// made on a worker a minute ahead, and ringing only starts that player.
TEST_F(AlarmServiceTest, TheSoundIsMadeAMinuteBeforeItRings) {
    alarm.scheduleAlarm(7, 0, "piano");
    // Leaves 61 s to go, one second before the preparation is due. The next step of 30 s crosses
    // that mark with 31 s left, and the last step of 31 s reaches the ring itself.
    scheduler.advance(7.5 * 3600 - 61);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(files.written.isEmpty()) << "nothing is made hours ahead";
    scheduler.advance(30);
    // The worker runs on the global pool, outside the manual clock, so the test has to wait for it
    // before reading what it wrote.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(files.written.contains(temporary("alarm_piano.caf")));
    ASSERT_EQ(players.players.size(), 1u);
    EXPECT_FALSE(players.last().playing);
    // Emptied so that a second synthesis at ringing time would show up as a new entry.
    files.written.clear();
    scheduler.advance(31);
    EXPECT_TRUE(files.written.isEmpty()) << "ringing made the tone again";
    ASSERT_EQ(players.players.size(), 1u);
    EXPECT_TRUE(players.last().playing);
    EXPECT_EQ(players.last().loops, 10);
}

struct LookupCase {
    const char* name;
    QString soundID;
    QStringList resourceFiles;
    QString expectedFile; // in res/, or "tmp:" + generated file
};

class AlarmSoundLookup : public AlarmServiceTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(AlarmSoundLookup, PrefersMp3ThenM4aThenTheGeneratedTone) {
    // The files must exist before the clock moves, since the lookup is done on the way to the
    // ring.
    for (const QString& file : GetParam().resourceFiles)
        touchFile(resource(file));
    alarm.scheduleAlarm(7, 0, GetParam().soundID);
    scheduler.advance(8 * 3600);
    const QString expected = GetParam().expectedFile.startsWith("tmp:")
                                 ? temporary(GetParam().expectedFile.mid(4))
                                 : resource(GetParam().expectedFile);
    EXPECT_EQ(players.last().path, expected);
}

// A catalogue id is translated to its file name, so alarm2 finds "Будильник 2" while a file called
// alarm2.mp3 is passed over. An id outside the catalogue is itself the base name. An empty id
// still yields a tone, in alarm_.caf.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmSoundLookup,
    testing::Values(
        LookupCase{"CatalogueMp3", "alarm2", {"Будильник 2.mp3", "Будильник 2.m4a"}, "Будильник 2.mp3"},
        LookupCase{"CatalogueM4a", "alarm2", {"Будильник 2.m4a"}, "Будильник 2.m4a"},
        LookupCase{"CatalogueIdIsNotTheFileName", "alarm2", {"alarm2.mp3"}, "tmp:alarm_alarm2.caf"},
        LookupCase{"UnknownIdAsBaseName", "my_tone", {"my_tone.m4a"}, "my_tone.m4a"},
        LookupCase{"UnknownIdGenerated", "chimes", {}, "tmp:alarm_chimes.caf"},
        LookupCase{"EmptyId", "", {}, "tmp:alarm_.caf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmServiceTest, GradualRiseReachesTheVolumeInSixtyStepsAndStops) {
    settings.setAlarmGradualIncrease(true);
    alarm.scheduleAlarm(23, 31, "alarm1");
    scheduler.advance(60);
    EXPECT_EQ(players.last().volume, 0.0f);
    // The rise takes 15 s in 60 steps, 0.25 s each. After 3.75 s that is 15 steps, and 15/60 of
    // 0.6 is 0.15.
    scheduler.advance(3.75);
    EXPECT_NEAR(players.last().volume, 0.15f, 1e-6);
    scheduler.advance(15 - 3.75);
    EXPECT_NEAR(players.last().volume, 0.6f, 1e-6);
    EXPECT_EQ(scheduler.pendingCount(), 0u); // the rise timer stopped itself
    scheduler.advance(30);
    EXPECT_NEAR(players.last().volume, 0.6f, 1e-6);
}

TEST_F(AlarmServiceTest, CancelWhileRingingSilencesAndRemovesTheNotification) {
    settings.setAlarmGradualIncrease(true);
    alarm.scheduleAlarm(23, 31, "alarm1");
    // Two seconds into the ring the rise timer is still running, so the empty scheduler at the end
    // shows that cancelling stops it too.
    scheduler.advance(62);
    center.add({"sleep_alarm", "t", "b", 7, 0, false}); // a pending request again
    // Attached after the ring began, so the single signal counted is the change back to silence.
    QSignalSpy ringing(&alarm, &AlarmService::isRingingChanged);
    alarm.cancelAlarm();
    EXPECT_TRUE(players.last().stopped);
    EXPECT_FALSE(alarm.isRinging());
    EXPECT_EQ(ringing.count(), 1);
    EXPECT_FALSE(alarm.alarmTime().isValid());
    EXPECT_TRUE(center.pendingRequests().isEmpty());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(AlarmServiceTest, CancelBeforeTheMomentDisarmsEverything) {
    alarm.scheduleAlarm(7, 0, "alarm1");
    alarm.scheduleAlarm(6, 0, "alarm1"); // replaces the first
    EXPECT_EQ(center.pendingRequests().size(), 1);
    alarm.cancelAlarm();
    EXPECT_FALSE(alarm.isAlarmActive());
    // A whole day passes both 6:00 and 7:00, so a timer left over from either schedule would fire
    // here. No player exists either, so the preparation ahead of the ring was disarmed as well.
    scheduler.advance(24 * 3600);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_TRUE(players.players.empty());
}

// At most one of the three errors is set per row, and expectedLine is the complete standard
// output, where empty means that nothing may be printed.
struct FailureCase {
    const char* name;
    QString createError, playError, writeError;
    std::string expectedLine;
};

class AlarmFailure : public AlarmServiceTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AlarmFailure, StillReportsTheAlarmAndStaysSilent) {
    players.createError = GetParam().createError;
    players.playError = GetParam().playError;
    files.failure = GetParam().writeError;
    alarm.scheduleAlarm(7, 0, "alarm1");
    // Capture covers the whole advance, so a message printed while the sound is prepared would
    // count as well as one printed at the ring.
    testing::internal::CaptureStdout();
    scheduler.advance(8 * 3600);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().expectedLine);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(alarm.isRinging());
    alarm.cancelAlarm(); // nothing left to stop
}

// A player that cannot be created and one that cannot play log the same kind of line, once. A tone
// that cannot be written leaves no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlarmFailure,
    testing::Values(FailureCase{"PlayerCannotOpen", "bad file", "", "", "Error playing alarm: bad file\n"},
                    FailureCase{"NoOutputDevice", "", "no output device", "", "Error playing alarm: no output device\n"},
                    FailureCase{"ToneNotWritten", "", "", "disk full", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlarmServiceTest, UnwritableTemporaryDirectoryGivesNoSound) {
    // The writer refuses everything, so the result must be nullopt and not a path to a file that
    // was never made.
    AlarmService noTemp{settings, scheduler, players, center,
                        SoundAssets{QString(), dir.path() + "/missing", [](auto&&...) { return false; }, fixedRandom()}};
    EXPECT_FALSE(noTemp.generateAlarmTone("alarm1").has_value());
    EXPECT_FALSE(noTemp.generateAlarmTone("../escape").has_value());
}

TEST_F(AlarmServiceTest, ReminderIsRepeatingAndReplacedAndRemoved) {
    AlarmService::scheduleReminder(22, 0, center);
    // Both calls use the "sleep_reminder" identifier, so 22:45 takes the place of 22:00 instead of
    // adding a second request.
    AlarmService::scheduleReminder(22, 45, center);
    const NotificationRequest expected{"sleep_reminder", "Мониторинг сна",
                                       "Не забудьте запустить запись перед сном", 22, 45, true};
    ASSERT_EQ(center.pendingRequests(), QList<NotificationRequest>{expected});
    AlarmService::cancelReminder(center);
    EXPECT_TRUE(center.pendingRequests().isEmpty());
}

TEST_F(AlarmServiceTest, PermissionFollowsTheNotificationService) {
    EXPECT_TRUE(AlarmService::requestNotificationPermission(center));
    NotificationCenter none{QString(), scheduler, std::make_unique<FakeNotificationDelivery>(&shown, false)};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(AlarmService::requestNotificationPermission(none));
    // rfind with position 0 tests for a prefix: the reason after the colon is left open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Notification permission error: ", 0), 0u);
}

TEST(AlarmSound, CatalogueHasFiveEntriesInOrder) {
    const QList<AlarmSound>& all = AlarmSound::all();
    ASSERT_EQ(all.size(), 5);
    for (int k = 0; k < 5; ++k) {
        const QString name = QString("Будильник %1").arg(k + 1);
        // The display name and the file base name are the same text, which is how the lookup gets
        // from alarm1 to "Будильник 1".
        EXPECT_EQ(all[k], (AlarmSound{QString("alarm%1").arg(k + 1), name, "alarm.fill", name}));
    }
}
} // namespace

namespace {
// The real writer: the tone must come back from the file sample for sample.
TEST(AlarmToneFile, GeneratedToneIsAFloatCafOfEightSeconds) {
    QTemporaryDir dir;
    AppSettings settings{std::make_unique<QSettings>(dir.path() + "/s.ini", QSettings::IniFormat)};
    ManualScheduler scheduler;
    FakeSoundPlayerFactory players;
    NotificationCenter center{QString(), scheduler, nullptr};
    AlarmService alarm{settings, scheduler, players, center,
                       SoundAssets{QString(), dir.path(), SoundAssets::system().writeFile, fixedRandom()}};
    for (int pass = 0; pass < 2; ++pass) { // rewritten, not appended, on every call
        const std::optional<QString> path = alarm.generateAlarmTone("piano");
        ASSERT_EQ(path, dir.path() + "/alarm_piano.caf");
        const std::optional<DecodedAudio> audio = decodeAudioFile(*path);
        ASSERT_TRUE(audio.has_value());
        EXPECT_EQ(audio->sampleRate, 22050);
        // Exact comparison is possible because the file stores floats; 16-bit samples would come
        // back rounded.
        EXPECT_EQ(audio->samples, synthesizeAlarmTone("piano", fixedRandom()));
    }
}
} // namespace
