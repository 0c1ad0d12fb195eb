#pragma once
// Makes players on the global thread pool: creating one decodes the whole file, which takes far
// longer than a frame for a long clip. Only the latest request counts: one superseded, cancelled
// or outlived by its preparation is dropped on the main thread (its player freed there) without a
// call. Main thread only.
#include "platform/AudioPlayer.h"
#include <QtGlobal>
#include <functional>
#include <memory>

class AudioPlayerPreparation {
    Q_DISABLE_COPY_MOVE(AudioPlayerPreparation)

public:
    /// The new player, or null with the factory's error.
    using Ready = std::function<void(std::unique_ptr<AudioPlayer> player, const QString& error)>;

    /// The factory must outlive every request (it is called on a worker).
    explicit AudioPlayerPreparation(AudioPlayerFactory& players) : players_(players) {}
    ~AudioPlayerPreparation() = default;

    /// Makes a player for the file on a worker; `ready` runs later on the main thread unless a
    /// newer request or cancel() came first. Replaces any pending request.
    void prepare(const QString& filePath, Ready ready);
    void cancel() { latest_.reset(); }
    /// A request whose player has not been handed over yet.
    bool isPending() const { return latest_ != nullptr; }

private:
    void deliver(const std::shared_ptr<Ready>& request, std::unique_ptr<AudioPlayer> player,
                 const QString& error);

    AudioPlayerFactory& players_;
    /// The pending request's callback; workers hold it weakly, so dropping it drops the request.
    std::shared_ptr<Ready> latest_;
};
