/*
 * Measures how the loudness of a segment varies over half-overlapping windows. breathingEnvelope()
 * takes its window size from breathingWindowLayout(), carries each block's sum of squares over to
 * the next window, and feeds every window's RMS to an accumulator that keeps running statistics
 * instead of the values.
 */
#include "dsp/BreathingWindows.h"
#include "dsp/Levels.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace dsp {

namespace {
// Running mean and population deviation (Welford), with the extremes, of the window RMS values.
class EnvelopeAccumulator {
public:
    void add(double rmsValue) {
        ++count_;
        const double delta = rmsValue - mean_;
        mean_ += delta / double(count_);
        // Uses the mean from before and after the update; the order of these lines is what makes
        // the sum of squared deviations exact.
        m2_ += delta * (rmsValue - mean_);
        min_ = count_ == 1 ? rmsValue : std::min(min_, rmsValue);
        max_ = count_ == 1 ? rmsValue : std::max(max_, rmsValue);
    }
    EnvelopeStats stats() const {
        if (count_ == 0)
            return {};
        const double variance = std::max(m2_ / double(count_), 0.0);
        return {count_, float(mean_), float(std::sqrt(variance)), float(min_), float(max_)};
    }

private:
    std::size_t count_ = 0;
    double mean_ = 0, m2_ = 0, min_ = 0, max_ = 0;
};
} // namespace

std::optional<BreathingWindowLayout> breathingWindowLayout(float sampleRate) {
    if (!std::isfinite(sampleRate))
        return std::nullopt;
    const float length = std::trunc(sampleRate + sampleRate);
    // Also refuses lengths no index type can hold, so the cast below is always defined.
    if (!(length >= 2.0f) || length >= float(std::numeric_limits<std::size_t>::max()))
        return std::nullopt;
    const auto samples = std::size_t(length);
    return BreathingWindowLayout{samples, samples / 2};
}

EnvelopeStats breathingEnvelope(const float* samples, std::size_t count, float sampleRate) {
    const auto layout = breathingWindowLayout(sampleRate);
    // Besides refusing bad input, this guarantees that the first block read below lies inside the
    // buffer.
    if (!samples || !layout || layout->length > count)
        return {};
    const std::size_t hop = layout->hop;
    const bool oddLength = layout->length % 2 != 0;
    EnvelopeAccumulator envelope;
    double previousBlock = sumOfSquares(samples, hop);
    for (std::size_t start = 0; start + layout->length <= count; start += hop) {
        const double block = sumOfSquares(samples + start + hop, hop);
        double window = previousBlock + block;
        // With a length of 5 the hop is 2, so two blocks cover four samples and the fifth is added
        // here. That sample also opens the next block, so it must not be added to block itself.
        if (oddLength) {
            const double extra = finiteOr0(samples[start + 2 * hop]);
            window += extra * extra;
        }
        envelope.add(std::sqrt(window / double(layout->length)));
        previousBlock = block;
    }
    return envelope.stats();
}

} // namespace dsp
