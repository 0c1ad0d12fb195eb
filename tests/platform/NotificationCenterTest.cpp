// The local-notification centre: delivery at the calendar moment, replacement and removal by
// identifier, repeating re-arm, persistence across a restart, and a missing notification service.
#include "FakeNotificationDelivery.h"
#include "platform/NotificationCenter.h"
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Every centre a test makes shares the same store file, clock and list of shown notifications, so
// destroying one and making another acts as an app restart. The clock starts at 21:00, which puts
// the reminder 1.5 hours ahead and the alarm 10 hours ahead, on the next day.
class NotificationCenterTest : public testing::Test {
protected:
    // The delivery writes into the fixture's list, so what was shown can still be read after the
    // centre is gone.
    std::unique_ptr<NotificationCenter> makeCenter(bool available = true) {
        return std::make_unique<NotificationCenter>(
            store, scheduler, std::make_unique<FakeNotificationDelivery>(&shown, available));
    }

    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString store = QDir(dir.path()).filePath("pending_notifications.json");
    ManualScheduler scheduler{QDateTime(QDate(2025, 3, 12), QTime(21, 0))};
    QList<ShownNotification> shown;
    // The last three values are hour, minute and whether the request repeats each day.
    const NotificationRequest reminder{"sleep_reminder", "Title", "Body", 22, 30, true};
    const NotificationRequest alarm{"sleep_alarm", "Wake", "Morning", 7, 0, false};
};

TEST_F(NotificationCenterTest, DeliversAOneOffAtItsMomentAndForgetsIt) {
    auto center = makeCenter();
    center->add(alarm);
    EXPECT_EQ(center->nextFireDate("sleep_alarm"), QDateTime(QDate(2025, 3, 13), QTime(7, 0)));
    // From 21:00 this stops at 06:59:59, one second before the alarm is due.
    scheduler.advance(10 * 3600 - 1);
    EXPECT_TRUE(shown.isEmpty());
    scheduler.advance(1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].title, "Wake");
    EXPECT_EQ(shown[0].body, "Morning");
    EXPECT_TRUE(center->pendingRequests().isEmpty());
}

TEST_F(NotificationCenterTest, RepeatingRequestIsReArmedForTheNextDay) {
    auto center = makeCenter();
    center->add(reminder);
    scheduler.advance(1.5 * 3600);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(center->nextFireDate("sleep_reminder"), QDateTime(QDate(2025, 3, 13), QTime(22, 30)));
    // A full day after 22:30 is the re-armed moment itself, so the second delivery is due exactly
    // at the end of this step.
    scheduler.advance(24 * 3600);
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(NotificationCenterTest, AddingTheSameIdentifierReplacesAndRemovalCancels) {
    auto center = makeCenter();
    center->add(reminder);
    NotificationRequest later = reminder;
    later.hour = 23;
    later.minute = 0;
    later.body = "Later";
    center->add(later);
    center->add(alarm);
    // An identifier with no pending request is passed over and does not stop the others from being
    // removed.
    center->removePendingNotificationRequests({"sleep_alarm", "unknown"});
    ASSERT_EQ(center->pendingRequests(), QList<NotificationRequest>{later});
    // The step runs past 22:30 and ends at 23:00, so a single notification shows that the replaced
    // time no longer fires.
    scheduler.advance(2 * 3600);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].body, "Later");
    EXPECT_EQ(scheduler.now().time(), QTime(23, 0));
}

