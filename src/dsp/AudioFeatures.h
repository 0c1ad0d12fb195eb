#pragma once
// Frame and window features of the snoring classifier. tools/classifier_features.py computes the
// same numbers for training; tests/dsp/AudioFeaturesTest.cpp holds both to one fixture.
//
// A frame is about 32 ms (a multiple of 32 samples of fast FFT length), Hann-windowed after removing its mean, hop half a
// frame. Only 50 Hz…8 kHz enters any feature, so captures at 16, 22.05, 44.1 or 48 kHz look alike.
#include <array>
#include <vector>

struct kiss_fftr_state;

namespace audiofeatures {

inline constexpr int kMelBands = 24;
inline constexpr int kFrameFeatures = 5 + kMelBands; ///< dB, mel dB ×24, centroid, flatness, rolloff, harmonicity
inline constexpr int kModBands = 4;
inline constexpr int kWindowFeatures = 5 + 2 * kMelBands + 8 + kModBands;
inline constexpr double kMinHz = 50;
inline constexpr double kMaxHz = 8000;
inline constexpr double kFloorDb = -100; ///< frame levels below count as this in the window statistics

using FrameVector = std::array<double, kFrameFeatures>;
using WindowVector = std::array<double, kWindowFeatures>;

/// Copies count samples, non-finite ones as 0 (silence) so they cannot poison any feature.
void copyFinite(const float* from, int count, float* to);

/// Frame length in samples for a sample rate in Hz: the multiple of 32 nearest to 32 ms whose prime
/// factors are 2, 3 and 5 only, so the FFT never meets a slow radix (1408 at 44.1 kHz has 11).
int frameLength(double sampleRate);

/// The step between the autocorrelation lags the harmonicity is read on, for frames of n samples
/// whose band ends at bin kHi: the largest that a shorter transform still gives exactly. At 48 kHz
/// these are the lags of a 16-kHz capture, the rate the model learns from.
int lagStep(int n, int kHi);

/// Computes one frame's features; owns its FFT plans and scratch, so analysing allocates nothing.
class FrameAnalyzer {
public:
    explicit FrameAnalyzer(double sampleRate);
    ~FrameAnalyzer();
    FrameAnalyzer(const FrameAnalyzer&) = delete;
    FrameAnalyzer& operator=(const FrameAnalyzer&) = delete;

    int length() const { return n_; }
    int hop() const { return n_ / 2; }
    double sampleRate() const { return rate_; }
    /// frame: length() samples. Levels in dB relative to a full-scale signal's power per frame.
    FrameVector analyze(const float* frame);
    /// An upper bound of analyze(frame)[0] (the in-band level in dB) from the frame's windowed
    /// energy alone, at a fraction of analyze()'s cost; within about 3 dB of it for in-band sound.
    double levelBoundDb(const float* frame) const;

private:
    void buildFilterbank();
    float windowedEnergy(const float* frame) const;
    double rate_;
    int n_, kLo_, kHi_, lagMin_, lagMax_, lagStep_;
    kiss_fftr_state* forward_ = nullptr;
    kiss_fftr_state* inverse_ = nullptr;
    std::vector<double> window_;
    std::vector<float> windowSquared_;
    std::vector<float> in_, acf_;
    std::vector<double> power_;
    std::vector<float> cplx_;      // interleaved re/im, n/2+1 bins
    std::vector<float> bandPower_; // the shorter inverse transform's bins: the band's power, 0 elsewhere
    struct MelBand { int firstBin = 0, bins = 0, firstTap = 0; };
    std::array<MelBand, kMelBands> melBands_{};
    std::vector<double> tapWeights_; // band by band, bin by bin
};

/// Reusable scratch for window statistics (sorting, the level envelope).
struct WindowScratch {
    std::vector<double> sorted, envelope;
    void reserve(int frames) { sorted.reserve(frames); envelope.reserve(frames); }
};

/// The window's 90th-percentile frame level in dB (decides silence before the model runs).
double windowLevel(const FrameVector* frames, int count, WindowScratch& scratch);
/// The same percentile of frame levels given directly (levels not empty; reordered); of the
/// frames' level bounds it bounds the window's level.
double windowLevelOf(std::vector<double>& levels);
/// The model's input vector from the frames of one window (count ≥ 1); frameRate in frames/s.
WindowVector windowFeatures(const FrameVector* frames, int count, double frameRate, WindowScratch& scratch);

} // namespace audiofeatures
