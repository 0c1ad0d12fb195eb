/*
 * Turns audio frames into feature vectors and condenses a run of those into one vector per window.
 * FrameAnalyzer derives level, mel bands, spectral shape and periodicity from a single transform,
 * then FlutterEnvelope adds two values measured over a longer stretch of signal. windowFeatures
 * relies on the column order that analyze writes: level first, then mel bands, then shape.
 * Analyzers, the envelope ring and WindowScratch are working memory overwritten by each call, so
 * one instance must not serve two threads at once.
 */
#include "dsp/AudioFeatures.h"
#include "dsp/Simd.h"
#include <kiss_fftr.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace audiofeatures {
namespace {
// Keeps logarithms and divisions away from zero: a power of 0 reads as −120 dB. It is also the
// limit below which a signal counts as silent or constant.
constexpr double kEps = 1e-12;
constexpr double kRolloffShare = 0.85;
// Lower bounds are inclusive and upper ones exclusive, so a bin falls in one band at most. The
// last upper bound also ends the loop in modulation().
constexpr std::array<std::array<double, 2>, kModBands> kModRanges{{{1, 2}, {2, 4}, {4, 8}, {8, 16}}};

double hzToMel(double f) { return 2595.0 * std::log10(1.0 + f / 700.0); }
double melToHz(double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); }
double toDb(double power) { return 10.0 * std::log10(power + kEps); }

double lowerQuantile(const std::vector<double>& sorted, double q) {
    // The position is cut down, not interpolated: with 10 values and q = 0.9, 8.1 becomes index 8.
    // The list must be ascending and not empty, as size() - 1 would wrap around.
    return sorted[std::size_t(q * double(sorted.size() - 1))];
}
} // namespace

// NaN and infinities become 0, because a single one would spread through the sums and the
// transform into every feature of its frame.
DORMIVOX_SAMPLE_LOOP void copyFinite(const float* from, int count, float* to) {
    for (int i = 0; i < count; ++i)
        to[i] = std::isfinite(from[i]) ? from[i] : 0.0f;
}

namespace {
bool onlyFastRadices(int n) { // 2, 3 and 5: the FFT's fast radices
    // Divides out each radix and checks that nothing is left: 96 ends at 1 and passes, 224 ends at
    // 7 and fails. n must be positive, since 0 would never leave the loop.
    for (int p : {2, 3, 5})
        while (n % p == 0)
            n /= p;
    return n == 1;
}
} // namespace

// The largest divisor of n that leaves an even length, as the real transform requires, and still
// has room for bin kHi. With n = 512 and kHi = 100, d = 2 leaves 256, which is at least 200, while
// d = 3 already ends the loop. kHi must be positive for the loop to end.
int lagStep(int n, int kHi) {
    int best = 1;
    for (int d = 2; n / d >= 2 * kHi; ++d)
        if (n % d == 0 && (n / d) % 2 == 0)
            best = d;
    return best;
}

// The length nearest 32 ms that is a multiple of 32 and fast to transform. At 16 000 Hz that is
// 512; at 44 100 Hz the aim is 1411.2, where 1408 contains the factor 11, so 1440 wins. The loops
// that step by 4 and 8 samples depend on the multiple of 32.
int frameLength(double sampleRate) {
    const double target = sampleRate * 0.032;
    int best = 32;
    for (int n = 32; n <= 2 * target + 32; n += 32)
        if (onlyFastRadices(n) && std::abs(n - target) < std::abs(best - target))
            best = n;
    return best;
}

