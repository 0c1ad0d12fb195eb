#include "dsp/FormFactor.h"
#include "dsp/Levels.h"
#include <cmath>

namespace dsp {

float formFactor(const float* samples, std::size_t count) {
    if (!samples || count < 2)
        return kNeutralFormFactor;
    // Two lanes per sum keep both accumulation chains short.
    double sq0 = 0, sq1 = 0, abs0 = 0, abs1 = 0;
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const double x0 = finiteOr0(samples[i]), x1 = finiteOr0(samples[i + 1]);
        sq0 += x0 * x0;
        sq1 += x1 * x1;
        abs0 += std::fabs(x0);
        abs1 += std::fabs(x1);
    }
    if (i < count) {
        const double x = finiteOr0(samples[i]);
        sq0 += x * x;
        abs0 += std::fabs(x);
    }
    const double n = double(count);
    const double rootMeanSquare = std::sqrt((sq0 + sq1) / n);
    if (rootMeanSquare == 0)
        return kNeutralFormFactor;
    return float(rootMeanSquare / ((abs0 + abs1) / n));
}

} // namespace dsp
