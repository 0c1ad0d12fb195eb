/*
 * Maps a frequency band to an inclusive range of spectrum bins and adds up their power.
 * bandEnergy() takes its range from bandBins() and leaves the summing, done in double, to
 * totalPower().
 */
#include "dsp/BandEnergy.h"
#include "dsp/PowerSpectrum.h"
#include <algorithm>
#include <cmath>

namespace dsp {

std::optional<BinRange> bandBins(std::size_t binCount, float sampleRate, float minHz, float maxHz) {
    if (!(sampleRate > 0) || !std::isfinite(sampleRate))
        return std::nullopt;
    const float binWidth = sampleRate / float(PowerSpectrum::kFrameLength);
    // Compared as floating values before any cast, so absurd edges cannot overflow an index.
    const double first = std::trunc(double(minHz / binWidth));
    const double last = std::min(std::trunc(double(maxHz / binWidth)), double(binCount) - 1.0);
    // Written as negations so that NaN edges fail too; an empty spectrum makes last −1 and is
    // refused here.
    if (!(first >= 0) || !(last > first))
        return std::nullopt;
    return BinRange{std::size_t(first), std::size_t(last)};
}

float bandEnergy(std::span<const float> spectrum, float sampleRate, float minHz, float maxHz) {
    const auto bins = bandBins(spectrum.size(), sampleRate, minHz, maxHz);
    if (!bins)
        return 0.0f;
    return totalPower(spectrum.subspan(bins->first, bins->last - bins->first + 1));
}

float totalPower(std::span<const float> spectrum) {
    double sum = 0;
    for (const float bin : spectrum)
        sum += bin;
    return float(sum);
}

} // namespace dsp
