/*
 * Scores how evenly the loud peaks of a history are spaced. The intervals are walked twice without
 * storing them: once for the count and mean, once for the deviation.
 */
#include "dsp/RhythmScore.h"
#include <algorithm>
#include <cmath>

namespace dsp {

namespace {
// Reads both neighbours, so i must be neither the first nor the last index. Both comparisons are
// strict, so a flat top of equal values yields no peak.
bool isPeak(std::span<const float> h, std::size_t i) {
    return h[i - 1] < h[i] && h[i + 1] < h[i] && h[i] > kRhythmPeakFloor;
}

// Calls visit(interval) for each gap between consecutive peaks; returns the number of peaks.
template <typename Visit> std::size_t forEachPeakInterval(std::span<const float> h, Visit visit) {
    std::size_t peaks = 0, previous = 0;
    for (std::size_t i = 1; i + 1 < h.size(); ++i) {
        if (!isPeak(h, i))
            continue;
        if (peaks++ > 0)
            visit(float(i - previous));
        previous = i;
    }
    return peaks;
}
} // namespace

float rhythmicPatternScore(std::span<const float> history) {
    if (history.size() < kRhythmMinHistory)
        return kRhythmScoreTooShort;
    float intervalSum = 0;
    const std::size_t peaks = forEachPeakInterval(history, [&](float d) { intervalSum += d; });
    if (peaks < 2)
        return kRhythmScoreFewPeaks;
    if (peaks == 2)
        return kRhythmScoreTwoPeaks;
    const float mean = intervalSum / float(peaks - 1);
    if (!(mean > 0))
        return 0.0f;
    float squaredDiffs = 0;
    forEachPeakInterval(history, [&](float d) { squaredDiffs += (d - mean) * (d - mean); });
    const float deviation = std::sqrt(squaredDiffs / float(peaks - 1));
    // Peaks at 1, 3 and 7 give intervals 2 and 4: mean 3, deviation 1, score 0.67.
    return std::clamp(1.0f - deviation / mean, 0.0f, 1.0f);
}

} // namespace dsp
