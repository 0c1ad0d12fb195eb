#pragma once
// The loudness envelope of a segment in half-overlapping 2-second windows, summarised by the
// statistics the breathing classifier judges.
#include <cstddef>
#include <optional>

namespace dsp {

inline constexpr float kBreathingWindowSeconds = 2.0f;

/// Window length and hop in samples.
struct BreathingWindowLayout {
    std::size_t length = 0; ///< whole part of 2 s × sampleRate
    std::size_t hop = 0;    ///< whole part of length / 2
    bool operator==(const BreathingWindowLayout&) const = default;
};

/// The layout at sampleRate (Hz); none when the rate is not finite or the window would be shorter
/// than 2 samples (rates below 1 Hz), which callers treat as "no windows".
std::optional<BreathingWindowLayout> breathingWindowLayout(float sampleRate);

/// Statistics of the window RMS values (full scale) of one segment.
struct EnvelopeStats {
    std::size_t windowCount = 0;
    float mean = 0;      ///< average window RMS
    float deviation = 0; ///< population standard deviation of the window RMS values
    float minRms = 0;
    float maxRms = 0;
    /// deviation / mean, 0 when mean is 0 (unitless).
    float coefficientOfVariation() const { return mean > 0 ? deviation / mean : 0.0f; }
    /// smallest / largest window RMS, 0 when the largest is 0 (unitless).
    float minToMaxRatio() const { return maxRms > 0 ? minRms / maxRms : 0.0f; }
};

/// Windows start at 0, hop, 2·hop, … while start + length ≤ count. Each sample is read once: the
/// squares are summed per hop-long block and a window adds its two blocks (plus one sample when
/// the length is odd). Non-finite samples count as 0; no allocation. No windows (count 0) with an
/// invalid rate or a segment shorter than one window.
EnvelopeStats breathingEnvelope(const float* samples, std::size_t count, float sampleRate);

} // namespace dsp
