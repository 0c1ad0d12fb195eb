#pragma once
// The snoring classifier's network: three small 1-D convolutions over a window's frames, whose
// per-channel mean and maximum join the window's summary features in one hidden layer before the
// class outputs. A few such networks fitted from different seeds are averaged.
// tools/classifier_network.py is its mirror and fits its weights.
#include "dsp/AudioFeatures.h"
#include <array>
#include <cstddef>
#include <vector>

class SnoringNetwork {
public:
    /// snoring, breathing, speech, cough, laughter, music, noise
    static constexpr int kOutputs = 7;
    using Outputs = std::array<float, kOutputs>;

    /// Scratch for windows of up to maxFrames frames, so that run() allocates nothing for them.
    void reserve(int maxFrames);
    /// Class probabilities of one window from its frames (count ≥ 1) and its summary features.
    Outputs run(const audiofeatures::FrameVector* frames, int count, const audiofeatures::WindowVector& features);
    /// Size of the weights.
    static std::size_t parameterBytes();

private:
    std::array<double, kOutputs> memberOutputs(int index, const audiofeatures::FrameVector* frames, int count,
                                               double meanDb, const audiofeatures::WindowVector& features);
    std::vector<float> a_, b_; // activations, one row per time step
    int capacity_ = 0;         // frames the activations have room for
};
