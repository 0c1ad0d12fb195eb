#pragma once
// Wakes the owner thread's event loop from any thread, without waiting or allocating, and runs a
// callback there. Wake-ups that arrive before the callback ran are merged into one, so the
// callback must take everything that is pending. Linux: an eventfd watched by a QSocketNotifier;
// elsewhere a queued call.
#include <QObject>
#include <atomic>
#include <functional>

class QSocketNotifier;

class ThreadWakeUp final : public QObject {
    Q_OBJECT
public:
    /// onWake runs on the thread that creates this object.
    explicit ThreadWakeUp(std::function<void()> onWake, QObject* parent = nullptr);
    ~ThreadWakeUp() override;
    Q_DISABLE_COPY_MOVE(ThreadWakeUp)

    /// Any thread; returns at once.
    void notify();

private:
    void wake();

    std::function<void()> onWake_;
    std::atomic<bool> pending_{false};
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
