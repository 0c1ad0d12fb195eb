#include "services/SnoringNetwork.h"
#include "services/SnoringClassifierWeights.h"
#include "dsp/Simd.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

using namespace audiofeatures;
namespace w = snoring_weights;

namespace {
static_assert(w::kFrameInputs == kFrameFeatures, "weights do not match the frame features");
static_assert(w::kInputs == kWindowFeatures, "weights do not match the window features");
static_assert(w::kOutputs == SnoringNetwork::kOutputs, "weights do not match the outputs");
constexpr int kPad = std::max({w::kKernel1, w::kKernel2, w::kKernel3, w::kKernel4}) / 2;
constexpr int kRows = std::max(w::kFrameInputs, w::kChannels);
constexpr int kJoined = 2 * w::kChannels + w::kInputs; // the hidden layer's inputs

// A convolution after the first: channels in and out, each preceded by halving in time.
struct Deeper {
    int kernel;
    const float *weights, *bias;
};
constexpr int kDeeper = 3;

// One member's weights within the arrays, which hold the members one after another.
struct Member {
    const float *frameMean, *frameScale, *conv1W, *conv1B;
    std::array<Deeper, kDeeper> deeper;
    const float *mean, *scale, *w1, *b1, *w2, *b2;
};
constexpr Member member(int m) {
    constexpr int c = w::kChannels, f = w::kFrameInputs;
    return {w::kFrameMean + m * f, w::kFrameScale + m * f,
            w::kConv1W + m * c * f * w::kKernel1, w::kConv1B + m * c,
            {{{w::kKernel2, w::kConv2W + m * c * c * w::kKernel2, w::kConv2B + m * c},
              {w::kKernel3, w::kConv3W + m * c * c * w::kKernel3, w::kConv3B + m * c},
              {w::kKernel4, w::kConv4W + m * c * c * w::kKernel4, w::kConv4B + m * c}}},
            w::kMean + m * w::kInputs, w::kScale + m * w::kInputs,
            w::kW1 + m * w::kHidden * kJoined, w::kB1 + m * w::kHidden,
            w::kW2 + m * w::kOutputs * w::kHidden, w::kB2 + m * w::kOutputs};
}
template <std::size_t N> constexpr bool holds(const float (&)[N], int perMember) {
    return N == std::size_t(w::kMembers * perMember);
}
static_assert(holds(w::kFrameMean, w::kFrameInputs) && holds(w::kFrameScale, w::kFrameInputs) &&
                  holds(w::kConv1W, w::kChannels * w::kFrameInputs * w::kKernel1) &&
                  holds(w::kConv2W, w::kChannels * w::kChannels * w::kKernel2) &&
                  holds(w::kConv3W, w::kChannels * w::kChannels * w::kKernel3) && holds(w::kConv3B, w::kChannels) &&
                  holds(w::kConv4W, w::kChannels * w::kChannels * w::kKernel4) && holds(w::kConv4B, w::kChannels) &&
                  holds(w::kMean, w::kInputs) && holds(w::kW1, w::kHidden * kJoined) &&
                  holds(w::kW2, w::kOutputs * w::kHidden) && holds(w::kB2, w::kOutputs),
              "weights do not hold kMembers networks of these sizes");

// Activations are time-major: row t + kPad holds the values of all channels at time t (kRows
// floats), framed by kPad zero rows at either end, so a convolution reads its zero padding in place
// and sums a tap's inputs into all output channels at once.

// kSteps time steps at once, each channel's sum in the order bias, taps, inputs: every weight
// loaded serves them all, and the sums stay in registers.
static_assert(w::kChannels % 8 == 0, "the convolutions keep their channels in 8-float lanes");
constexpr int kLaneGroups = w::kChannels / 8;
constexpr int kSteps = 3;
using Sums = std::array<dsp::Lanes8, kLaneGroups>;

// Rows [from, to) of a convolution's output (before the ReLU when relu is false); the padding rows
// are the caller's.
DORMIVOX_SAMPLE_LOOP void convolve(const float* in, int inputs, int from, int to, int kernel, const float* weights,
                                   const float* bias, bool relu, float* out) {
    const int shift = kPad - kernel / 2;
    Sums start;
    for (int g = 0; g < kLaneGroups; ++g)
        dsp::loadLanes(start[std::size_t(g)], bias + 8 * g);
    for (int t = from; t < to; t += kSteps) {
        const int steps = std::min(kSteps, to - t);
        std::array<Sums, kSteps> sums;
        sums.fill(start);
        for (int j = 0; j < kernel; ++j) {
            const float* x = in + (t + shift + j) * kRows;
            const float* tap = weights + j * inputs * w::kChannels;
            for (int c = 0; c < inputs; ++c) {
                std::array<float, kSteps> v;
                for (int k = 0; k < kSteps; ++k)
                    v[std::size_t(k)] = k < steps ? x[c + k * kRows] : 0.0f;
                const float* wc = tap + c * w::kChannels;
                for (int g = 0; g < kLaneGroups; ++g) {
                    dsp::Lanes8 weight;
                    dsp::loadLanes(weight, wc + 8 * g);
                    for (int k = 0; k < kSteps; ++k)
                        sums[std::size_t(k)][std::size_t(g)] += v[std::size_t(k)] * weight;
                }
            }
        }
        const dsp::Lanes8 zero = {};
        for (int k = 0; k < steps; ++k)
            for (int g = 0; g < kLaneGroups; ++g) {
                const dsp::Lanes8 sum = sums[std::size_t(k)][std::size_t(g)];
                const dsp::Lanes8 y = relu ? (sum > zero ? sum : zero) : sum;
                std::memcpy(out + (t + k + kPad) * kRows + 8 * g, &y, sizeof y);
            }
    }
}

void clearPadding(float* rows, int length) {
    std::fill(rows, rows + kPad * kRows, 0.0f);
    std::fill(rows + (length + kPad) * kRows, rows + (length + 2 * kPad) * kRows, 0.0f);
}

void convRelu(const float* in, int inputs, int length, int kernel, const float* weights, const float* bias,
              float* out) {
    convolve(in, inputs, 0, length, kernel, weights, bias, true, out);
    clearPadding(out, length);
}

// Pairs of neighbours in time to their maximum; an odd last value is dropped.
DORMIVOX_SAMPLE_LOOP int maxPool(const float* in, int length, float* out) {
    const int half = length / 2;
    for (int t = 0; t < half; ++t) {
        const float* a = in + (2 * t + kPad) * kRows;
        const float* b = a + kRows;
        float* y = out + (t + kPad) * kRows;
        for (int o = 0; o < w::kChannels; ++o)
            y[o] = std::max(a[o], b[o]);
    }
    clearPadding(out, half);
    return half;
}
} // namespace

