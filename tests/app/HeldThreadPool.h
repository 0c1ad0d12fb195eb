#pragma once
// Keeps every thread of the global pool busy until release(), so a test sees what a call leaves
// behind before its worker has run. Work started meanwhile queues behind the holders.
#include <QSemaphore>
#include <QThreadPool>

class HeldThreadPool {
public:
    HeldThreadPool() : count_(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int i = 0; i < count_; ++i)
            QThreadPool::globalInstance()->start([this] { gate_.acquire(); });
    }
    ~HeldThreadPool() {
        release();
        QThreadPool::globalInstance()->waitForDone(); // the holders use gate_
    }
    void release() {
        gate_.release(count_);
        count_ = 0;
    }

private:
    int count_;
    QSemaphore gate_;
};