// Members are initialised in declaration order, and later ones use n_, kHi_ and lagStep_, so those
// must stay declared first. The bin limits round inwards to stay within kMinHz and kMaxHz. The
// lags cover pitches from 500 Hz down to 60 Hz, capped at half a frame: at 16 000 Hz, 32 to 256
// samples and not 267.
FrameAnalyzer::FrameAnalyzer(double sampleRate)
    : rate_(sampleRate), n_(frameLength(sampleRate)),
      kLo_(int(std::ceil(kMinHz * n_ / sampleRate))),
      kHi_(std::min(int(std::floor(kMaxHz * n_ / sampleRate)), n_ / 2)),
      lagMin_(std::max(1, int(sampleRate / 500.0))),
      lagMax_(std::min(int(std::ceil(sampleRate / 60.0)), n_ / 2)), lagStep_(lagStep(n_, kHi_)),
      forward_(kiss_fftr_alloc(n_, 0, nullptr, nullptr)),
      inverse_(kiss_fftr_alloc(n_ / lagStep_, 1, nullptr, nullptr)), window_(std::size_t(n_)),
      windowSquared_(std::size_t(n_)),
      in_(std::size_t(n_)), acf_(std::size_t(n_ / lagStep_)), power_(std::size_t(n_ / 2 + 1)),
      cplx_(std::size_t(n_ + 2)), bandPower_(std::size_t(n_ / lagStep_ + 2), 0.0f) {
    for (int i = 0; i < n_; ++i) {
        // Dividing by n_ and not n_ - 1 makes this the periodic form of the Hann window, which
        // suits a transform of length n_.
        window_[std::size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n_);
        windowSquared_[std::size_t(i)] = float(window_[std::size_t(i)] * window_[std::size_t(i)]);
    }
    buildFilterbank();
}

FrameAnalyzer::~FrameAnalyzer() {
    kiss_fftr_free(forward_);
    kiss_fftr_free(inverse_);
}

void FrameAnalyzer::buildFilterbank() {
    // Edges are evenly spaced in mel. Triangle m rises from edge m, peaks at edge m + 1 and ends
    // at edge m + 2, so neighbours overlap and two extra edges are needed.
    std::array<double, kMelBands + 2> edges{};
    const double lo = hzToMel(kMinHz), hi = hzToMel(kMaxHz);
    for (int i = 0; i < kMelBands + 2; ++i)
        edges[std::size_t(i)] = melToHz(lo + (hi - lo) * i / (kMelBands + 1));
    for (int m = 0; m < kMelBands; ++m) {
        const double a = edges[std::size_t(m)], b = edges[std::size_t(m + 1)], c = edges[std::size_t(m + 2)];
        MelBand& band = melBands_[std::size_t(m)];
        // The weights of all triangles lie end to end in tapWeights_, and this marks where the
        // band's run starts. A triangle too narrow to contain a bin gets no weights, so its level
        // comes out as −120 dB.
        band.firstTap = int(tapWeights_.size());
        for (int k = kLo_; k <= kHi_; ++k) {
            const double f = k * rate_ / n_;
            if (f > a && f < c) {
                if (band.bins++ == 0)
                    band.firstBin = k;
                tapWeights_.push_back(f <= b ? (f - a) / (b - a) : (c - f) / (c - b));
            }
        }
    }
}