SnoringNetwork::SnoringNetwork() : levelSlope_(std::size_t(w::kMembers * w::kChannels)) {
    // How the first convolution's sums move with the window's mean level: the level and the mel
    // bands enter it relative to that mean.
    for (int m = 0; m < w::kMembers; ++m) {
        const Member net = member(m);
        for (int o = 0; o < w::kChannels; ++o) {
            double sum = 0;
            for (int j = 0; j < w::kKernel1; ++j)
                for (int c = 0; c <= kMelBands; ++c)
                    sum += net.conv1W[(j * w::kFrameInputs + c) * w::kChannels + o] / net.frameScale[c];
            levelSlope_[std::size_t(m * w::kChannels + o)] = sum;
        }
    }
}

void SnoringNetwork::reserve(int maxFrames) {
    capacity_ = std::max(maxFrames, 1);
    a_.assign(std::size_t((capacity_ + 2 * kPad) * kRows), 0.0f);
    b_.assign(a_.size(), 0.0f);
    keptRows_ = 2 * capacity_;
    kept_.assign(std::size_t(w::kMembers * keptRows_ * w::kChannels), 0.0f);
    keptFrame_.assign(std::size_t(w::kMembers * keptRows_), -1);
}

void SnoringNetwork::forget() { std::fill(keptFrame_.begin(), keptFrame_.end(), -1); }

SnoringNetwork::Outputs SnoringNetwork::run(const FrameVector* frames, int count, const WindowVector& features,
                                            long long firstFrame) {
    if (count > capacity_)
        reserve(count); // only when a caller reserved too little
    // Levels relative to the window's mean level: the shape of the sound over time, not its loudness.
    double meanDb = 0;
    for (int t = 0; t < count; ++t)
        meanDb += std::max(frames[t][0], kFloorDb);
    meanDb /= std::max(count, 1);
    std::array<double, kOutputs> sum{};
    for (int m = 0; m < w::kMembers; ++m) {
        const auto p = memberOutputs(m, frames, count, meanDb, features, firstFrame);
        for (std::size_t o = 0; o < sum.size(); ++o)
            sum[o] += p[o];
    }
    Outputs out{};
    for (std::size_t o = 0; o < out.size(); ++o)
        out[o] = float(std::clamp(sum[o] / w::kMembers, 0.0, 1.0));
    return out;
}

