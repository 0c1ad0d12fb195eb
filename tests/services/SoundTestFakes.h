#pragma once
// Fakes for the alarm and sleep-sound services: a player that only records what it is told, a
// factory that can be made to fail, and a sample writer that keeps the samples instead of a file.
#include "platform/AudioPlayer.h"
#include "services/SoundAssets.h"
#include <QFile>
#include <QMap>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

struct FakePlayerState {
    QString path;
    bool playing = false;
    bool stopped = false;
    float volume = 1.0f;
    int loops = 0;
};

class FakeSoundPlayer final : public AudioPlayer {
public:
    FakeSoundPlayer(std::shared_ptr<FakePlayerState> state, QString playError)
        : state_(std::move(state)), playError_(std::move(playError)) {}
    bool play() override {
        state_->playing = playError_.isEmpty();
        return state_->playing;
    }
    void stop() override {
        state_->playing = false;
        state_->stopped = true;
    }
    float volume() const override { return state_->volume; }
    void setVolume(float v) override { state_->volume = std::clamp(v, 0.0f, 1.0f); }
    int numberOfLoops() const override { return state_->loops; }
    void setNumberOfLoops(int loops) override { state_->loops = loops; }
    double currentTime() const override { return 0; }
    void setCurrentTime(double) override {}
    double duration() const override { return 8; }
    bool isPlaying() const override { return state_->playing; }
    QString errorString() const override { return playError_; }

private:
    std::shared_ptr<FakePlayerState> state_;
    QString playError_;
};

class FakeSoundPlayerFactory final : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& filePath, QString* error) override {
        std::lock_guard lock(mutex); // workers make players too
        if (!createError.isEmpty()) {
            *error = createError;
            return nullptr;
        }
        players.push_back(std::make_shared<FakePlayerState>());
        players.back()->path = filePath;
        return std::make_unique<FakeSoundPlayer>(players.back(), playError);
    }
    FakePlayerState& last() { return *players.back(); }

    QString createError; ///< non-empty: create() fails with it
    QString playError;   ///< non-empty: play() fails with it (no output device)
    std::vector<std::shared_ptr<FakePlayerState>> players;
    std::mutex mutex;
};

/// Keeps written samples by path; writes a marker file so the path exists on disk.
struct FakeSampleFiles {
    QMap<QString, std::vector<float>> written;
    QString failure; ///< non-empty: every write fails with it
    std::mutex mutex;

    SampleFileWriter writer() {
        return [this](const QString& path, const std::vector<float>& samples, QString* error) {
            std::lock_guard lock(mutex); // workers write too
            if (!failure.isEmpty()) {
                if (error)
                    *error = failure;
                return false;
            }
            written[path] = samples;
            return true;
        };
    }
};

inline UnitRandom fixedRandom(float value = 0.25f) {
    return [value] { return value; };
}

inline void touchFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}
