#pragma once
// Form factor (crest-like shape measure) of a waveform.
#include <cstddef>

namespace dsp {

/// Value for too few samples or a silent buffer: the neutral ratio.
inline constexpr float kNeutralFormFactor = 1.0f;

/// RMS / mean absolute value over all samples (unitless, ≥ 1). A steady sine gives about 1.11,
/// broadband noise about 1.25, bursty sounds more. 1 with fewer than 2 samples or when the RMS is
/// 0. One pass; non-finite samples count as 0.
float formFactor(const float* samples, std::size_t count);

} // namespace dsp
