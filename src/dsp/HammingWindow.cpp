/*
 * Evaluates the window in double and divides the turn by length, not length − 1: length 4 gives
 * 0.08, 0.54, 1, 0.54.
 */
#include "dsp/HammingWindow.h"
#include <cmath>
#include <numbers>

namespace dsp {

std::vector<float> periodicHammingWindow(std::size_t length) {
    std::vector<float> window(length);
    const double step = 2.0 * std::numbers::pi / double(length);
    for (std::size_t n = 0; n < length; ++n)
        window[n] = float(kHammingAlpha - kHammingBeta * std::cos(step * double(n)));
    return window;
}

} // namespace dsp
