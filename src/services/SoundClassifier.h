#pragma once
// The sound classifier behind SoundClassifierService: fed the capture's samples, it delivers one
// result per 3-second window, windows 1.5 seconds apart, each a list of labelled confidences.
#include <array>
#include <string_view>
#include <vector>

struct Classification {
    std::string_view label; ///< points at static text owned by the classifier
    float confidence = 0;   ///< 0…1
};

/// One window's classifications, most confident first. Fixed capacity, so results never allocate.
struct ClassifierResult {
    static constexpr int kCapacity = 8;
    std::array<Classification, kCapacity> items{};
    int count = 0;
    void add(std::string_view label, float confidence) {
        if (count < kCapacity)
            items[std::size_t(count++)] = {label, confidence};
    }
};

class SoundClassifier {
public:
    virtual ~SoundClassifier() = default;
    /// Every label the classifier can deliver, in its own order.
    virtual std::vector<std::string_view> knownLabels() const = 0;
    /// Starts a new stream at sampleRate Hz, dropping any partial window. False for a rate the
    /// classifier cannot work at (zero, negative, not finite).
    virtual bool reset(double sampleRate) = 0;
    /// Feeds samples of the current stream; appends a result for every window completed. Must not
    /// allocate once out has room (callers reserve a few results).
    virtual void push(const float* samples, int count, std::vector<ClassifierResult>& out) = 0;
};