FrameVector FrameAnalyzer::analyze(const float* frame) {
    // Four partial sums: one running sum would wait on each addition in turn.
    std::array<double, 4> sums{};
    for (int i = 0; i < n_; i += 4)
        for (int l = 0; l < 4; ++l)
            sums[std::size_t(l)] += frame[i + l];
    const double mean = (sums[0] + sums[1] + sums[2] + sums[3]) / n_;
    // The mean is removed before windowing; afterwards the window would already have smeared a
    // constant offset into the lowest bins.
    for (int i = 0; i < n_; ++i)
        in_[std::size_t(i)] = float((frame[i] - mean) * window_[std::size_t(i)]);
    // The n_ + 2 floats are exactly the n_/2 + 1 complex bins that a real transform writes.
    auto* bins = reinterpret_cast<kiss_fft_cpx*>(cplx_.data());
    kiss_fftr(forward_, in_.data(), bins);
    // Only the band enters any feature.
    const double scale = 1.0 / (double(n_) * n_);
    for (int k = kLo_; k <= kHi_; ++k)
        power_[std::size_t(k)] = (double(bins[k].r) * bins[k].r + double(bins[k].i) * bins[k].i) * scale;

    FrameVector out{};
    // Two interleaved sums of each: one alone would wait on each addition in turn. The logarithm
    // is taken once per run of factors (each at least kEps), before a product could leave the
    // range of a double even for wildly loud input.
    constexpr int kLogRun = 8;
    std::array<double, 2> totals{}, weights{}, products{1, 1};
    double logSum = 0;
    int k = kLo_;
    for (int run = 0; k + 1 <= kHi_; k += 2) {
        for (int l = 0; l < 2; ++l) {
            const double p = power_[std::size_t(k + l)];
            totals[std::size_t(l)] += p;
            weights[std::size_t(l)] += (k + l) * p;
            products[std::size_t(l)] *= p + kEps;
        }
        // Eight factors of at least 1e-12 cannot fall below 1e-96, so for quiet input the count is
        // enough. The range tests matter for very loud input.
        if (++run == kLogRun || products[0] < 1e-200 || products[0] > 1e200 || products[1] < 1e-200 ||
            products[1] > 1e200) {
            logSum += std::log(products[0]) + std::log(products[1]);
            products = {1, 1};
            run = 0;
        }
    }
    // An odd number of bins leaves the top one without a partner. With an even number, k is
    // already past kHi_ here.
    if (k == kHi_) {
        const double p = power_[std::size_t(k)];
        totals[0] += p;
        weights[0] += k * p;
        products[0] *= p + kEps;
    }
    logSum += std::log(products[0]) + std::log(products[1]);
    const double total = totals[0] + totals[1];
    const double weighted = (weights[0] + weights[1]) * rate_ / n_;
    out[0] = toDb(total);
    std::array<double, kMelBands> mel{};
    for (int m = 0; m < kMelBands; ++m) {
        // A triangle's bins are consecutive: its weights and powers are read in step.
        const MelBand& band = melBands_[std::size_t(m)];
        const double* weight = tapWeights_.data() + band.firstTap;
        const double* power = power_.data() + band.firstBin;
        double sum = 0;
        for (int i = 0; i < band.bins; ++i)
            sum += weight[i] * power[i];
        mel[std::size_t(m)] = sum;
    }
    for (int m = 0; m < kMelBands; ++m)
        out[std::size_t(1 + m)] = toDb(mel[std::size_t(m)]);
    // In silence the shape features stay 0, since ratios of almost nothing would be noise. The
    // level and mel bands are already set.
    if (total <= kEps)
        return out;
    const int bandBins = kHi_ - kLo_ + 1;
    // The power-weighted mean frequency as a share of kMaxHz, followed by the geometric over the
    // arithmetic mean of the bins: near 1 for an even spectrum, near 0 when a few bins dominate.
    out[1 + kMelBands] = weighted / total / kMaxHz;
    out[2 + kMelBands] = std::exp(logSum / bandBins) / (total / bandBins + kEps);
    double cumulative = 0;
    for (int k = kLo_; k <= kHi_; ++k) {
        cumulative += power_[std::size_t(k)];
        // The lowest frequency below which 85 % of the power lies. The test for the last bin
        // ensures a value even if rounding keeps the sum short of the threshold.
        if (cumulative >= kRolloffShare * total || k == kHi_) {
            out[3 + kMelBands] = k * rate_ / n_ / kMaxHz;
            break;
        }
    }
    // Autocorrelation of the in-band signal: the inverse transform of its power spectrum.
    // Every lagStep-th lag of it, from a transform lagStep times shorter: the band holds no bin at
    // or above its Nyquist (a top bin on it stands for its mirror image too). Bins outside the
    // band stay 0 from the start.
    auto* band = reinterpret_cast<kiss_fft_cpx*>(bandPower_.data());
    const int shortLength = n_ / lagStep_;
    for (int k = kLo_; k <= kHi_; ++k)
        band[k].r = float(power_[std::size_t(k)]) * (lagStep_ > 1 && 2 * k == shortLength ? 2.0f : 1.0f);
    // The inverse transform is not normalised, which does no harm because only ratios to acf_[0]
    // are used.
    kiss_fftri(inverse_, band, acf_.data());
    // Lags are converted to steps, rounding inwards to stay in range: with a step of 2, lags 45 to
    // 367 become 23 to 183, which stand for 46 to 366.
    const int first = (lagMin_ + lagStep_ - 1) / lagStep_, last = lagMax_ / lagStep_;
    if (acf_[0] > 0 && first <= last) {
        const float peak = *std::max_element(acf_.begin() + first, acf_.begin() + last + 1);
        // Near 1 for a strongly periodic frame. A negative peak means no periodicity and is
        // reported as 0.
        out[4 + kMelBands] = std::max(0.0, double(peak) / acf_[0]);
    }
    return out;
}

