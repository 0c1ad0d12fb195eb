#pragma once
// Replays an audio file (anything FFmpeg reads; stereo mixed to mono) as 4096-frame buffers.
//
// Modes:
// - realTime: a delivery thread paces buffers on the wall clock, as a microphone would;
// - fast: a delivery thread delivers as fast as the consumer takes them (it holds back while
//   consumer->readyForBuffer() is false);
// - manual: the owner calls pump() or runToEnd() on its own thread, so a whole night runs
//   deterministically on the recording's clock (the CLI); a reader thread decodes a few buffers
//   ahead meanwhile, so decoding overlaps with the owner's work.
// finished() is emitted once at the end of the file (queued to the owner's thread in the threaded
// modes, directly from pump() in manual mode); a decoding error emits failed() first.
#include "platform/AudioFiles.h"
#include "platform/AudioInput.h"
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FileAudioInput final : public AudioInput {
    Q_OBJECT
public:
    enum class Mode { realTime, fast, manual };

    explicit FileAudioInput(QString path, Mode mode = Mode::manual, QObject* parent = nullptr);
    ~FileAudioInput() override;

    bool prepare(QString* error) override;
    double sampleRate() const override { return rate_; }
    bool start(AudioInputConsumer* consumer, QString* error) override;
    void pause() override;
    bool resume(QString* error) override;
    void stop() override;

    /// Manual mode: delivers the next buffer on the calling thread (waiting for the reader thread
    /// when it is behind). False at the end of the file (finished() is then emitted once), when
    /// stopped or paused.
    bool pump();
    /// Manual mode: pumps until the end of the file, a pause or a stop; returns buffers delivered.
    std::int64_t runToEnd();
    /// Manual mode: called on the reader thread with every decoded buffer, in order, before it is
    /// delivered, so per-buffer work of the consumer's can run ahead in parallel. Set before start().
    void setReadAheadTap(std::function<void(const float* samples, std::size_t count)> tap) {
        readAheadTap_ = std::move(tap);
    }
    /// Frames delivered so far.
    std::int64_t framesDelivered() const { return sampleTime_.load(); }
    /// Damaged packets of the file that were skipped; known once finished() was emitted.
    int damagedPackets() const { return damagedPackets_; }
    /// Why the file could not be read to its end (empty when it was); known once finished() was
    /// emitted, as failed() says it.
    const QString& readError() const { return readError_; }
    /// The file's length in seconds as its container states it (0 when unknown).
    double duration() const { return reader_.containerDuration(); }
    Mode mode() const { return mode_; }

private:
    bool deliverNext();
    void endOfFile();
    void threadMain();
    void joinThread();
    void startReadAhead();
    void stopReadAhead();
    void readAheadMain();

    const QString path_;
    const Mode mode_;
    AudioFileReader reader_;
    double rate_ = 0;
    std::vector<float> buffer_;
    AudioInputConsumer* consumer_ = nullptr;
    std::atomic<std::int64_t> sampleTime_{0};
    bool ended_ = false;

    std::thread thread_;
    std::mutex mutex_; ///< held while a buffer is delivered, so pause() and stop() are exact
    std::condition_variable wake_;
    bool running_ = false;
    bool paused_ = false;
    bool stopRequested_ = false;

    // Manual mode's read-ahead: a ring of decoded buffers filled by readerThread_.
    struct Decoded {
        std::vector<float> samples;
        std::size_t count = 0;
    };
    // 256 buffers (4 MB, about 20 s of 48-kHz audio): enough to carry the reader through the owner's
    // bursts (a segment's end, a kept clip), so neither thread waits on the other's every step.
    static constexpr std::size_t kReadAhead = 256;
    std::vector<Decoded> ahead_;
    std::size_t aheadHead_ = 0, aheadCount_ = 0;
    bool readerDone_ = false, readerStop_ = false, readerWaiting_ = false, ownerWaiting_ = false;
    std::thread readerThread_;
    std::function<void(const float*, std::size_t)> readAheadTap_;
    std::mutex aheadMutex_;
    std::condition_variable aheadReady_, aheadSpace_;
    int damagedPackets_ = 0;
    QString readError_;
};
