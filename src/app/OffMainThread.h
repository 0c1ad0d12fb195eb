#pragma once
// Work that would hold a frame (walking a large folder tree, reading a long file) runs on the
// global thread pool; its result is handed back on the main thread, unless the owner is gone.
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <memory>

template <typename Owner, typename Work, typename Done>
void runOffMainThread(Owner* owner, Work work, Done done) {
    QThreadPool::globalInstance()->start(
        [self = QPointer<Owner>(owner), work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<decltype(work())>(work());
            QMetaObject::invokeMethod(qApp, [self, result, done] {
                if (self)
                    done(self.data(), std::move(*result));
            }, Qt::QueuedConnection);
        });
}
