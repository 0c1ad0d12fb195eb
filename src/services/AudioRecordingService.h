#pragma once
// Night capture: takes buffers from an AudioInput and turns them into a live level (meter, dBFS,
// waveform of the last 200 meter values), consecutive 5-second segments handed to a callback, and
// an elapsed time without pauses. Every buffer is also handed to the sound classifier's
// AudioBufferSink. Also fronts the session audio storage (clips, deletion, space used).
//
// Threads: start/pause/resume/stop and every property on the main (owner) thread. Buffers are
// processed on the input's delivery thread without waiting or allocating: meters and finished
// segments go through pre-sized lock-free queues (a minute of segments) and are published on the
// owner thread, woken through ThreadWakeUp. When the
// input delivers on the owner thread itself (PushAudioInput, FileAudioInput::pump), meters and
// segments are published before consumeBuffer returns, so a night pumped by hand is deterministic.
#include "models/RecordEnums.h"
#include "platform/AudioInput.h"
#include "services/SessionAudioStorage.h"
#include "services/SessionAudioWriter.h"
#include <QList>
#include <QObject>
#include <QUuid>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppLogger;
class AudioBufferSink;
class Scheduler;
class ThreadWakeUp;

class AudioRecordingService : public QObject, private AudioInputConsumer {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged FINAL)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged FINAL)
    Q_PROPERTY(float currentLevel READ currentLevel NOTIFY levelChanged FINAL)
    Q_PROPERTY(float currentDB READ currentDB NOTIFY levelChanged FINAL)
    Q_PROPERTY(QList<float> waveformSamples READ waveformSamples NOTIFY waveformSamplesChanged FINAL)
    Q_PROPERTY(double elapsedTime READ elapsedTime NOTIFY elapsedTimeChanged FINAL)
    Q_PROPERTY(double sampleRate READ sampleRate NOTIFY sampleRateChanged FINAL)

public:
    /// level: dBFS of the buffer that completed the segment; samples: one whole segment (a copy
    /// the receiver owns); sampleRate: the capture's rate. Called on the owner thread.
    using SegmentCallback = std::function<void(float level, std::vector<float> samples, double sampleRate)>;
    /// Makes a fresh input for every start (the microphone for the app).
    using InputFactory = std::function<std::unique_ptr<AudioInput>()>;

    static constexpr double kSegmentSeconds = 5;
    static constexpr float kMeterGain = 5;
    static constexpr double kTimerPeriod = 0.1;
    static constexpr int kMaxWaveformSamples = 200;
    static constexpr double kPreferredSampleRate = 22050;
    static constexpr float kSilentDB = -160;
    /// Lowest input rate accepted, in Hz: below it a 5-second segment holds fewer than 500
    /// samples, no sound worth analysing (and from about 70 Hz down one 4096-frame buffer would
    /// complete more segments than the queue to the owner thread holds).
    static constexpr double kMinimumSampleRate = 100;

    /// sink may be null (buffers then go nowhere); none of the references are owned.
    AudioRecordingService(InputFactory inputFactory, AudioBufferSink* sink, Scheduler& scheduler,
                          AppLogger& logger, QObject* parent = nullptr);
    ~AudioRecordingService() override;

    /// The app's instance: microphone input, system scheduler, shared logger, no sink until
    /// setBufferSink().
    static AudioRecordingService& shared();

    void setBufferSink(AudioBufferSink* sink) { sink_ = sink; }
    void setInputFactory(InputFactory factory) { inputFactory_ = std::move(factory); }

    /// Starts the night's capture. Returns the error (no input device, folder not creatable,
    /// device refused, a rate below kMinimumSampleRate) or nothing on success. Without a
    /// documents directory it returns nothing and does not record (isRecording stays false).
    std::optional<QString> startRecording(const QUuid& sessionID, RecordingMode mode, SegmentCallback onSegment);
    void pauseRecording();
    void resumeRecording();
    /// Always returns no file: no continuous recording is kept.
    std::optional<QString> stopRecording();

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    float currentLevel() const { return currentLevel_; }
    float currentDB() const { return currentDB_; }
    QList<float> waveformSamples() const { return waveform_; }
    double elapsedTime() const { return elapsedTime_; }
    /// The input's real rate, read at start; 22,050 until the first start.
    double sampleRate() const { return actualSampleRate_; }
    /// The running input (the CLI pumps a FileAudioInput through it); null when stopped.
    AudioInput* currentInput() const { return input_.get(); }
    /// Segments lost because the owner thread fell more than a minute of segments behind.
    std::int64_t droppedSegments() const { return droppedSegments_.load(); }

    /// Publishes whatever the audio thread has queued (normally triggered by itself).
    void drainPending();

    // Session audio storage.
    std::optional<QString> sessionAudioDirectory() const { return storage_.sessionAudioDirectory(); }
    std::optional<QString> saveAudioClipFromBuffer(const std::vector<float>& samples, double sampleRate,
                                                   const QUuid& sessionID, double timestamp,
                                                   QString* error = nullptr) {
        return storage_.saveAudioClipFromBuffer(samples.data(), samples.size(), sampleRate, sessionID,
                                                timestamp, error);
    }
    /// Returns at once; a worker removes the folder.
    void deleteSessionAudio(const QUuid& sessionID) { storage_.deleteSessionAudioInBackground(sessionID); }
    /// The same, done before it returns (a tool that ends right after).
    void deleteSessionAudioNow(const QUuid& sessionID) { storage_.deleteSessionAudio(sessionID); }
    /// The night's clip and episode writer (its own worker thread).
    SessionAudioWriter& audioWriter() { return writer_; }
    double storageUsedMB() const { return storage_.storageUsedMB(); }

    /// The buffer processing alone (level, queues, segment cutting), without the classifier
    /// hand-off: what the audio thread does per buffer. Public for the benchmark.
    void processBuffer(const float* samples, int frameCount);
    /// Prepares the queues for a capture at this rate, as startRecording does (benchmark, tests).
    void resetAnalysis(double sampleRate);

