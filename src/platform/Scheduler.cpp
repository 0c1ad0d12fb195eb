/*
 * Two clocks behind one interface: one reads the wall clock and gives each task a QTimer, the
 * other keeps a millisecond count and a map of due times that advance() works through. Both number
 * timers from 1 and drop a one-shot timer before running its task, so the task may schedule again
 * or cancel its own id without harm.
 */
#include "platform/Scheduler.h"
#include <QTimeZone>
#include <QTimer>
#include <cmath>
#include <unordered_map>

namespace {
// Negative delays count as zero, and the rest are rounded, not cut: 0.0016 s gives 2 ms.
qint64 toMs(double seconds) { return std::llround(std::max(0.0, seconds) * 1000.0); }

class SystemScheduler final : public Scheduler {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    TimerId schedule(double delaySeconds, std::function<void()> task, bool repeat) override {
        const TimerId id = nextId_++;
        auto* timer = new QTimer;
        timer->setSingleShot(!repeat);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(int(toMs(delaySeconds)));
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeat, task = std::move(task)] {
            if (!repeat)
                cancel(id);
            task();
        });
        timers_[id] = timer;
        timer->start();
        return id;
    }

    void cancel(TimerId id) override {
        const auto it = timers_.find(id);
        if (it == timers_.end())
            return;
        it->second->stop();
        // cancel() may be running inside this timer's own timeout handler, so the timer must
        // survive until that handler has returned.
        it->second->deleteLater();
        timers_.erase(it);
    }

private:
    TimerId nextId_ = 1;
    std::unordered_map<TimerId, QTimer*> timers_;
};
} // namespace

Scheduler& Scheduler::system() {
    static SystemScheduler instance;
    return instance;
}

ManualScheduler::ManualScheduler(QDateTime start) { setNow(start); }

QDateTime ManualScheduler::now() const {
    // The cached value is empty only after moveTo() has changed the time.
    if (!now_) {
        // The same kind of time as the clock was set with (local, UTC, an offset or a zone).
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(nowMs_, Qt::UTC);
        switch (origin_.timeSpec()) {
        case Qt::LocalTime: now_ = utc.toLocalTime(); break;
        case Qt::UTC: now_ = utc; break;
        case Qt::OffsetFromUTC: now_ = utc.toOffsetFromUtc(origin_.offsetFromUtc()); break;
        case Qt::TimeZone: now_ = utc.toTimeZone(origin_.timeZone()); break;
        }
    }
    return *now_;
}

void ManualScheduler::setNow(const QDateTime& now) {
    origin_ = now;
    nowMs_ = now.toMSecsSinceEpoch();
    now_ = now;
}

void ManualScheduler::moveTo(qint64 ms) {
    if (ms != nowMs_)
        now_.reset();
    nowMs_ = ms;
}

Scheduler::TimerId ManualScheduler::schedule(double delaySeconds, std::function<void()> task,
                                             bool repeat) {
    const TimerId id = nextId_++;
    // A repeat interval of 0 would leave the timer due at the same moment for good, and advance()
    // would never end.
    const qint64 interval = std::max<qint64>(toMs(delaySeconds), repeat ? 1 : 0);
    timers_[id] = {nowMs_ + interval, interval, repeat,
                   std::make_shared<std::function<void()>>(std::move(task))};
    return id;
}

void ManualScheduler::cancel(TimerId id) { timers_.erase(id); }

void ManualScheduler::advance(double seconds) {
    const qint64 target = nowMs_ + toMs(seconds);
    // The map is searched again each round because a task may add or cancel timers. On equal due
    // times the lower id wins. With a 400 ms repeat, advance(1.0) from 0 fires at 400 and 800,
    // then stops the clock at 1000 with 1200 next.
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.dueMs <= target && (next == timers_.end() || it->second.dueMs < next->second.dueMs))
                next = it;
        if (next == timers_.end())
            break;
        moveTo(next->second.dueMs);
        // Shares ownership of the function, so it stays alive while running even if the task
        // cancels its own repeating timer.
        auto task = next->second.task;
        if (next->second.repeat)
            next->second.dueMs += next->second.intervalMs;
        else
            timers_.erase(next);
        (*task)();
    }
    moveTo(target);
}
