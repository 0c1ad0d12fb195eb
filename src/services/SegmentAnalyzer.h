#pragma once
// Classifies a night's segments on a worker thread of its own, one at a time in the order they are
// handed in, so the main thread only hands a segment over and later takes its small result back.
// The classifier reading each segment is judged with is taken when it is handed in, so the
// decisions are those of a classification made inline at that moment. Results come back on the
// owner thread through the callback given with each segment, in order: woken by the worker, or
// taken by deliverResults() / waitForIdle() where no event loop runs (a night replayed by hand).
#include "services/SnoreDetectionEngine.h"
#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class ThreadWakeUp;

class SegmentAnalyzer final : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const SegmentClassification& verdict, CapturedSegment segment)>;

    /// The engine belongs to the worker from the first segment on: nothing else may use its state
    /// (history, rate, sensitivity) while segments are being classified.
    explicit SegmentAnalyzer(SnoreDetectionEngine& engine, QObject* parent = nullptr);
    /// Classifies what is queued, then ends the worker; results not yet taken are dropped.
    ~SegmentAnalyzer() override;
    Q_DISABLE_COPY_MOVE(SegmentAnalyzer)

    /// Owner thread; returns at once.
    void classify(CapturedSegment segment, SensitivityLevel sensitivity, Done done);
    /// Hands out the results that are ready.
    void deliverResults();
    /// Blocks until every segment handed in is classified, then hands out the results.
    void waitForIdle();
    /// Blocks while more than this many segments wait or are being classified: a night replayed
    /// faster than real time keeps pace with the worker instead of queueing its audio in memory.
    void waitForBacklog(std::size_t segments);

private:
    struct Job {
        CapturedSegment segment;
        ClassifierEvidence evidence;
        SensitivityLevel sensitivity;
    };
    struct Result {
        SegmentClassification verdict;
        CapturedSegment segment;
    };
    void run();

    SnoreDetectionEngine& engine_;
    ThreadWakeUp* wakeUp_;
    std::deque<Done> waiting_; ///< owner thread: one per segment handed in, in order
    std::deque<Result> ready_; ///< owner thread: taken from the worker, not yet handed out

    std::mutex mutex_;
    std::condition_variable wake_, progress_;
    std::deque<Job> jobs_;
    std::deque<Result> results_;
    bool busy_ = false, stopping_ = false;
    std::thread worker_;
};
