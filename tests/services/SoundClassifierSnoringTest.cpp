#include "services/SnoringClassifier.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <random>

namespace {
std::vector<ClassifierResult> run(SnoringClassifier& c, const std::vector<float>& x, int buffer) {
    std::vector<ClassifierResult> out;
    out.reserve(64);
    for (std::size_t at = 0; at < x.size(); at += std::size_t(buffer))
        c.push(x.data() + at, int(std::min<std::size_t>(std::size_t(buffer), x.size() - at)), out);
    return out;
}

float confidenceOf(const ClassifierResult& r, std::string_view label) {
    for (int i = 0; i < r.count; ++i)
        if (r.items[std::size_t(i)].label == label)
            return r.items[std::size_t(i)].confidence;
    return -1;
}

std::vector<float> noise(double rate, double seconds, float amplitude, float offset = 0) {
    std::mt19937 rng(3);
    std::normal_distribution<float> n(0.0f, amplitude);
    std::vector<float> x(std::size_t(rate * seconds));
    for (float& v : x)
        v = std::clamp(n(rng) + offset, -1.0f, 1.0f);
    return x;
}
} // namespace

// One result per 1.5 s once 3 s have arrived, whatever the buffer size.
TEST(SoundClassifierSnoringTest, OneResultPerHopAfterFirstWindow) {
    for (int buffer : {1, 333, 4096, 100000}) {
        SnoringClassifier c;
        ASSERT_TRUE(c.reset(22050));
        const auto results = run(c, noise(22050, 10.0, 0.05f), buffer);
        EXPECT_EQ(results.size(), 5u) << buffer; // windows ending at 3, 4.5, 6, 7.5, 9 s
    }
}

struct HardInput { const char* name; double rate; std::vector<float> samples; };

TEST(SoundClassifierSnoringTest, HardInputsGiveFiniteConfidences) {
    std::vector<float> nonFinite = noise(16000, 4, 0.1f);
    nonFinite[100] = std::nanf("");
    nonFinite[5000] = INFINITY;
    std::vector<float> clipped = noise(44100, 4, 3.0f);
    const std::vector<HardInput> inputs = {
        {"silence", 48000, std::vector<float>(48000 * 4, 0.0f)},
        {"dc", 48000, std::vector<float>(48000 * 4, 0.5f)},
        {"clipped", 44100, clipped},
        {"nonFinite", 16000, nonFinite},
        {"dcOnNoise", 22050, noise(22050, 4, 0.01f, -0.4f)},
    };
    SnoringClassifier c; // one instance across rates, as across nights
    for (const auto& in : inputs) {
        ASSERT_TRUE(c.reset(in.rate)) << in.name;
        const auto results = run(c, in.samples, 512);
        ASSERT_FALSE(results.empty()) << in.name;
        for (const auto& r : results) {
            ASSERT_GT(r.count, 0);
            for (int i = 0; i < r.count; ++i) {
                EXPECT_TRUE(std::isfinite(r.items[std::size_t(i)].confidence)) << in.name;
                EXPECT_GE(r.items[std::size_t(i)].confidence, 0.0f);
                EXPECT_LE(r.items[std::size_t(i)].confidence, 1.0f);
            }
        }
    }
}

TEST(SoundClassifierSnoringTest, DigitalSilenceIsSilenceNotSnoring) {
    SnoringClassifier c;
    ASSERT_TRUE(c.reset(48000));
    for (const auto& r : run(c, std::vector<float>(48000 * 5, 0.0f), 4096)) {
        EXPECT_EQ(r.items[0].label, "silence");
        EXPECT_EQ(confidenceOf(r, "snoring"), 0.0f);
    }
}

TEST(SoundClassifierSnoringTest, RejectsUnusableRatesAndShortBuffersWait) {
    SnoringClassifier c;
    for (double bad : {0.0, -48000.0, std::nan(""), double(INFINITY)})
        EXPECT_FALSE(c.reset(bad));
    std::vector<ClassifierResult> out;
    float one = 0.1f;
    c.push(&one, 1, out); // never started: ignored
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(c.reset(8000));
    c.push(&one, 1, out);
    EXPECT_TRUE(out.empty());
}

