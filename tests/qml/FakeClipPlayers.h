#pragma once
// Players for the screen tests: nothing is decoded or heard; each player is a record the tests
// read and move (playing, position, length), and every player made is kept in creation order.
#include "platform/AudioPlayer.h"
#include <QList>
#include <QMutex>
#include <algorithm>
#include <memory>

struct FakeClipPlayerState {
    QString path;
    bool playing = false;
    double currentTime = 0;
    double duration = 10;
};

class FakeClipPlayer final : public AudioPlayer {
public:
    explicit FakeClipPlayer(std::shared_ptr<FakeClipPlayerState> state) : s_(std::move(state)) {}
    bool play() override { return s_->playing = true; }
    void stop() override { s_->playing = false; }
    float volume() const override { return 1; }
    void setVolume(float) override {}
    int numberOfLoops() const override { return 0; }
    void setNumberOfLoops(int) override {}
    double currentTime() const override { return s_->currentTime; }
    void setCurrentTime(double t) override { s_->currentTime = std::clamp(t, 0.0, s_->duration); }
    double duration() const override { return s_->duration; }
    bool isPlaying() const override { return s_->playing; }
    QString errorString() const override { return {}; }

private:
    std::shared_ptr<FakeClipPlayerState> s_;
};

/// Refuses paths that do not end in ".m4a" (as a real decoder refuses a file that is not audio).
class FakeClipPlayers final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& path, QString* error) override {
        if (!path.endsWith(QLatin1String(".m4a"))) {
            if (error)
                *error = QStringLiteral("the file holds no audio");
            return nullptr;
        }
        auto state = std::make_shared<FakeClipPlayerState>();
        state->path = path;
        state->duration = duration;
        const QMutexLocker locked(&lock);
        made.append(state);
        return std::make_unique<FakeClipPlayer>(state);
    }
    QList<std::shared_ptr<FakeClipPlayerState>> made; ///< under `lock`: players are made on workers
    QMutex lock;
    double duration = 10;
};
