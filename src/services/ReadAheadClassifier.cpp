#include "services/ReadAheadClassifier.h"

ReadAheadClassifier::ReadAheadClassifier(std::unique_ptr<SoundClassifier> inner) : inner_(std::move(inner)) {}

std::vector<std::string_view> ReadAheadClassifier::knownLabels() const { return inner_->knownLabels(); }

bool ReadAheadClassifier::reset(double sampleRate) {
    std::lock_guard lock(mutex_);
    pending_.clear();
    started_ = inner_->reset(sampleRate);
    return started_;
}

void ReadAheadClassifier::feed(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    if (!started_)
        return;
    if (pending_.size() >= kMaxPending) { // analysis has stopped: stop working for nobody
        started_ = false;
        pending_.clear();
        return;
    }
    scratch_.clear();
    inner_->push(samples, int(count), scratch_);
    pending_.push_back({count, scratch_});
}

void ReadAheadClassifier::push(const float*, int count, std::vector<ClassifierResult>& out) {
    std::lock_guard lock(mutex_);
    if (pending_.empty())
        return;
    Fed fed = std::move(pending_.front());
    pending_.pop_front();
    if (fed.count == std::size_t(count))
        out.insert(out.end(), fed.results.begin(), fed.results.end());
}
