#pragma once
// Power spectrum of one 2048-sample frame, in the packed layout and scaling of the classic
// split-complex real FFT: bin k (1…1023) = 4·|X[k]|²/2048 and bin 0 = 4·(X[0]² + X[1024]²)/2048,
// where X is the unnormalised DFT of the Hamming-windowed frame. Downstream only ratios of bin sums
// matter, but keeping the exact scaling keeps those ratios identical to the reference.
#include <cstddef>
#include <memory>
#include <span>

namespace dsp {

class PowerSpectrum {
public:
    static constexpr std::size_t kFrameLength = 2048; ///< samples per analysed frame
    static constexpr int kLog2FrameLength = 11;
    static constexpr std::size_t kBinCount = kFrameLength / 2; ///< packed power bins

    /// Makes the FFT plan and the window once; every later call reuses them.
    PowerSpectrum();
    ~PowerSpectrum();
    PowerSpectrum(const PowerSpectrum&) = delete;
    PowerSpectrum& operator=(const PowerSpectrum&) = delete;

    /// False when the FFT plan could not be made; compute() then always gives an empty result.
    bool hasPlan() const;

    /// Power of the first kFrameLength samples (full scale², scaled as above); bin k stands for
    /// k·sampleRate/2048 Hz. Empty with fewer samples or without a plan. Non-finite samples count
    /// as 0. The view stays valid until the next call; no allocation per call.
    std::span<const float> compute(const float* samples, std::size_t count);

private:
    struct State; // FFT plan and buffers, kept out of the header with the C library's macros
    std::unique_ptr<State> state_;
};

} // namespace dsp
