#include "dsp/Levels.h"
#include "dsp/Simd.h"
#include <algorithm>

namespace dsp {

namespace {
// Independent float lanes let the compiler vectorise the sum; each block's lanes are folded into
// a double so long buffers keep their precision.
constexpr std::size_t kLanes = 8;
constexpr std::size_t kBlock = 512; // samples per float partial sum

DORMIVOX_SAMPLE_LOOP double laneSumOfSquares(const float* samples, std::size_t count) {
    double total = 0;
    std::size_t i = 0;
    while (i + kLanes <= count) {
        Lanes8 lanes = {};
        const std::size_t end = std::min(count, i + kBlock);
        for (; i + kLanes <= end; i += kLanes) {
            Lanes8 x;
            loadLanes(x, samples + i);
            lanes += x * x;
        }
        for (std::size_t j = 0; j < kLanes; ++j)
            total += lanes[j];
    }
    for (; i < count; ++i)
        total += double(samples[i]) * samples[i];
    return total;
}

// The careful pass: every sample checked, squares in double so nothing finite can overflow.
double checkedSumOfSquares(const float* samples, std::size_t count) {
    double a0 = 0, a1 = 0;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const double x0 = finiteOr0(samples[i]), x1 = finiteOr0(samples[i + 1]);
        a0 += x0 * x0;
        a1 += x1 * x1;
    }
    if (i < count) {
        const double x = finiteOr0(samples[i]);
        a0 += x * x;
    }
    return a0 + a1;
}
} // namespace

// A NaN or infinite sample, or a square beyond the float range, makes the fast sum non-finite;
// only then is the buffer summed again sample by sample.
double sumOfSquares(const float* samples, std::size_t count) {
    const double fast = laneSumOfSquares(samples, count);
    return std::isfinite(fast) ? fast : checkedSumOfSquares(samples, count);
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