// Gives the energy of the frame after mean removal and windowing, the same signal analyze
// transforms, but without a transform. Using the squared window saves one multiplication per
// sample.
DORMIVOX_SAMPLE_LOOP float FrameAnalyzer::windowedEnergy(const float* frame) const {
    // Eight independent partial sums (n is a multiple of 32).
    constexpr int kLanes = 8;
    dsp::Lanes8 sums = {};
    dsp::Lanes8 x, w;
    for (int i = 0; i < n_; i += kLanes) {
        dsp::loadLanes(x, frame + i);
        sums += x;
    }
    float mean = 0;
    for (int l = 0; l < kLanes; ++l)
        mean += sums[l];
    mean /= float(n_);
    dsp::Lanes8 energy = {};
    for (int i = 0; i < n_; i += kLanes) {
        dsp::loadLanes(x, frame + i);
        dsp::loadLanes(w, windowSquared_.data() + i);
        const dsp::Lanes8 d = x - mean;
        energy += d * d * w;
    }
    float total = 0;
    for (int l = 0; l < kLanes; ++l)
        total += energy[l];
    return total;
}

double FrameAnalyzer::levelBoundDb(const float* frame) const {
    // Parseval: the bins 0…n/2 of a real frame hold half its energy n·Σy², plus half of the
    // Nyquist bin's, which only counts when the band reaches it. The margin covers rounding.
    const double share = kHi_ == n_ / 2 ? 1.0 : 0.5;
    // An upper bound for the level analyze would return, so a frame can be ruled out cheaply. An
    // energy per sample of 0.01 with a share of 0.5 gives 0.00505, about −23.0 dB; the 1 % margin
    // adds only 0.04 dB.
    return toDb(double(windowedEnergy(frame)) / n_ * share * 1.01);
}

// Blocks last about 1 ms and smoothing spans about 1/16 000 s, both rounded and at least one
// sample: 16 000 Hz gives 16 and 1, 44 100 Hz gives 44 and 3.
FlutterEnvelope::FlutterEnvelope(double sampleRate)
    : block_(std::max(1, int(std::floor(sampleRate / 1000.0 + 0.5)))),
      smoothing_(std::max(1, int(std::floor(sampleRate / 16000.0 + 0.5)))),
      ring_(std::size_t(4 * kSpanBlocks)) {}

// Ring entries are recognised by block number alone, so this must run when sample numbering starts
// again, or envelopes of the earlier signal would be reused.
void FlutterEnvelope::reset() {
    std::fill(ring_.begin(), ring_.end(), Block{});
}

// The RMS of one lightly smoothed block. Positions count from the start of the signal and
// samples[0] is position base, so the buffer must reach back smoothing_ - 1 samples before the
// block, except at the very start.
double FlutterEnvelope::blockEnvelope(long long block, const float* samples, long long base) const {
    const double share = 1.0 / smoothing_;
    double sum = 0;
    for (long long i = block * block_; i < (block + 1) * block_; ++i) {
        // Each sample the mean of itself and the smoothing_ − 1 before it.
        double x = 0;
        for (long long k = smoothing_ - 1; k >= 0; --k)
            if (i - k >= 0)
                x += double(samples[i - k - base]) * share;
        sum += x * x;
    }
    return std::sqrt(sum / block_);
}

