#pragma once
// The snoring classifier's network: four small 1-D convolutions over a window's frames, whose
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

    SnoringNetwork();
    /// Scratch for windows of up to maxFrames frames, so that run() allocates nothing for them.
    void reserve(int maxFrames);
    /// Class probabilities of one window from its frames (count ≥ 1) and its summary features.
    /// firstFrame, when not negative, numbers frames[0] in a stream of frames that never change:
    /// the first convolution's sums over frames an earlier window held are then reused.
    Outputs run(const audiofeatures::FrameVector* frames, int count, const audiofeatures::WindowVector& features,
                long long firstFrame = -1);
    /// A new stream: frame numbers start again.
    void forget();
    /// Size of the weights.
    static std::size_t parameterBytes();

private:
    std::array<double, kOutputs> memberOutputs(int index, const audiofeatures::FrameVector* frames, int count,
                                               double meanDb, const audiofeatures::WindowVector& features,
                                               long long firstFrame);
    /// The first convolution with its ReLU, from the inputs in a_ into b_.
    void firstLayer(int index, int count, double meanDb, long long firstFrame);
    std::vector<float> a_, b_; // activations, one row per time step
    int capacity_ = 0;         // frames the activations have room for
    /// Per member and channel: how the first convolution's sum falls per dB of the window's mean level.
    std::vector<double> levelSlope_;
    /// Per member, a ring of keptRows_ first-convolution sums (at mean level 0) by frame number.
    int keptRows_ = 0;
    std::vector<float> kept_;
    std::vector<long long> keptFrame_;
};
