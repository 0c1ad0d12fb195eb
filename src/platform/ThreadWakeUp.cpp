/*
 * notify() raises a pending flag and posts one event to the owner thread, through an eventfd or a
 * queued call; wake() lowers the flag there and runs the callback.
 */
#include "platform/ThreadWakeUp.h"
#include <QSocketNotifier>
#ifdef __linux__
#include <sys/eventfd.h>
#include <unistd.h>
#endif

ThreadWakeUp::ThreadWakeUp(std::function<void()> onWake, QObject* parent)
    : QObject(parent), onWake_(std::move(onWake)) {
#ifdef __linux__
    fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            eventfd_t value = 0;
            // Reading resets the counter; otherwise the notifier would fire again at once.
            eventfd_read(fd_, &value);
            wake();
        });
    }
#endif
}

ThreadWakeUp::~ThreadWakeUp() {
    delete notifier_;
#ifdef __linux__
    if (fd_ >= 0)
        close(fd_);
#endif
}

void ThreadWakeUp::notify() {
    // A caller that finds the flag already raised relies on the wake-up in flight.
    if (pending_.exchange(true))
        return;
#ifdef __linux__
    if (fd_ >= 0) {
        eventfd_write(fd_, 1);
        return;
    }
#endif
    QMetaObject::invokeMethod(this, [this] { wake(); }, Qt::QueuedConnection);
}

// Cleared before the callback, so a notify() during it wakes the owner again.
void ThreadWakeUp::wake() {
    pending_.store(false);
    onWake_();
}