TEST(SoundClassifierSnoringTest, LabelsIncludeTheSnoreIdentifiersAndWhatElseItHears) {
    SnoringClassifier c;
    const auto labels = c.knownLabels();
    for (std::string_view label :
         {"snoring", "breathing", "speech", "cough", "laughter", "music", "noise", "silence"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

namespace {
// A fan: brown-ish noise (leaky-integrated white noise) with a faint mains hum.
std::vector<float> fan(double rate, double seconds) {
    std::vector<float> x = noise(rate, seconds, 1.0f);
    float state = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        state = 0.995f * state + 0.05f * x[n];
        x[n] = 0.05f * state + 0.002f * float(std::sin(2 * std::numbers::pi * 50 * double(n) / rate));
    }
    return x;
}

// Music: organ-like chords with five harmonics, a new chord every 0.75 s.
std::vector<float> chords(double rate, double seconds) {
    static constexpr double kRoots[] = {220.0, 174.6, 196.0, 261.6};
    std::vector<float> x(std::size_t(rate * seconds));
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double t = double(n) / rate;
        const double root = kRoots[std::size_t(t / 0.75) % 4];
        double v = 0;
        for (double ratio : {1.0, 1.26, 1.5})
            for (int k = 1; k <= 5; ++k)
                v += std::sin(2 * std::numbers::pi * root * ratio * k * t) / k;
        x[n] = float(0.03 * v * std::exp(-2.0 * std::fmod(t, 0.75)));
    }
    return x;
}
} // namespace

// Other sounds keep the snoring confidence below the segment engine's fusion threshold (0.2),
// and the model names them as something else.
TEST(SoundClassifierSnoringTest, FanAndMusicAreNotSnoring) {
    struct Case { const char* name; std::vector<float> samples; std::string_view expected; };
    const std::vector<Case> cases = {{"fan", fan(44100, 12), "noise"}, {"music", chords(44100, 12), "music"}};
    for (const auto& in : cases) {
        SnoringClassifier c;
        ASSERT_TRUE(c.reset(44100));
        const auto results = run(c, in.samples, 4096);
        ASSERT_FALSE(results.empty());
        int named = 0;
        for (const auto& r : results) {
            EXPECT_LT(confidenceOf(r, "snoring"), 0.2f) << in.name;
            named += r.items[0].label == in.expected;
        }
        EXPECT_GT(named, int(results.size()) / 2) << in.name;
    }
}

// The adapter reads "breathing" as a snore label: it stays below every snore threshold of the
// segment classifier, whatever the sound.
TEST(SoundClassifierSnoringTest, BreathingStaysBelowTheSnoreThresholds) {
    SnoringClassifier c;
    ASSERT_TRUE(c.reset(16000));
    std::vector<float> x = noise(16000, 12, 0.2f);
    for (std::size_t n = 0; n < x.size(); ++n) // breath-like swells every 4 s
        x[n] *= float(0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.25 * double(n) / 16000));
    for (const auto& r : run(c, x, 4096))
        EXPECT_LE(confidenceOf(r, "breathing"), SnoringClassifier::kBreathingCeiling);
}

// A room's steady sound is told from the cheap level bound alone, as "noise" with no snoring; a
// sound rising above it is heard by the model again.
TEST(SoundClassifierSnoringTest, SteadyRoomSkipsTheModelUntilSomethingRisesAboveIt) {
    const double rate = 48000;
    std::vector<float> x = noise(rate, 20, 4e-4f); // about -68 dBFS
    const std::vector<float> loud = noise(rate, 6, 0.02f);
    for (std::size_t i = 0; i < loud.size(); ++i) // a louder sound swelling twice a second
        x.push_back(x[i] + loud[i] * float(0.5 + 0.5 * std::sin(2 * std::numbers::pi * 2 * double(i) / rate)));
    SnoringClassifier c;
    ASSERT_TRUE(c.reset(rate));
    const auto results = run(c, x, 4096);
    const auto isRoom = [](const ClassifierResult& r) {
        return r.items[0].label == "noise" && r.items[0].confidence == 1.0f && confidenceOf(r, "snoring") == 0.0f;
    };
    ASSERT_EQ(results.size(), 16u); // windows ending at 3, 4.5, … 25.5 s
    EXPECT_FALSE(isRoom(results[0])) << "the first window knows no room yet";
    // The first window sets the floor, but it could have been steady snoring: the floor gates only
    // after the model has heard a window at it as something else.
    EXPECT_FALSE(isRoom(results[1]));
    for (std::size_t i = 2; i < 12; ++i) // windows wholly in the steady room
        EXPECT_TRUE(isRoom(results[i])) << i;
    for (std::size_t i = 14; i < results.size(); ++i) // windows wholly in the louder sound
        EXPECT_FALSE(isRoom(results[i])) << i;
}

// Quiet windows are decided from a cheap level bound without their spectrum; around the silence
// level the decision must still be exactly the one the full frame analysis gives.
TEST(SoundClassifierSnoringTest, SilenceDecisionMatchesTheFullAnalysisAroundTheSilenceLevel) {
    const double rate = 48000;
    audiofeatures::FrameAnalyzer analyzer(rate);
    audiofeatures::WindowScratch scratch;
    int silent = 0, heard = 0;
    for (const float offset : {0.0f, 0.4f}) {
        // Noise spreads beyond the band (a loose bound); a 1 kHz tone sits inside it (a tight one).
        for (const bool tone : {false, true}) {
            for (float amplitude = 1.1e-4f; amplitude < 2.6e-4f; amplitude *= 1.05f) {
                std::vector<float> x = noise(rate, 3.0, amplitude, offset); // exactly one window
                if (tone)
                    for (std::size_t i = 0; i < x.size(); ++i)
                        x[i] = offset + amplitude * float(std::sin(2 * std::numbers::pi * 1000 * double(i) / rate));
                SnoringClassifier c;
                ASSERT_TRUE(c.reset(rate));
                const auto results = run(c, x, 4096);
                ASSERT_EQ(results.size(), 1u);
                std::vector<audiofeatures::FrameVector> frames;
                for (std::size_t s = 0; s + std::size_t(analyzer.length()) <= x.size(); s += std::size_t(analyzer.hop()))
                    frames.push_back(analyzer.analyze(x.data() + s));
                const double level = audiofeatures::windowLevel(frames.data(), int(frames.size()), scratch);
                const bool quiet = level <= SnoringClassifier::kSilenceLevelDb;
                EXPECT_EQ(results[0].items[0].label == "silence", quiet)
                    << "amplitude " << amplitude << " offset " << offset << " tone " << tone << " level " << level;
                ++(quiet ? silent : heard);
            }
        }
    }
    EXPECT_GT(silent, 4);
    EXPECT_GT(heard, 4);
}

