#pragma once
// Sums of power bins over a frequency band of a PowerSpectrum result.
#include <cstddef>
#include <optional>
#include <span>

namespace dsp {

/// Inclusive range of spectrum bins.
struct BinRange {
    std::size_t first = 0;
    std::size_t last = 0;
    bool operator==(const BinRange&) const = default;
};

/// Bins of the band minHz…maxHz (Hz) for a spectrum of binCount bins of a 2048-sample frame at
/// sampleRate (Hz): bin width = sampleRate/2048, each edge truncated toward zero, the last bin
/// limited to binCount − 1. A bin on a band edge belongs to both neighbouring bands. None when the
/// first bin would be negative, when the last bin is not above the first, or when sampleRate is
/// not a positive finite number.
std::optional<BinRange> bandBins(std::size_t binCount, float sampleRate, float minHz, float maxHz);

/// Sum of the power bins of the band minHz…maxHz (same units as the spectrum); 0 when bandBins
/// gives none.
float bandEnergy(std::span<const float> spectrum, float sampleRate, float minHz, float maxHz);

/// Sum of all power bins (same units as the spectrum); 0 for an empty spectrum.
float totalPower(std::span<const float> spectrum);

} // namespace dsp