FlutterEnvelope::Flutter FlutterEnvelope::flutterEnding(long long end, const float* samples, long long base) {
    // Only whole blocks count, so samples after the last block boundary before end are ignored.
    // Until a full span has passed the result is empty.
    const long long first = end / block_ - kSpanBlocks;
    if (first < 0)
        return {};
    std::array<double, kSpanBlocks> e{};
    double mean = 0;
    for (int t = 0; t < kSpanBlocks; ++t) {
        // Overlapping spans share most of their blocks, so each envelope is kept under its number
        // modulo the ring size. A different stored number means the slot holds an older block and
        // is computed anew.
        Block& slot = ring_[std::size_t((first + t) % (long long)ring_.size())];
        if (slot.index != first + t)
            slot = {first + t, blockEnvelope(first + t, samples, base)};
        e[std::size_t(t)] = slot.envelope;
        mean += slot.envelope;
    }
    mean /= kSpanBlocks;
    double r0 = 0;
    for (double& v : e) {
        v -= mean;
        r0 += v * v;
    }
    // A constant envelope has no variation to correlate, and dividing by r0 would blow up rounding
    // noise.
    if (r0 <= kEps * kSpanBlocks)
        return {};
    double best = 0;
    int peak = 0;
    for (int lag = kMinLagBlocks; lag <= kMaxLagBlocks; ++lag) {
        double r = 0;
        for (int t = 0; t + lag < kSpanBlocks; ++t)
            r += e[std::size_t(t)] * e[std::size_t(t + lag)];
        // Sums are not corrected for the shorter overlap at longer lags, and a tie keeps the
        // earlier lag, so quicker repetition is favoured over its multiples.
        if (r > best) {
            best = r;
            peak = lag;
        }
    }
    // The rate is 1 at the shortest lag and falls as repetition slows: a peak at twice
    // kMinLagBlocks gives 0.5. It is 0 when no lag correlates positively.
    return {best / r0, peak > 0 ? double(kMinLagBlocks) / peak : 0.0};
}

// Must run after analyze for the same frame, because analyze returns a whole new vector that would
// wipe these two columns.
void FlutterEnvelope::addTo(FrameVector& frame, long long end, const float* samples, long long base) {
    const Flutter f = flutterEnding(end, samples, base);
    frame[std::size_t(kFlutterFeature)] = f.strength;
    frame[std::size_t(kFlutterRateFeature)] = f.rate;
}

double windowLevel(const FrameVector* frames, int count, WindowScratch& scratch) {
    scratch.sorted.clear();
    for (int j = 0; j < count; ++j)
        scratch.sorted.push_back(frames[j][0]);
    return windowLevelOf(scratch.sorted);
}

// Sorts the caller's list in place, losing its time order. Of 20 levels index 17 is taken, the
// third loudest, so one or two stray peaks do not set the window's level.
double windowLevelOf(std::vector<double>& levels) {
    std::sort(levels.begin(), levels.end());
    return lowerQuantile(levels, 0.9);
}

