#pragma once
// Signal levels of float PCM (full scale = ±1). Every pass counts a non-finite sample as 0, so a
// corrupt buffer lowers the level instead of poisoning it with NaN.
#include <cmath>
#include <cstddef>

namespace dsp {

/// RMS floor before the logarithm: keeps digital silence at −140 dBFS instead of −∞.
inline constexpr float kRmsFloor = 1e-7f;
/// Offset from dBFS to the estimated sound-pressure level in dB SPL (a typical phone microphone).
inline constexpr float kDbfsToSplOffset = 95.0f;

/// The sample itself when finite, else 0.
inline float finiteOr0(float x) {
    return std::isfinite(x) ? x : 0.0f;
}

/// Σ x² over count samples (full scale²), accumulated in double. 0 for no samples.
double sumOfSquares(const float* samples, std::size_t count);

/// Mean of the squares (full scale²); 0 for no samples.
double meanSquare(const float* samples, std::size_t count);

/// Root mean square (full scale); 0 for no samples.
float rms(const float* samples, std::size_t count);

/// 20·log10(rms) in dBFS with rms raised to kRmsFloor first; never below −140 dBFS.
float dbfsFromRms(float rms);

/// Level of a buffer in dBFS (RMS based, floored at −140 dBFS).
float levelDBFS(const float* samples, std::size_t count);

/// Estimated sound-pressure level in dB: dBFS + 95, never below 0.
float splFromDBFS(float dBFS);

} // namespace dsp
