#pragma once
// Runs the sound classifier over the live capture and keeps the small reading the segment
// classifier consults: latest snore confidence, whether snoring was detected, and when.
//
// Threads: the audio thread only copies each buffer into a preallocated ring (never waits, never
// allocates); the worker "com.dormivox.soundanalysis" drains the ring through the classifier; the
// reading is written and read on the main thread. In synchronous mode (CLI, tests) all of it runs
// inline on the calling thread.
#include "platform/Scheduler.h"
#include "services/SoundClassifier.h"
#include "services/SoundClassifierReading.h"
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class AppLogger;
class QTimer;

class SoundClassifierService final : public QObject,
                                     public AudioBufferSink,
                                     public SoundClassifierReadingSource {
    Q_OBJECT
    Q_PROPERTY(float lastSnoreConfidence READ lastSnoreConfidence NOTIFY readingChanged FINAL)
    Q_PROPERTY(bool isSnoreDetected READ isSnoreDetected NOTIFY readingChanged FINAL)
public:
    enum class Mode { Threaded, Synchronous };
    static constexpr double kRingSeconds = 8.0; ///< audio the worker may fall behind by at 48 kHz

    /// The app's service over our SnoringClassifier, threaded, on the system clock.
    static SoundClassifierService& shared();
    /// classifier may be null: the service is then unavailable and every start only warns.
    explicit SoundClassifierService(std::unique_ptr<SoundClassifier> classifier, Mode mode = Mode::Threaded,
                                    Scheduler& scheduler = Scheduler::system(), AppLogger* logger = nullptr,
                                    QObject* parent = nullptr);
    ~SoundClassifierService() override;
    Q_DISABLE_COPY_MOVE(SoundClassifierService)

    void startAnalysis(double sampleRate) override;
    void analyzeBuffer(const float* samples, int frameCount, std::int64_t sampleTime) override;
    void stopAnalysis() override;
    SoundClassifierReading reading() const override;

    float lastSnoreConfidence() const { return reading_.lastSnoreConfidence; }
    bool isSnoreDetected() const { return reading_.isSnoreDetected; }
    QDateTime lastResultTime() const { return reading_.lastResultTime; }
    bool isAvailable() const { return isAvailable_; }
    /// Top label and its confidence of the latest result taken over (empty before the first).
    QString topLabel() const { return reading_.topLabel; }
    float topConfidence() const { return reading_.topConfidence; }
    /// Buffers dropped because the worker fell behind by more than the ring holds.
    quint64 droppedBuffers() const { return dropped_.load(std::memory_order_relaxed); }

    static const QSet<QString>& snoreIdentifiers();

    struct Condensed {
        float snoreConfidence = 0;
        QString topLabel;
        float topConfidence = 0;
        bool detected = false;
    };
    /// Condenses one result: top label (earlier wins a tie), highest snore-label confidence, detection.
    static Condensed condense(const ClassifierResult& result);

signals:
    void readingChanged();
    /// After every result taken over, on the main thread.
    void resultTaken(float snoreConfidence, const QString& topLabel, float topConfidence);

private:
    void setupClassifier();
    void drainRing(); // worker
    void runClassifier(const float* samples, int count); // worker, or caller in synchronous mode
    void takeOver(const Condensed& c); // main thread
    void resetReading(); // main thread
    AppLogger& log() const;

    std::unique_ptr<SoundClassifier> classifier_;
    Mode mode_;
    Scheduler& scheduler_;
    AppLogger* logger_;
    bool isAvailable_ = false;
    SoundClassifierReading reading_;

    // Single-producer (audio thread) single-consumer (worker) ring of samples.
    std::vector<float> ring_;
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<bool> analysing_{false};
    std::atomic<quint64> dropped_{0};
    std::vector<float> chunk_;              // worker's copy-out buffer
    std::vector<ClassifierResult> results_; // reused per drain

    QThread worker_;
    QObject* workerContext_ = nullptr; // lives on worker_
    QTimer* drainTimer_ = nullptr;     // lives on worker_
};
