#include "dsp/AudioFeatures.h"
#include "common/FeatureFixture.h"
#include <gtest/gtest.h>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>

using namespace audiofeatures;

// About 32 ms in multiples of 32 with fast FFT lengths: 704 (2⁶·11) and 1408 (2⁷·11) are skipped.
TEST(AudioFeaturesTest, FrameLengthIsAbout32MsInFastMultiplesOf32) {
    EXPECT_EQ(frameLength(16000), 512);
    EXPECT_EQ(frameLength(22050), 768);
    EXPECT_EQ(frameLength(44100), 1440);
    EXPECT_EQ(frameLength(48000), 1536);
}

// The training script computes the same features in Python; both must agree on its fixture.
TEST(AudioFeaturesTest, MatchesTrainingFeaturesOnFixture) {
    const auto rows = featurefixture::rows(QStringLiteral("audio_features_fixture.txt"));
    ASSERT_FALSE(rows.empty());
    const auto windows = featurefixture::windowsFor(rows);
    ASSERT_EQ(windows.size(), rows.size());
    for (std::size_t w = 0; w < rows.size(); ++w) {
        ASSERT_EQ(rows[w].size(), std::size_t(3 + kWindowFeatures));
        EXPECT_EQ(windows[w].end, (long long)rows[w][1]);
        EXPECT_NEAR(windows[w].level, rows[w][2], 1e-3);
        for (int i = 0; i < kWindowFeatures; ++i)
            EXPECT_NEAR(windows[w].features[std::size_t(i)], rows[w][std::size_t(3 + i)],
                        1e-3 + 1e-3 * std::abs(rows[w][std::size_t(3 + i)]))
                << "window " << w << " feature " << i;
    }
}

TEST(AudioFeaturesTest, HardInputsGiveFiniteFeatures) {
    const double rate = 48000;
    FrameAnalyzer analyzer(rate);
    const std::vector<std::vector<float>> inputs = {
        std::vector<float>(std::size_t(analyzer.length()), 0.0f),  // digital silence
        std::vector<float>(std::size_t(analyzer.length()), 0.7f),  // pure DC offset
        std::vector<float>(std::size_t(analyzer.length()), 1.0f),  // pinned at full scale
    };
    WindowScratch scratch;
    for (const auto& frame : inputs) {
        const FrameVector f = analyzer.analyze(frame.data());
        for (double v : f)
            EXPECT_TRUE(std::isfinite(v));
        const WindowVector w = windowFeatures(&f, 1, rate / analyzer.hop(), scratch);
        for (double v : w)
            EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(f[0], -100.0) << "a constant frame carries no in-band power";
    }
}

TEST(AudioFeaturesTest, ToneSitsInItsMelBandAndIsHarmonic) {
    const double rate = 16000;
    FrameAnalyzer analyzer(rate);
    std::vector<float> x(std::size_t(analyzer.length()));
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = float(0.5 * std::sin(2 * std::numbers::pi * 150 * double(n) / rate));
    const FrameVector f = analyzer.analyze(x.data());
    const auto loudest = std::max_element(f.begin() + 1, f.begin() + 1 + kMelBands) - (f.begin() + 1);
    EXPECT_LE(loudest, 3);                  // 150 Hz is among the lowest mel bands
    EXPECT_GT(f[4 + kMelBands], 0.6);       // strongly periodic (the Hann taper caps it below 1)
    EXPECT_LT(f[2 + kMelBands], 0.05);      // far from flat
}