namespace {
struct MeanStd { double mean, std; };

// Divides by count and not count - 1, so a single frame gives a deviation of 0. count must be at
// least 1.
MeanStd meanStd(const FrameVector* frames, int count, std::size_t column) {
    double sum = 0;
    for (int j = 0; j < count; ++j)
        sum += frames[j][column];
    const double mean = sum / count;
    double var = 0;
    for (int j = 0; j < count; ++j)
        var += (frames[j][column] - mean) * (frames[j][column] - mean);
    return {mean, std::sqrt(var / count)};
}

void levelDynamics(const std::vector<double>& db, WindowScratch& s, double* out) {
    // Sorted as a copy, because the frame-to-frame change below needs db in time order.
    s.sorted.assign(db.begin(), db.end());
    std::sort(s.sorted.begin(), s.sorted.end());
    const double p10 = lowerQuantile(s.sorted, 0.1), p50 = lowerQuantile(s.sorted, 0.5),
                 p90 = lowerQuantile(s.sorted, 0.9), top = s.sorted.back();
    const double n = double(db.size());
    double mean = 0, var = 0, active = 0;
    for (double v : db) {
        mean += v / n;
        active += v > top - 10.0 ? 1.0 : 0.0;
    }
    for (double v : db)
        var += (v - mean) * (v - mean) / n;
    double delta = 0;
    // Levels are first raised to 60 dB below the loudest, so flicker in near-silence adds nothing:
    // with a top of −20, a step from −95 to −85 counts as −80 to −80.
    for (std::size_t j = 1; j < db.size(); ++j)
        delta += std::abs(std::max(db[j], top - 60.0) - std::max(db[j - 1], top - 60.0));
    out[0] = p90 - p10;
    out[1] = p50 - p10;
    out[2] = std::sqrt(var);
    out[3] = db.size() > 1 ? delta / double(db.size() - 1) : 0.0;
    out[4] = active / n;
}

/// Shares of the envelope's variance in each modulation band (DFT bins; the total by Parseval).
void modulation(std::vector<double>& env, double frameRate, double* out) {
    const int n = int(env.size());
    double mean = 0;
    for (double v : env)
        mean += v;
    mean /= n;
    double energy = 0, alternating = 0;
    for (int j = 0; j < n; ++j) {
        env[std::size_t(j)] -= mean;
        energy += env[std::size_t(j)] * env[std::size_t(j)];
        // For an even n this sum is the DFT at the highest bin, which has no mirror image and
        // needs its own term in the total.
        alternating += (j % 2 ? -1.0 : 1.0) * env[std::size_t(j)];
    }
    // The power of bins 1 to n/2, found without computing them; bin 0 is empty once the mean is
    // gone. For 1, −1, 1, −1 the energy is 4 and alternating is 4, giving 8 + 8 = 16, the power of
    // the top bin.
    double total = n * energy / 2.0 + (n % 2 == 0 ? alternating * alternating / 2.0 : 0.0);
    std::fill(out, out + kModBands, 0.0);
    // Stops at the last band's upper limit. Faster modulation still counts in the total, so the
    // shares may add up to less than 1.
    for (int k = 1; k <= n / 2 && k * frameRate / n < kModRanges.back()[1]; ++k) {
        const double fk = k * frameRate / n;
        // Rotating the phase by a fixed step replaces a sine and cosine for every sample.
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * k / n);
        std::complex<double> phase = 1.0, sum = 0.0;
        for (int j = 0; j < n; ++j, phase *= step)
            sum += env[std::size_t(j)] * phase;
        for (int b = 0; b < kModBands; ++b)
            if (fk >= kModRanges[std::size_t(b)][0] && fk < kModRanges[std::size_t(b)][1])
                out[b] += std::norm(sum);
    }
    if (total > kEps)
        for (int b = 0; b < kModBands; ++b)
            out[b] /= total;
}
} // namespace

// Writes five dynamics values, then mel means, mel deviations, shape means, shape deviations and
// modulation shares; the offsets below encode that order. count must be at least 1. The two
// scratch lists must stay separate, as levelDynamics sorts one while reading the other.
WindowVector windowFeatures(const FrameVector* frames, int count, double frameRate, WindowScratch& scratch) {
    WindowVector out{};
    auto& db = scratch.envelope;
    db.clear();
    for (int j = 0; j < count; ++j)
        db.push_back(std::max(frames[j][0], kFloorDb));
    levelDynamics(db, scratch, out.data());
    double shapeMean = 0;
    for (int m = 0; m < kMelBands; ++m) {
        const MeanStd ms = meanStd(frames, count, std::size_t(1 + m));
        out[std::size_t(5 + m)] = ms.mean;
        out[std::size_t(5 + kMelBands + m)] = ms.std;
        shapeMean += ms.mean / kMelBands;
    }
    // Subtracting the average over the bands leaves the spectrum's shape: a change in volume
    // shifts the bands by nearly the same number of dB and cancels out.
    for (int m = 0; m < kMelBands; ++m)
        out[std::size_t(5 + m)] -= shapeMean;
    for (int c = 0; c < kShapeFeatures; ++c) {
        const MeanStd ms = meanStd(frames, count, std::size_t(1 + kMelBands + c));
        out[std::size_t(5 + 2 * kMelBands + c)] = ms.mean;
        out[std::size_t(5 + 2 * kMelBands + kShapeFeatures + c)] = ms.std;
    }
    const double top = *std::max_element(db.begin(), db.end());
    for (double& v : db)
        v = std::max(v, top - 60.0);
    // Comes last because modulation() subtracts the mean from db in place, after which it no
    // longer holds levels.
    modulation(db, frameRate, out.data() + 5 + 2 * kMelBands + 2 * kShapeFeatures);
    return out;
}

} // namespace audiofeatures
