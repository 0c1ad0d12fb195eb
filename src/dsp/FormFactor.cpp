/*
 * Divides the RMS of a buffer by its mean absolute value. formFactor() first runs a fast pass in
 * float lanes and repeats the work with checkedMoments() only if a sum comes out non-finite.
 */
#include "dsp/FormFactor.h"
#include "dsp/Levels.h"
#include "dsp/Simd.h"
#include <algorithm>
#include <cmath>

namespace dsp {

namespace {
struct Moments {
    double squares = 0;  ///< Σ x²
    double absolute = 0; ///< Σ |x|
};

// Float lanes the compiler can vectorise, folded into doubles every block (see Levels.cpp).
constexpr std::size_t kLanes = 8;
// Each lane adds at most 64 values before it is folded into a double, which limits float rounding
// in long buffers.
constexpr std::size_t kBlock = 512;

DORMIVOX_SAMPLE_LOOP Moments laneMoments(const float* samples, std::size_t count) {
    Moments m;
    std::size_t i = 0;
    while (i + kLanes <= count) {
        Lanes8 squares = {}, absolute = {};
        const std::size_t end = std::min(count, i + kBlock);
        for (; i + kLanes <= end; i += kLanes) {
            Lanes8 x;
            loadLanes(x, samples + i);
            squares += x * x;
            absInPlace(x);
            absolute += x;
        }
        for (std::size_t j = 0; j < kLanes; ++j)
            m.squares += squares[j], m.absolute += absolute[j];
    }
    for (; i < count; ++i)
        m.squares += double(samples[i]) * samples[i], m.absolute += std::fabs(samples[i]);
    return m;
}

// Squares in double, so a finite sample such as 1e30, whose square overflows a float, still counts
// in full.
Moments checkedMoments(const float* samples, std::size_t count) {
    Moments m;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = finiteOr0(samples[i]);
        m.squares += x * x;
        m.absolute += std::fabs(x);
    }
    return m;
}
} // namespace

float formFactor(const float* samples, std::size_t count) {
    if (!samples || count < 2)
        return kNeutralFormFactor;
    Moments m = laneMoments(samples, count);
    // Non-finite sums mean NaN, infinite or huge samples: sum again sample by sample.
    if (!std::isfinite(m.squares) || !std::isfinite(m.absolute))
        m = checkedMoments(samples, count);
    const double n = double(count);
    const double rootMeanSquare = std::sqrt(m.squares / n);
    // Also protects the division: a non-zero RMS implies a non-zero absolute sum. Half zeros and
    // half ones give 0.707 / 0.5, about 1.41.
    if (rootMeanSquare == 0)
        return kNeutralFormFactor;
    return float(rootMeanSquare / (m.absolute / n));
}

} // namespace dsp