// The harmonicity is the in-band autocorrelation's peak over every lagStep-th lag, which a shorter
// transform gives: checked against the autocorrelation summed directly from a direct DFT, for a
// voiced sound and for noise (whose peaks are narrow), at rates with and without a step.
TEST(AudioFeaturesTest, HarmonicityIsTheAutocorrelationPeakOnTheLagGrid) {
    struct Case { double rate; int step; };
    for (const Case c : {Case{16000, 1}, Case{22050, 1}, Case{32000, 2}, Case{44100, 2}, Case{48000, 3}}) {
        FrameAnalyzer analyzer(c.rate);
        const int n = analyzer.length();
        const int kLo = int(std::ceil(kMinHz * n / c.rate));
        const int kHi = std::min(int(std::floor(kMaxHz * n / c.rate)), n / 2);
        EXPECT_EQ(lagStep(n, kHi), c.step) << c.rate;
        std::mt19937 rng(3);
        std::normal_distribution<double> gauss(0.0, 1.0);
        for (const bool voiced : {true, false}) {
            std::vector<float> x(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                const double t = i / c.rate;
                double v = 0.1 * gauss(rng);
                for (int h = 1; voiced && h <= 20; ++h)
                    v += std::sin(2 * std::numbers::pi * 137.0 * h * t + h) / h;
                x[std::size_t(i)] = float(0.05 * v);
            }
            double mean = 0;
            for (float v : x)
                mean += v / n;
            std::vector<double> power(std::size_t(kHi + 1), 0.0);
            for (int k = kLo; k <= kHi; ++k) {
                std::complex<double> sum = 0;
                for (int i = 0; i < n; ++i) {
                    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
                    sum += (x[std::size_t(i)] - mean) * w * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
                }
                power[std::size_t(k)] = std::norm(sum);
            }
            const auto acf = [&](int lag) {
                double r = 0;
                for (int k = kLo; k <= kHi; ++k)
                    r += (2 * k == n ? 1.0 : 2.0) * power[std::size_t(k)] * std::cos(2 * std::numbers::pi * k * lag / n);
                return r;
            };
            const int lagMin = std::max(1, int(c.rate / 500.0)), lagMax = std::min(int(std::ceil(c.rate / 60.0)), n / 2);
            double peak = -1e300;
            for (int lag = (lagMin + c.step - 1) / c.step * c.step; lag <= lagMax; lag += c.step)
                peak = std::max(peak, acf(lag));
            EXPECT_NEAR(analyzer.analyze(x.data())[4 + kMelBands], std::max(0.0, peak / acf(0)), 1e-4)
                << c.rate << (voiced ? " Hz, voiced" : " Hz, noise");
        }
    }
}

// The classifier skips the spectrum of windows whose cheap bound is already silent, so the bound
// must never fall below the frame's in-band level, whatever the signal.
TEST(AudioFeaturesTest, LevelBoundIsNeverBelowTheInBandLevelAndTightInBand) {
    struct Case { const char* name; bool inBand; std::function<float(double t, std::mt19937&)> sample; };
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    const std::vector<Case> cases = {
        {"white noise", false, [&](double, std::mt19937& g) { return 0.01f * gauss(g); }},
        {"tiny noise on a large DC offset", false, [&](double, std::mt19937& g) { return 0.6f + 1e-4f * gauss(g); }},
        {"20 Hz hum below the band", false, [](double t, std::mt19937&) { return float(0.5 * std::sin(2 * std::numbers::pi * 20 * t)); }},
        {"110 Hz tone", true, [](double t, std::mt19937&) { return float(0.3 * std::sin(2 * std::numbers::pi * 110 * t)); }},
        {"7.9 kHz tone at the band's edge", true, [](double t, std::mt19937&) { return float(0.3 * std::sin(2 * std::numbers::pi * 7900 * t)); }},
        {"clipped square", false, [](double t, std::mt19937&) { return std::sin(2 * std::numbers::pi * 150 * t) > 0 ? 1.0f : -1.0f; }},
    };
    for (const double rate : {16000.0, 22050.0, 48000.0}) {
        FrameAnalyzer analyzer(rate);
        for (const Case& c : cases) {
            std::mt19937 rng(5);
            std::vector<float> x(std::size_t(analyzer.length() * 8));
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = c.sample(double(i) / rate, rng);
            for (std::size_t s = 0; s + std::size_t(analyzer.length()) <= x.size(); s += std::size_t(analyzer.hop())) {
                const double level = analyzer.analyze(x.data() + s)[0];
                const double bound = analyzer.levelBoundDb(x.data() + s);
                EXPECT_GE(bound, level) << c.name << " at " << rate << " Hz, frame at " << s;
                if (c.inBand) { // a loose bound would leave quiet nights' spectra computed for nothing
                    EXPECT_LT(bound, level + 3.5) << c.name << " at " << rate << " Hz, frame at " << s;
                }
            }
        }
    }
}

