#pragma once
// A player that plays nothing: tests read and steer its state, and the factory remembers which
// files were opened.
#include "platform/AudioPlayer.h"
#include <QStringList>

struct FakePlayerState {
    bool playing = false;
    double currentTime = 0;
    double duration = 5;
    int stops = 0;
    bool failPlay = false;
};

class FakePlayer : public AudioPlayer {
public:
    explicit FakePlayer(FakePlayerState& s) : s_(s) {}
    bool play() override { return !s_.failPlay && (s_.playing = true); }
    void stop() override { s_.playing = false; ++s_.stops; }
    float volume() const override { return 1; }
    void setVolume(float) override {}
    int numberOfLoops() const override { return 0; }
    void setNumberOfLoops(int) override {}
    double currentTime() const override { return s_.currentTime; }
    void setCurrentTime(double t) override { s_.currentTime = t; }
    double duration() const override { return s_.duration; }
    bool isPlaying() const override { return s_.playing; }
    QString errorString() const override { return s_.failPlay ? "no output device" : QString(); }

private:
    FakePlayerState& s_;
};

/// Creates players for any path except those containing "missing"; remembers what was opened.
class FakePlayerFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString& path, QString* error) override {
        if (path.contains("missing")) {
            *error = "file not found";
            return nullptr;
        }
        opened.append(path);
        return std::make_unique<FakePlayer>(state);
    }
    FakePlayerState state;
    QStringList opened;
};
