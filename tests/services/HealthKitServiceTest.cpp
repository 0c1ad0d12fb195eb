// The health permission: unavailable on this system; with a store, success sets isAuthorized and
// a failure prints its line.
#include "services/HealthKitService.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
class FakeHealthStore final : public HealthStore {
public:
    explicit FakeHealthStore(QString failure) : failure_(std::move(failure)) {}
    bool isHealthDataAvailable() const override { return true; }
    // The text is written on success too, so error must point to a string; an empty text means the
    // request succeeded.
    bool requestSleepAnalysisAuthorization(QString* error) override {
        *error = failure_;
        return failure_.isEmpty();
    }

private:
    QString failure_;
};

TEST(HealthKitService, WithoutAHealthStoreReturnsFalseAtOnce) {
    HealthKitService service(std::make_unique<UnavailableHealthStore>());
    // Captures only the request itself, so the empty output below shows that the unavailable store
    // is not reported as an error.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(service.requestAuthorization());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(service.isAuthorized());
}

TEST(HealthKitService, TwoCompletedRequestsBothSucceed) {
    HealthKitService service(std::make_unique<FakeHealthStore>(QString()));
    QSignalSpy changed(&service, &HealthKitService::isAuthorizedChanged);
    EXPECT_TRUE(service.requestAuthorization());
    EXPECT_TRUE(service.requestAuthorization());
    EXPECT_TRUE(service.isAuthorized());
    // Both requests succeed, but the property goes from false to true only in the first, so the
    // second must not signal again.
    EXPECT_EQ(changed.count(), 1);
}

TEST(HealthKitService, FailedRequestPrintsItsLineAndReturnsFalse) {
    // The fake reports health data as available, so the service gets as far as asking and the
    // failure text comes from the store.
    HealthKitService service(std::make_unique<FakeHealthStore>("denied by policy"));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(service.requestAuthorization());
    // Compares the whole output: the fixed prefix, the store's text unchanged and one newline.
    // Extra output would fail the test too.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HealthKit authorization error: denied by policy\n");
    EXPECT_FALSE(service.isAuthorized());
}
} // namespace