TEST_F(NotificationCenterTest, PendingRequestsSurviveARestart) {
    // This centre is destroyed at the end of the statement, so the reminder can reach the next one
    // only through the store file.
    makeCenter()->add(reminder);
    auto center = makeCenter();
    center->add(alarm);
    center.reset();
    center = makeCenter();
    EXPECT_EQ(center->pendingRequests().size(), 2);
    scheduler.advance(10 * 3600);
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(NotificationCenterTest, RequestsMissedWhileNotRunningAreDroppedOrReArmed) {
    auto center = makeCenter();
    center->add(reminder);
    center->add(alarm);
    // The centre goes before the clock moves, so neither request can be delivered at its moment.
    center.reset();
    scheduler.setNow(QDateTime(QDate(2025, 3, 13), QTime(8, 0))); // both moments passed, app closed
    center = makeCenter();
    EXPECT_EQ(center->pendingRequests(), QList<NotificationRequest>{reminder});
    EXPECT_EQ(center->nextFireDate("sleep_reminder"), QDateTime(QDate(2025, 3, 13), QTime(22, 30)));
}

TEST_F(NotificationCenterTest, WithoutANotificationServiceDeliveryIsLoggedAndNothingFails) {
    auto center = makeCenter(false);
    QString error;
    EXPECT_FALSE(center->requestAuthorization(&error));
    EXPECT_FALSE(error.isEmpty());
    QSignalSpy delivered(center.get(), &NotificationCenter::delivered);
    center->add(alarm);
    // The capture must begin before the clock moves, as the log line is printed during the
    // advance.
    testing::internal::CaptureStdout();
    scheduler.advance(10 * 3600);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("sleep_alarm"), std::string::npos);
    EXPECT_TRUE(shown.isEmpty());
    // The signal is emitted even though the service showed nothing.
    EXPECT_EQ(delivered.count(), 1);
    EXPECT_TRUE(makeCenter(true)->requestAuthorization());
}

TEST_F(NotificationCenterTest, InvalidTimeIsIgnored) {
    auto center = makeCenter();
    testing::internal::CaptureStdout();
    // Hours run from 0 to 23 and minutes from 0 to 59, so each request breaks one bound.
    center->add({"x", "t", "b", 24, 0, false});
    center->add({"y", "t", "b", 7, -1, false});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(center->pendingRequests().isEmpty());
}
} // namespace

namespace {
// A zone with a spring change, as POSIX rules (no zone files needed): 02:00 → 03:00 on the last
// Sunday of March, 2025-03-30.
class CentralEuropeanTime {
public:
    // POSIX offsets count westward, so CET-1 means one hour ahead of UTC. The change reaches the C
    // library's time functions only through tzset.
    CentralEuropeanTime() : had_(qEnvironmentVariableIsSet("TZ")), zone_(qgetenv("TZ")) {
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    // The environment belongs to the whole process, so the former zone is put back for the tests
    // that follow.
    ~CentralEuropeanTime() {
        if (had_)
            qputenv("TZ", zone_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // Tells a variable that was unset from one that was set but empty, which need different
    // restoring.
    bool had_;
    QByteArray zone_;
};

TEST(NextCalendarOccurrence, ATimeTheClockSkipsComesJustAfterTheJumpNeverAtOnce) {
    CentralEuropeanTime zone;
    struct Case {
        const char* after; // UTC
        int hour, minute;
        const char* expected; // UTC
    } cases[] = {
        {"2025-03-29T21:00:00Z", 2, 30, "2025-03-30T01:30:00Z"}, // 03:30 CEST: the skipped 02:30
        {"2025-03-29T21:00:00Z", 2, 0, "2025-03-30T01:00:00Z"},  // 03:00 CEST, the jump itself
        {"2025-03-29T21:00:00Z", 7, 0, "2025-03-30T05:00:00Z"},  // 07:00 CEST
        {"2025-03-29T21:00:00Z", 1, 59, "2025-03-30T00:59:00Z"}, // 01:59 CET, before the jump
        {"2025-03-30T01:45:00Z", 2, 30, "2025-03-31T00:30:00Z"}, // after it: the next day's 02:30
        {"2025-03-28T21:00:00Z", 2, 30, "2025-03-29T01:30:00Z"}, // an ordinary night: 02:30 CET
    };
    // In the fifth case 01:45 UTC is already 03:45 CEST, past the jump, so 02:30 comes next on the
    // 31st, which is 00:30 UTC.
    for (const auto& c : cases) {
        const QDateTime after = QDateTime::fromString(QString::fromLatin1(c.after), Qt::ISODate);
        SCOPED_TRACE(c.after);
        const QDateTime next = nextCalendarOccurrence(c.hour, c.minute, after);
        ASSERT_TRUE(next.isValid());
        EXPECT_GT(next, after);
        EXPECT_EQ(next.toUTC().toString(Qt::ISODate), QString::fromLatin1(c.expected));
    }
}
} // namespace
