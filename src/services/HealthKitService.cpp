/*
 * Passes a permission request to the health store it owns and remembers a success. The shared
 * instance owns a store that reports no health data, so its requests end before the store is
 * asked.
 */
#include "services/HealthKitService.h"
#include "platform/ConsoleLine.h"

bool UnavailableHealthStore::requestSleepAnalysisAuthorization(QString* error) {
    if (error)
        *error = QStringLiteral("Health data is not available on this system");
    return false;
}

HealthKitService::HealthKitService(std::unique_ptr<HealthStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {}

HealthKitService& HealthKitService::shared() {
    static auto* instance = new HealthKitService(std::make_unique<UnavailableHealthStore>());
    return *instance;
}

bool HealthKitService::requestAuthorization() {
    if (!store_ || !store_->isHealthDataAvailable())
        return false;
    QString error;
    if (!store_->requestSleepAnalysisAuthorization(&error)) {
        writeConsoleLine(QStringLiteral("HealthKit authorization error: ") + error);
        return false;
    }
    // Further successful requests emit nothing, so listeners are told of the change once.
    if (!isAuthorized_) {
        isAuthorized_ = true;
        emit isAuthorizedChanged();
    }
    return true;
}