void SnoringNetwork::firstLayer(int index, int count, double meanDb, long long firstFrame) {
    const Member net = member(index);
    const double* slope = levelSlope_.data() + index * w::kChannels;
    float* kept = kept_.data() + std::size_t(index * keptRows_ * w::kChannels);
    long long* keptFrame = keptFrame_.data() + index * keptRows_;
    // Rows whose taps all lie in the window are the same sums in every window holding their
    // frames, but for the mean level: those are kept by frame, the rest computed.
    const int edge = w::kKernel1 / 2;
    const auto keepable = [&](int t) { return firstFrame >= 0 && t >= edge && t < count - edge; };
    const auto slot = [&](int t) { return std::size_t((firstFrame + t) % keptRows_); };
    const auto isKept = [&](int t) { return keepable(t) && keptFrame[slot(t)] == firstFrame + t; };
    int t = 0;
    while (t < count) {
        if (isKept(t)) {
            const float* from = kept + slot(t) * w::kChannels;
            float* row = b_.data() + (t + kPad) * kRows;
            for (int o = 0; o < w::kChannels; ++o)
                row[o] = float(from[o] - meanDb * slope[o]);
            ++t;
            continue;
        }
        int end = t + 1;
        while (end < count && !isKept(end))
            ++end;
        convolve(a_.data(), w::kFrameInputs, t, end, w::kKernel1, net.conv1W, net.conv1B, false, b_.data());
        for (; t < end; ++t) {
            if (!keepable(t))
                continue;
            const float* row = b_.data() + (t + kPad) * kRows;
            float* to = kept + slot(t) * w::kChannels;
            for (int o = 0; o < w::kChannels; ++o)
                to[o] = float(row[o] + meanDb * slope[o]);
            keptFrame[slot(t)] = firstFrame + t;
        }
    }
    for (int r = 0; r < count; ++r) {
        float* row = b_.data() + (r + kPad) * kRows;
        for (int o = 0; o < w::kChannels; ++o)
            row[o] = std::max(row[o], 0.0f);
    }
    clearPadding(b_.data(), count);
}

std::array<double, SnoringNetwork::kOutputs> SnoringNetwork::memberOutputs(int index, const FrameVector* frames,
                                                                           int count, double meanDb,
                                                                           const WindowVector& features,
                                                                           long long firstFrame) {
    const Member net = member(index);
    // Each input's offset (the level and the mel bands are relative to the window's mean level)
    // and reciprocal scale once per window, not per frame.
    std::array<double, w::kFrameInputs> offset, inverse;
    for (int c = 0; c < w::kFrameInputs; ++c) {
        offset[std::size_t(c)] = (c <= kMelBands ? meanDb : 0.0) + net.frameMean[c];
        inverse[std::size_t(c)] = 1.0 / net.frameScale[c];
    }
    for (int t = 0; t < count; ++t) {
        float* row = a_.data() + (t + kPad) * kRows;
        const FrameVector& f = frames[t];
        row[0] = float((std::max(f[0], kFloorDb) - offset[0]) * inverse[0]);
        for (int c = 1; c < w::kFrameInputs; ++c)
            row[c] = float((f[std::size_t(c)] - offset[std::size_t(c)]) * inverse[std::size_t(c)]);
    }
    clearPadding(a_.data(), count);
    int length = count;
    firstLayer(index, count, meanDb, firstFrame);
    for (const Deeper& conv : net.deeper) {
        length = maxPool(b_.data(), length, a_.data());
        convRelu(a_.data(), w::kChannels, length, conv.kernel, conv.weights, conv.bias, b_.data());
    }

    std::array<double, kJoined> z{};
    // The channels' mean and maximum over time (after the ReLU nothing is below 0).
    for (int t = 0; t < length; ++t) {
        const float* row = b_.data() + (t + kPad) * kRows;
        for (int o = 0; o < w::kChannels; ++o) {
            z[std::size_t(o)] += row[o];
            z[std::size_t(w::kChannels + o)] = std::max(z[std::size_t(w::kChannels + o)], double(row[o]));
        }
    }
    for (int o = 0; o < w::kChannels && length > 0; ++o)
        z[std::size_t(o)] /= length;
    for (int i = 0; i < w::kInputs; ++i)
        z[std::size_t(2 * w::kChannels + i)] = (features[std::size_t(i)] - net.mean[i]) / net.scale[i];

    std::array<double, w::kHidden> hidden{};
    for (int h = 0; h < w::kHidden; ++h) {
        double sum = net.b1[h];
        const float* weights = net.w1 + std::size_t(h) * z.size();
        for (std::size_t i = 0; i < z.size(); ++i)
            sum += weights[i] * z[i];
        hidden[std::size_t(h)] = std::max(0.0, sum);
    }
    // Softmax over the classes; the calibrated bias keeps other sounds' snoring share low.
    std::array<double, kOutputs> logits{};
    for (int o = 0; o < kOutputs; ++o) {
        double sum = net.b2[o] + (o == 0 ? w::kSnoringBias : 0.0);
        for (int h = 0; h < w::kHidden; ++h)
            sum += net.w2[o * w::kHidden + h] * hidden[std::size_t(h)];
        logits[std::size_t(o)] = std::isfinite(sum) ? sum : 0.0;
    }
    const double top = *std::max_element(logits.begin(), logits.end());
    double total = 0;
    for (double& l : logits)
        total += (l = std::exp(l - top));
    for (double& l : logits)
        l /= total;
    return logits;
}

std::size_t SnoringNetwork::parameterBytes() {
    return sizeof(w::kFrameMean) + sizeof(w::kFrameScale) + sizeof(w::kConv1W) + sizeof(w::kConv1B) +
           sizeof(w::kConv2W) + sizeof(w::kConv2B) + sizeof(w::kConv3W) + sizeof(w::kConv3B) + sizeof(w::kConv4W) +
           sizeof(w::kConv4B) + sizeof(w::kMean) + sizeof(w::kScale) + sizeof(w::kW1) + sizeof(w::kB1) +
           sizeof(w::kW2) + sizeof(w::kB2);
}
