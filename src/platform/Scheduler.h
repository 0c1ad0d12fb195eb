#pragma once
// The clock and timer seam. Every timer and every "now" of the app goes through a Scheduler, so
// tests (and the CLI, whose night runs on the recording's own clock) move time by hand.
#include <QDateTime>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Scheduler {
public:
    using TimerId = quint64;
    virtual ~Scheduler() = default;

    /// The current moment on this scheduler's clock.
    virtual QDateTime now() const = 0;
    /// The same moment in milliseconds since the epoch; cheap, for callers that only measure time.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    /// Runs task on the main thread after delaySeconds, then every delaySeconds when repeat is
    /// set, until cancelled. Owners cancel their timers when they go away.
    virtual TimerId schedule(double delaySeconds, std::function<void()> task, bool repeat = false) = 0;
    /// Cancels a pending timer; unknown or already fired one-shot ids are ignored.
    virtual void cancel(TimerId id) = 0;

    /// Wall clock and QTimer on the main thread.
    static Scheduler& system();
};

/// A scheduler whose time moves only when advanced: tests, and nights replayed faster than real time.
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(QDateTime start = QDateTime::currentDateTime());

    QDateTime now() const override;
    qint64 nowMs() const override { return nowMs_; }
    TimerId schedule(double delaySeconds, std::function<void()> task, bool repeat = false) override;
    void cancel(TimerId id) override;

    /// Moves the clock forward, firing every due timer in time order at its own due moment.
    void advance(double seconds);
    /// Sets the clock without firing anything (only forward moves are meaningful).
    void setNow(const QDateTime& now);
    std::size_t pendingCount() const { return timers_.size(); }

private:
    struct Timer {
        qint64 dueMs;
        qint64 intervalMs;
        bool repeat;
        std::shared_ptr<std::function<void()>> task;
    };
    void moveTo(qint64 ms);
    // Time is kept in milliseconds; the QDateTime (a local-time lookup) is built only when asked.
    qint64 nowMs_ = 0;
    QDateTime origin_;
    mutable std::optional<QDateTime> now_;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};
