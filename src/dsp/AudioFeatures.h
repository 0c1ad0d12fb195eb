#pragma once
// Frame and window features of the snoring classifier. tools/classifier_features.py computes the
// same numbers for training; tests/dsp/AudioFeaturesTest.cpp holds both to one fixture.
//
// A frame is about 32 ms (a multiple of 32 samples of fast FFT length), Hann-windowed after removing
// its mean, hop half a frame. Only 50 Hz…8 kHz enters its spectral features, and sound above 8 kHz
// is damped before the flutter's envelope, so captures at 16, 22.05, 44.1 or 48 kHz look alike.
#include <array>
#include <vector>

struct kiss_fftr_state;

namespace audiofeatures {

inline constexpr int kMelBands = 48;
/// dB, mel dB ×48, centroid, flatness, rolloff, harmonicity, flutter, flutter rate
inline constexpr int kFrameFeatures = 7 + kMelBands;
inline constexpr int kShapeFeatures = kFrameFeatures - 1 - kMelBands; ///< centroid … flutter rate
inline constexpr int kFlutterFeature = 5 + kMelBands;
inline constexpr int kFlutterRateFeature = 6 + kMelBands;
inline constexpr int kModBands = 4;
inline constexpr int kWindowFeatures = 5 + 2 * kMelBands + 2 * kShapeFeatures + kModBands;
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

/// A stream's amplitude envelope in blocks of about 1 ms, for each frame's flutter: how periodic
/// the envelope of the 128 ms before the frame's end is at 20–143 Hz, and at which rate. A snoring
/// tract flutters and modulates its airflow noise there, breathing's noise is not modulated so, and
/// a baby's cry or a stream's gurgle is modulated at rates of its own; a frame is too short to hear
/// periods this long. Sound above 8 kHz, which a 16-kHz capture never holds, is damped first by
/// a mean over rate/16 kHz samples. Blocks are worked out only for frames asked about (a quiet
/// room's windows ask none) and kept for the next frames; allocates only when made.
class FlutterEnvelope {
public:
    static constexpr int kSpanBlocks = 128;
    static constexpr int kMinLagBlocks = 7, kMaxLagBlocks = 50;

    explicit FlutterEnvelope(double sampleRate);
    /// A new stream: forgets every block.
    void reset();
    /// How many samples before a frame's end its flutter may read (its span starts on a block).
    long long historySamples() const { return (long long)(kSpanBlocks + 1) * block_ + smoothing_ - 1; }
    /// The peak of the envelope's normalised autocorrelation over the lags, and the shortest lag over
    /// the peak's (1 at 143 Hz, 0.14 at 20 Hz).
    struct Flutter { double strength = 0, rate = 0; };
    /// The flutter of the frame that ends before stream sample `end`; none while the stream is
    /// shorter than the span. samples[i] is stream sample base + i, held from end − historySamples()
    /// (or the stream's start) up to end; the stream counts as silent before its start.
    Flutter flutterEnding(long long end, const float* samples, long long base);
    /// flutterEnding() written into a frame's flutter and flutter-rate features.
    void addTo(FrameVector& frame, long long end, const float* samples, long long base);

private:
    double blockEnvelope(long long block, const float* samples, long long base) const;
    int block_, smoothing_;
    struct Block { long long index = -1; double envelope = 0; };
    std::vector<Block> ring_; ///< by block index: four spans, so the next frames find theirs kept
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