signals:
    void isRecordingChanged();
    void isPausedChanged();
    void levelChanged();
    void waveformSamplesChanged();
    void elapsedTimeChanged();
    void sampleRateChanged();
    /// The input ended by itself (end of a replayed file); the caller decides when to stop.
    void inputFinished();
    /// The input failed while running.
    void inputFailed(const QString& message);

private:
    /// A minute of finished segments waiting for the owner thread, plus the one being filled.
    static constexpr int kSegmentSlots = 13;
    static constexpr int kMeterSlots = 1024;
    static constexpr int kMaxChunk = 16384; ///< larger buffers are measured in pieces, a meter value each

    struct Meter {
        float level;
        float db;
    };
    struct SegmentSlot {
        /// Room for segmentLength_ samples, of which `count` are written. Not zeroed: 13 slots of a
        /// 48-kHz segment are 12.5 MB, whose filling held the window for 30 ms at a night's start.
        std::unique_ptr<float[]> samples;
        std::size_t count = 0;
        float db = 0;
        std::atomic<bool> filled{false};
    };

    void consumeBuffer(const float* samples, int frameCount, std::int64_t sampleTime) override;
    bool readyForBuffer() const override;
    void processChunk(const float* samples, int frameCount);
    void completeSegment(SegmentSlot& slot, float db);
    void pushMeter(float level, float db);
    void notifyOwner();
    void publishMeters();
    void publishSegments();
    void tick();
    void startTimer();
    void stopTimer();
    void setRecording(bool recording, bool paused);
    void setElapsed(double seconds);

    InputFactory inputFactory_;
    AudioBufferSink* sink_;
    Scheduler& scheduler_;
    AppLogger& logger_;
    SessionAudioStorage storage_;
    SessionAudioWriter writer_;
    std::unique_ptr<AudioInput> input_;
    std::unique_ptr<AudioInput> retiredInput_; ///< the last stopped input, dropped at the next start
    SegmentCallback onSegmentAnalyzed_;

    bool isRecording_ = false;
    bool isPaused_ = false;
    float currentLevel_ = 0;
    float currentDB_ = kSilentDB;
    QList<float> waveform_;
    double elapsedTime_ = 0;
    double actualSampleRate_ = kPreferredSampleRate;

    std::optional<qint64> startMs_;
    std::optional<qint64> pauseStartMs_;
    qint64 pauseAccumulatorMs_ = 0;
    quint64 timerId_ = 0;

    // Audio-thread side. segmentLength_ and the slots are only resized while no input runs.
    std::size_t segmentLength_ = 0;
    std::array<SegmentSlot, kSegmentSlots> slots_;
    std::size_t slotLength_ = 0; ///< what the slots' buffers hold; kept from night to night
    int writeSlot_ = 0; ///< audio thread
    int readSlot_ = 0;  ///< owner thread
    std::array<Meter, kMeterSlots> meters_{};
    std::atomic<std::uint32_t> meterHead_{0}; ///< written by the audio thread
    std::atomic<std::uint32_t> meterTail_{0}; ///< written by the owner thread
    std::atomic<std::int64_t> droppedSegments_{0};
    std::int64_t reportedDrops_ = 0;
    ThreadWakeUp* wakeUp_ = nullptr;
};
