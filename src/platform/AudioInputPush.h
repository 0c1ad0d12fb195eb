#pragma once
// An input whose buffers are pushed by the caller, on the caller's thread: tests and generated
// audio. deliver() does nothing unless the input was started and is not paused.
#include "platform/AudioInput.h"
#include <vector>

class PushAudioInput final : public AudioInput {
    Q_OBJECT
public:
    explicit PushAudioInput(double sampleRate, QObject* parent = nullptr)
        : AudioInput(parent), rate_(sampleRate) {}

    /// Makes prepare() fail with this message (a missing or refused device).
    void setPrepareError(const QString& message) { prepareError_ = message; }
    void setStartError(const QString& message) { startError_ = message; }

    bool prepare(QString* error) override { return check(prepareError_, error); }
    double sampleRate() const override { return rate_; }
    bool start(AudioInputConsumer* consumer, QString* error) override {
        if (!check(startError_, error))
            return false;
        consumer_ = consumer;
        running_ = true;
        paused_ = false;
        return true;
    }
    void pause() override { paused_ = true; }
    bool resume(QString*) override {
        paused_ = false;
        return true;
    }
    void stop() override {
        running_ = false;
        consumer_ = nullptr;
    }

    bool isRunning() const { return running_ && !paused_; }
    /// Hands one buffer to the consumer; false when not delivering (stopped or paused).
    bool deliver(const float* samples, int frames) {
        if (!running_ || paused_ || !consumer_)
            return false;
        consumer_->consumeBuffer(samples, frames, sampleTime_);
        sampleTime_ += frames;
        return true;
    }
    bool deliver(const std::vector<float>& samples) { return deliver(samples.data(), int(samples.size())); }
    /// Ends the source as a file would end.
    void finish() { emit finished(); }
    /// Fails the source as a lost device would.
    void fail(const QString& message) {
        emit failed(message);
        emit finished();
    }

private:
    static bool check(const QString& failure, QString* error) {
        if (failure.isEmpty())
            return true;
        if (error)
            *error = failure;
        return false;
    }

    double rate_;
    QString prepareError_;
    QString startError_;
    AudioInputConsumer* consumer_ = nullptr;
    bool running_ = false;
    bool paused_ = false;
    std::int64_t sampleTime_ = 0;
};
