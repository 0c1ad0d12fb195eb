#pragma once
// Runs a sound classifier one step ahead, on the thread that decodes a recording, while the night
// goes on with earlier buffers. The owner's push() then hands back, buffer for buffer, exactly the
// results the classifier gave when it saw that buffer, so replayed nights are decided as if the
// classifier ran inline, while the two run in parallel.
//
// feed() must see the same buffers, in the same order, as push() later does.
#include "services/SoundClassifier.h"
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

class ReadAheadClassifier final : public SoundClassifier {
public:
    explicit ReadAheadClassifier(std::unique_ptr<SoundClassifier> inner);

    /// The decoding thread: classifies the next buffer and keeps its results for push().
    void feed(const float* samples, std::size_t count);

    std::vector<std::string_view> knownLabels() const override;
    bool reset(double sampleRate) override;
    /// Hands back the results kept for the next fed buffer (the samples are not looked at again).
    void push(const float* samples, int count, std::vector<ClassifierResult>& out) override;

    /// Buffers fed but not yet taken back; more than this means nobody takes them any more.
    static constexpr std::size_t kMaxPending = 4096;

private:
    struct Fed {
        std::size_t count = 0;
        std::vector<ClassifierResult> results;
    };
    std::unique_ptr<SoundClassifier> inner_;
    // Two locks, so the owner taking results never waits while the classifier works.
    std::mutex classifierMutex_; ///< inner_, started_, scratch_
    std::mutex queueMutex_;      ///< pending_
    bool started_ = false;
    std::deque<Fed> pending_;
    std::vector<ClassifierResult> scratch_;
};
