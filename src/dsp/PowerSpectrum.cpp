#include "dsp/PowerSpectrum.h"
#include "dsp/HammingWindow.h"
#include "dsp/Levels.h"
#include <cstdlib>
#include <kiss_fftr.h>
#include <vector>

namespace dsp {

namespace {
// The split-complex transform returns twice the DFT, so powers carry a factor 2² = 4; the
// reference then scales every squared magnitude by 1/frame length.
constexpr float kPowerScale = 4.0f / float(PowerSpectrum::kFrameLength);

float squaredMagnitude(const kiss_fft_cpx& c) {
    return c.r * c.r + c.i * c.i;
}
} // namespace

struct PowerSpectrum::State {
    kiss_fftr_cfg plan = kiss_fftr_alloc(int(kFrameLength), 0, nullptr, nullptr);
    std::vector<float> window = periodicHammingWindow(kFrameLength);
    std::vector<float> frame = std::vector<float>(kFrameLength);
    std::vector<kiss_fft_cpx> dft = std::vector<kiss_fft_cpx>(kBinCount + 1); // 0…Nyquist
    std::vector<float> power = std::vector<float>(kBinCount);
    ~State() { kiss_fftr_free(plan); }
};

PowerSpectrum::PowerSpectrum() : state_(std::make_unique<State>()) {}
PowerSpectrum::~PowerSpectrum() = default;

bool PowerSpectrum::hasPlan() const {
    return state_->plan != nullptr;
}

std::span<const float> PowerSpectrum::compute(const float* samples, std::size_t count) {
    State& s = *state_;
    if (!s.plan || !samples || count < kFrameLength)
        return {};
    for (std::size_t n = 0; n < kFrameLength; ++n)
        s.frame[n] = finiteOr0(samples[n]) * s.window[n];
    kiss_fftr(s.plan, s.frame.data(), s.dft.data());
    // Bin 0 packs the DC term (real part) and the Nyquist term (imaginary part); both are real.
    const float dc = s.dft[0].r, nyquist = s.dft[kBinCount].r;
    s.power[0] = (dc * dc + nyquist * nyquist) * kPowerScale;
    for (std::size_t k = 1; k < kBinCount; ++k)
        s.power[k] = squaredMagnitude(s.dft[k]) * kPowerScale;
    return s.power;
}

} // namespace dsp
