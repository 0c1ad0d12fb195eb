#include "dsp/Levels.h"
#include <algorithm>

namespace dsp {

// Four independent accumulators break the add latency chain; the compiler may not reorder a
// floating-point sum on its own.
double sumOfSquares(const float* samples, std::size_t count) {
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const double x0 = finiteOr0(samples[i]), x1 = finiteOr0(samples[i + 1]);
        const double x2 = finiteOr0(samples[i + 2]), x3 = finiteOr0(samples[i + 3]);
        a0 += x0 * x0;
        a1 += x1 * x1;
        a2 += x2 * x2;
        a3 += x3 * x3;
    }
    for (; i < count; ++i) {
        const double x = finiteOr0(samples[i]);
        a0 += x * x;
    }
    return (a0 + a1) + (a2 + a3);
}

double meanSquare(const float* samples, std::size_t count) {
    return count == 0 ? 0.0 : sumOfSquares(samples, count) / double(count);
}

float rms(const float* samples, std::size_t count) {
    return float(std::sqrt(meanSquare(samples, count)));
}

float dbfsFromRms(float rms) {
    return 20.0f * std::log10(std::max(rms, kRmsFloor));
}

float levelDBFS(const float* samples, std::size_t count) {
    return dbfsFromRms(rms(samples, count));
}

float splFromDBFS(float dBFS) {
    return std::max(dBFS + kDbfsToSplOffset, 0.0f);
}

} // namespace dsp
