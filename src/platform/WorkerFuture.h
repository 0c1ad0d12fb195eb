#pragma once
// Work started early on the global thread pool, whose result the calling thread takes later: by
// then it is normally ready, and get() waits only when it is asked for sooner.
#include <QThreadPool>
#include <future>
#include <memory>

template <typename Work>
auto startOnWorker(Work work) -> std::future<decltype(work())> {
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    QThreadPool::globalInstance()->start([task] { (*task)(); });
    return result;
}
