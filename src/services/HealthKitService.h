#pragma once
// The health-store permission for sleep-analysis data. Linux has no health store, so the app's
// instance reports health data as unavailable and the request returns false at once; the store is
// an interface so a platform that has one (and the tests) can plug it in.
#include <QObject>
#include <QString>
#include <memory>

class HealthStore {
public:
    virtual ~HealthStore() = default;
    virtual bool isHealthDataAvailable() const = 0;
    /// Asks to share and read sleep analysis; false with *error when the request fails.
    virtual bool requestSleepAnalysisAuthorization(QString* error) = 0;
};

/// No health database on this system.
class UnavailableHealthStore final : public HealthStore {
public:
    bool isHealthDataAvailable() const override { return false; }
    bool requestSleepAnalysisAuthorization(QString* error) override;
};

class HealthKitService : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HealthKitService)
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged FINAL)

public:
    explicit HealthKitService(std::unique_ptr<HealthStore> store, QObject* parent = nullptr);
    static HealthKitService& shared();

    /// True when the request completed without error (whatever the user chose); false when
    /// there is no health data or the request failed (with a console line).
    Q_INVOKABLE bool requestAuthorization();
    bool isAuthorized() const { return isAuthorized_; }
    /// The device has a health database (never on Linux).
    bool isHealthDataAvailable() const { return store_ && store_->isHealthDataAvailable(); }

signals:
    void isAuthorizedChanged();

private:
    std::unique_ptr<HealthStore> store_;
    bool isAuthorized_ = false;
};