// The reading is the second highest probability of the last windows: one breath gap between snores
// keeps it high, one snore-like window among others does not make it; a confident newest window
// (snoring that has just begun) does.
TEST(SoundClassifierSnoringTest, ReadingIsTheSecondHighestOfTheRecentWindows) {
    struct Case { const char* name; std::vector<float> recent; float reading; };
    const std::vector<Case> cases = {
        {"no window yet", {}, 0.0f},
        {"first window", {0.8f}, 0.8f},
        {"two windows", {0.9f, 0.3f}, 0.3f},
        {"breath gap", {0.9f, 0.1f, 0.8f}, 0.8f},
        {"one snore-like window", {0.1f, 0.9f, 0.05f}, 0.1f},
        {"snoring begins", {0.1f, 0.05f, 0.9f}, 0.9f},
        {"a faint start is not enough", {0.1f, 0.05f, 0.6f}, 0.1f},
        {"out of range", {std::nanf(""), 1.5f, -1.0f}, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SnoringClassifier::smoothedConfidence(c.recent), c.reading) << c.name;
}

// A room whose low rumble swells and fades spreads its frames too widely for the steady margin.
// Once the model has heard such a room, windows like it repeat that hearing without the model (the
// very same confidences) and only now and then ask again; a louder sound is heard afresh.
TEST(SoundClassifierSnoringTest, HeardRoomIsRepeatedUntilTheSoundChanges) {
    const double rate = 48000;
    // Half white noise, half a leaky walk of it, through a 5-kHz Butterworth low-pass: -68 dBFS.
    // (How dark a rumble the network still hears as noise depends on its fit: weights fitted
    // earlier heard one below about 3 kHz as breathing, and were then asked anew every window.)
    std::vector<float> x = noise(rate, 60, 1.0f);
    const double w0 = 2 * std::numbers::pi * 5000 / rate, alpha = std::sin(w0) / std::sqrt(2.0);
    const double a0 = 1 + alpha, b0 = (1 - std::cos(w0)) / 2 / a0, b1 = 2 * b0;
    const double a1 = -2 * std::cos(w0) / a0, a2 = (1 - alpha) / a0;
    double walk = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, power = 0;
    for (float& v : x) {
        walk = 0.999 * walk + 0.05 * v;
        const double in = 0.5 * walk + 0.5 * v;
        const double y = b0 * in + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = in, y2 = y1, y1 = y;
        v = float(y);
        power += y * y;
    }
    const double gain = std::pow(10.0, -68 / 20.0) / std::sqrt(power / double(x.size()));
    for (float& v : x)
        v = float(v * gain);
    const std::vector<float> loud = noise(rate, 6, 0.02f);
    for (std::size_t i = 0; i < loud.size(); ++i)
        x.push_back(x[i] + loud[i] * float(0.5 + 0.5 * std::sin(2 * std::numbers::pi * 2 * double(i) / rate)));
    SnoringClassifier c;
    ASSERT_TRUE(c.reset(rate));
    const auto results = run(c, x, 4096);
    // The same hearing: every output but snoring, whose confidence is the reading smoothed over
    // the latest windows and so moves while they fill even when the outputs are repeated.
    const auto others = [](const ClassifierResult& r) {
        std::vector<std::pair<std::string_view, float>> items;
        for (int i = 0; i < r.count; ++i)
            if (r.items[std::size_t(i)].label != "snoring")
                items.emplace_back(r.items[std::size_t(i)].label, r.items[std::size_t(i)].confidence);
        return items;
    };
    const auto same = [&](const ClassifierResult& a, const ClassifierResult& b) { return others(a) == others(b); };
    const std::size_t roomWindows = 38; // ending at 3 … 58.5 s, wholly in the room
    int heard = 0;
    for (std::size_t i = 0; i < roomWindows; ++i) {
        EXPECT_EQ(results[i].items[0].label, "noise") << i;
        EXPECT_LT(confidenceOf(results[i], "snoring"), SnoringClassifier::kRoomSnoringCeiling) << i;
        if (i < 2 || !same(results[i], results[i - 1]))
            ++heard;
    }
    EXPECT_LE(heard, 2 + 2 * int(roomWindows) / SnoringClassifier::kRoomRecheckWindows)
        << "the model is asked again only now and then";
    for (std::size_t i = roomWindows + 4; i < results.size(); ++i) // wholly in the louder sound
        EXPECT_FALSE(same(results[i], results[roomWindows - 1])) << i;
}