// The flutter tells airflow noise modulated at a snoring tract's 20–143 Hz from the same noise
// unmodulated or modulated at a breath's pace, and names the modulation's rate, alike at every
// capture rate (the noise above 8 kHz that only the faster rates hold is damped before the
// envelope). Its blocks are kept from frame to frame: frames asked in another order, with gaps, or
// from a buffer that holds only their stretch, read exactly the same.
TEST(AudioFeaturesTest, FlutterHearsATractsModulationAtEveryRateWhicheverFramesAreAsked) {
    struct Case { const char* name; double modulationHz; bool flutters; };
    const std::vector<Case> cases = {{"noise", 0, false}, {"noise at a breath's 0.3 Hz", 0.3, false},
                                     {"noise fluttering at 35 Hz", 35, true}, {"noise fluttering at 90 Hz", 90, true}};
    for (const double rate : {16000.0, 22050.0, 44100.0, 48000.0}) {
        for (const Case& c : cases) {
            std::mt19937 rng(3);
            std::normal_distribution<float> gauss(0.0f, 1.0f);
            std::vector<float> x(static_cast<std::size_t>(rate)); // 1 s
            for (std::size_t i = 0; i < x.size(); ++i) {
                const double t = double(i) / rate;
                x[i] = float(0.1 * gauss(rng) * (1 + 0.8 * std::sin(2 * std::numbers::pi * c.modulationHz * t)));
            }
            FlutterEnvelope inOrder(rate), backwards(rate), alone(rate);
            const auto hop = (long long)(0.016 * rate);
            std::vector<long long> ends;
            for (long long end = (long long)(0.2 * rate); end <= (long long)x.size(); end += hop)
                ends.push_back(end);
            std::vector<FlutterEnvelope::Flutter> read;
            for (const long long end : ends)
                read.push_back(inOrder.flutterEnding(end, x.data(), 0));
            const auto same = [&](const FlutterEnvelope::Flutter& f, std::size_t i) {
                EXPECT_EQ(f.strength, read[i].strength) << c.name << " at " << rate;
                EXPECT_EQ(f.rate, read[i].rate) << c.name << " at " << rate;
            };
            for (std::size_t i = ends.size(); i-- > 0;)
                if (i % 3 != 1)
                    same(backwards.flutterEnding(ends[i], x.data(), 0), i);
            const long long from = ends[5] - alone.historySamples();
            same(alone.flutterEnding(ends[5], x.data() + from, from), 5);
            double strength = 0, modulationRate = 0;
            for (const auto& f : read) {
                strength += f.strength / double(read.size());
                modulationRate += f.rate / double(read.size());
            }
            if (c.flutters) {
                EXPECT_GT(strength, 0.5) << c.name << " at " << rate << " Hz";
                // The rate is the shortest lag, 7 ms, over the modulation's period.
                EXPECT_NEAR(modulationRate, 0.007 * c.modulationHz, 0.1 * 0.007 * c.modulationHz) << c.name << " at " << rate;
            } else {
                EXPECT_LT(strength, 0.3) << c.name << " at " << rate << " Hz";
            }
        }
    }
    FlutterEnvelope early(16000);
    std::vector<float> tone(1600, 0.5f);
    EXPECT_EQ(early.flutterEnding(1600, tone.data(), 0).strength, 0.0) << "100 ms is less than the span";
}
