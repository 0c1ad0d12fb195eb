#pragma once
// The periodic Hamming window, the form the spectrum's reference scaling was stated for.
#include <cstddef>
#include <vector>

namespace dsp {

inline constexpr double kHammingAlpha = 0.54; ///< constant term
inline constexpr double kHammingBeta = 0.46;  ///< cosine term

/// w[n] = 0.54 − 0.46·cos(2πn/length), n = 0…length−1 (periodic: the sample at n = length,
/// equal to w[0], is left out). Unitless gains in 0.08…1.
std::vector<float> periodicHammingWindow(std::size_t length);

} // namespace dsp
