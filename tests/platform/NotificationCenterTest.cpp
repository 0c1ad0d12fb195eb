// The local-notification centre: delivery at the calendar moment, replacement and removal by
// identifier, repeating re-arm, persistence across a restart, and a missing notification service.
#include "FakeNotificationDelivery.h"
#include "platform/NotificationCenter.h"
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Centres made in one test share the store file, the clock and the list of shown notifications.
// Destroying one and making another therefore plays the part of an app restart.
class NotificationCenterTest : public testing::Test {
protected:
    std::unique_ptr<NotificationCenter> makeCenter(bool available = true) {
        return std::make_unique<NotificationCenter>(
            store, scheduler, std::make_unique<FakeNotificationDelivery>(&shown, available));
    }

    QTemporaryDir dir;
    // Built from dir, which has to be declared first because members are initialised in order of
    // declaration.
    QString store = QDir(dir.path()).filePath("pending_notifications.json");
    // At 21:00 the 22:30 reminder is 1.5 hours ahead, and the 07:00 alarm is 10 hours ahead, on
    // the next day.
    ManualScheduler scheduler{QDateTime(QDate(2025, 3, 12), QTime(21, 0))};
    QList<ShownNotification> shown;
    const NotificationRequest reminder{"sleep_reminder", "Title", "Body", 22, 30, true};
    const NotificationRequest alarm{"sleep_alarm", "Wake", "Morning", 7, 0, false};
};

TEST_F(NotificationCenterTest, DeliversAOneOffAtItsMomentAndForgetsIt) {
    auto center = makeCenter();
    center->add(alarm);
    EXPECT_EQ(center->nextFireDate("sleep_alarm"), QDateTime(QDate(2025, 3, 13), QTime(7, 0)));
    // Stops at 06:59:59, one second short of the alarm, to show that it does not come early.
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
    // Moves from 22:30 to 22:30 the next day, which is exactly the moment of the second delivery.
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
    // The identifier that was never added must be passed over without disturbing the rest.
    center->removePendingNotificationRequests({"sleep_alarm", "unknown"});
    ASSERT_EQ(center->pendingRequests(), QList<NotificationRequest>{later});
    // Going from 21:00 to 23:00 passes 22:30, so a timer left over from the replaced request would
    // show a second notification.
    scheduler.advance(2 * 3600);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].body, "Later");
    EXPECT_EQ(scheduler.now().time(), QTime(23, 0));
}

TEST_F(NotificationCenterTest, PendingRequestsSurviveARestart) {
    // This centre is destroyed at the end of the statement, so the request must already be in the
    // store file by then.
    makeCenter()->add(reminder);
    auto center = makeCenter();
    center->add(alarm);
    center.reset();
    center = makeCenter();
    EXPECT_EQ(center->pendingRequests().size(), 2);
    // Reaches 07:00, passing the reminder at 22:30 on the way, so both restored requests are
    // delivered.
    scheduler.advance(10 * 3600);
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(NotificationCenterTest, RequestsMissedWhileNotRunningAreDroppedOrReArmed) {
    auto center = makeCenter();
    center->add(reminder);
    center->add(alarm);
    // The centre is destroyed before the clock moves, so no centre is there to deliver at 22:30 or
    // 07:00.
    center.reset();
    scheduler.setNow(QDateTime(QDate(2025, 3, 13), QTime(8, 0))); // both moments passed, app closed
    center = makeCenter();
    // The missed one-off is gone, while the repeating request moves on to 22:30 of the current
    // day, still ahead at 08:00.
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
    // The log line is looked for on standard output, so capture starts just before the delivery.
    testing::internal::CaptureStdout();
    scheduler.advance(10 * 3600);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("sleep_alarm"), std::string::npos);
    EXPECT_TRUE(shown.isEmpty());
    // The signal is still sent although nothing could be shown.
    EXPECT_EQ(delivered.count(), 1);
    EXPECT_TRUE(makeCenter(true)->requestAuthorization());
}

TEST_F(NotificationCenterTest, InvalidTimeIsIgnored) {
    auto center = makeCenter();
    testing::internal::CaptureStdout();
    // Hours end at 23 and minutes start at 0, so each request breaks one limit.
    center->add({"x", "t", "b", 24, 0, false});
    center->add({"y", "t", "b", 7, -1, false});
    // Ends the capture and drops its text, keeping it out of the test output.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(center->pendingRequests().isEmpty());
}
} // namespace
