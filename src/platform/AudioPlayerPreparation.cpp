#include "platform/AudioPlayerPreparation.h"
#include <QCoreApplication>
#include <QThreadPool>

namespace {
struct Prepared {
    std::unique_ptr<AudioPlayer> player;
    QString error;
};
} // namespace

void AudioPlayerPreparation::prepare(const QString& filePath, Ready ready) {
    latest_ = std::make_shared<Ready>(std::move(ready));
    QThreadPool::globalInstance()->start(
        [this, players = &players_, filePath, request = std::weak_ptr<Ready>(latest_)] {
            auto prepared = std::make_shared<Prepared>();
            prepared->player = players->create(filePath, &prepared->error);
            // `this` is touched only while the request lives, which it does only inside this
            // preparation, on the main thread.
            QMetaObject::invokeMethod(
                qApp,
                [this, request, prepared] {
                    if (const std::shared_ptr<Ready> live = request.lock())
                        deliver(live, std::move(prepared->player), prepared->error);
                },
                Qt::QueuedConnection);
        });
}

void AudioPlayerPreparation::deliver(const std::shared_ptr<Ready>& request,
                                     std::unique_ptr<AudioPlayer> player, const QString& error) {
    if (latest_ != request)
        return;
    latest_.reset(); // done before the call, which may well start the next request
    (*request)(std::move(player), error);
}
