#pragma once
// Regularity of loud peaks in a short history of per-segment levels.
#include <cstddef>
#include <span>

namespace dsp {

/// Histories shorter than this are too short to judge.
inline constexpr std::size_t kRhythmMinHistory = 6;
/// A peak must exceed this level (same scale as the history) to count.
inline constexpr float kRhythmPeakFloor = 20.0f;
inline constexpr float kRhythmScoreTooShort = 0.5f; ///< fewer than kRhythmMinHistory values
inline constexpr float kRhythmScoreFewPeaks = 0.3f; ///< fewer than 2 peaks
inline constexpr float kRhythmScoreTwoPeaks = 0.4f; ///< exactly 2 peaks: one interval only

/// Score 0…1 of how evenly spaced the local maxima above kRhythmPeakFloor are (history oldest
/// first, one value per segment). 1 − (population deviation / mean) of the peak intervals in
/// segments, limited to 0…1. No allocation.
float rhythmicPatternScore(std::span<const float> history);

} // namespace dsp
