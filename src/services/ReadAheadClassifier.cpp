/*
 * Keeps one queue entry per fed buffer, which push() takes from the front. reset() must succeed
 * before feed() does anything, and it also empties the queue. Where both locks are held, feed()
 * takes classifierMutex_ first.
 */
#include "services/ReadAheadClassifier.h"

ReadAheadClassifier::ReadAheadClassifier(std::unique_ptr<SoundClassifier> inner) : inner_(std::move(inner)) {}

std::vector<std::string_view> ReadAheadClassifier::knownLabels() const { return inner_->knownLabels(); }

bool ReadAheadClassifier::reset(double sampleRate) {
    std::scoped_lock lock(classifierMutex_, queueMutex_);
    pending_.clear();
    started_ = inner_->reset(sampleRate);
    return started_;
}

void ReadAheadClassifier::feed(const float* samples, std::size_t count) {
    std::lock_guard classifierLock(classifierMutex_);
    if (!started_)
        return;
    {
        std::lock_guard queueLock(queueMutex_);
        if (pending_.size() >= kMaxPending) { // analysis has stopped: stop working for nobody
            started_ = false;
            pending_.clear();
            return;
        }
    }
    scratch_.clear();
    inner_->push(samples, int(count), scratch_);
    std::lock_guard queueLock(queueMutex_);
    // Queued even when there are no results, because push() takes one entry per buffer.
    pending_.push_back({count, scratch_});
}

void ReadAheadClassifier::push(const float*, int count, std::vector<ClassifierResult>& out) {
    Fed fed;
    {
        std::lock_guard lock(queueMutex_);
        if (pending_.empty())
            return;
        fed = std::move(pending_.front());
        pending_.pop_front();
    }
    // An entry of another length is used up without giving results.
    if (fed.count == std::size_t(count))
        out.insert(out.end(), fed.results.begin(), fed.results.end());
}
