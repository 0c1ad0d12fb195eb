/*
 * Passes each segment from jobs_ through the worker to results_, then to ready_ on the owner
 * thread, where it meets the front callback of waiting_. That pairing rests on order alone: a
 * single worker, first-in first-out queues and one result per job. mutex_ guards jobs_, results_,
 * busy_ and stopping_.
 */
#include "services/SegmentAnalyzer.h"
#include "platform/ThreadWakeUp.h"
#include <iterator>

SegmentAnalyzer::SegmentAnalyzer(SnoreDetectionEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine),
      wakeUp_(new ThreadWakeUp([this] { deliverResults(); }, this)), worker_([this] { run(); }) {}

SegmentAnalyzer::~SegmentAnalyzer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// ---- owner thread ---------------------------------------------------------------------------

void SegmentAnalyzer::classify(CapturedSegment segment, SensitivityLevel sensitivity, Done done) {
    waiting_.push_back(std::move(done));
    Job job{std::move(segment), engine_.currentEvidence(), sensitivity};
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Taken from the front one at a time, so a callback that asks for results again keeps the order.
void SegmentAnalyzer::deliverResults() {
    {
        std::lock_guard lock(mutex_);
        std::move(results_.begin(), results_.end(), std::back_inserter(ready_));
        results_.clear();
    }
    while (!ready_.empty()) {
        Result result = std::move(ready_.front());
        ready_.pop_front();
        const Done done = std::move(waiting_.front());
        waiting_.pop_front();
        // An empty callback still uses up its place, which keeps later pairs aligned.
        if (done)
            done(result.verdict, std::move(result.segment));
    }
}

void SegmentAnalyzer::waitForIdle() {
    {
        std::unique_lock lock(mutex_);
        progress_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    deliverResults();
}

void SegmentAnalyzer::waitForBacklog(std::size_t segments) {
    std::unique_lock lock(mutex_);
    // With one segment in work and three queued the count is 4, so a limit of 2 is met after two
    // more finish.
    progress_.wait(lock, [&] { return jobs_.size() + (busy_ ? 1 : 0) <= segments; });
}

// ---- worker ---------------------------------------------------------------------------------

void SegmentAnalyzer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return; // stopping, and every segment handed in is classified
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Released while classifying, so the owner can go on handing in segments.
        lock.unlock();
        engine_.setSampleRate(job.segment.sampleRate);
        engine_.setSensitivity(job.sensitivity);
        const SegmentClassification verdict =
            engine_.classifySegment(job.segment.samples, job.evidence);
        lock.lock();
        // Cleared under the same lock that stores the result, so when waitForIdle() sees no work
        // left, deliverResults() finds the last result.
        busy_ = false;
        results_.push_back({verdict, std::move(job.segment)});
        progress_.notify_all();
        wakeUp_->notify();
    }
}
