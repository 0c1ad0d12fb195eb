// Sleep-sound loops against double-precision references fed the same scripted random numbers, and
// the loop-seam cross-fade.
#include "dsp/SleepSoundSynth.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
constexpr double kPi = double(3.1415925f); // the recipes' π, so only rounding differs
constexpr double kRate = 22050.0;

// A fixed stream of numbers in [0, 1); each cursor replays it from the start.
const std::vector<float>& script() {
    // Built once, on the first call. The 1,048,576 values outlast the hungriest recipe: campfire
    // draws two numbers for each of its 330,750 samples and a third for the few that crackle, so a
    // cursor does not wrap within a loop.
    static const std::vector<float> values = [] {
        std::vector<float> v(1 << 20);
        std::uint32_t state = 12345;
        for (float& x : v) {
            state = state * 1664525u + 1013904223u;
            // Keeps the top 24 bits of the state. A float holds any 24-bit integer exactly, so the
            // quotient stays below 1 and the float and double sides see the same number.
            x = float(state >> 8) / float(1 << 24);
        }
        return v;
    }();
    return values;
}

// A reading position in the script. A reference must draw in the same order and number as the
// recipe it checks, because one extra or missing draw shifts every later value. n() maps a draw to
// [-1, 1) and in() to [low, high).
struct Cursor {
    std::size_t next = 0;
    double unit() { return script()[next++ % script().size()]; }
    double n() { return 2 * unit() - 1; }
    double in(double low, double high) { return low + (high - low) * unit(); }
};

// The cursor lives behind a shared_ptr so that copies of the returned function go on from one
// common position. Each call of scripted() starts again at the first number.
UnitRandom scripted() {
    auto cursor = std::make_shared<Cursor>();
    return [cursor] { return float(cursor->unit()); };
}

using Reference = std::function<std::vector<double>()>;

// Calls f once per sample in ascending order. The references depend on this, since their filter
// state and cursor are captured by reference and change with each call.
std::vector<double> eachSample(const std::function<double(double t, std::size_t i)>& f) {
    std::vector<double> x(kSleepSoundLength);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = f(double(float(i) / float(kRate)), i); // t is a float in the recipes
    return x;
}

// One-pole low-pass over the noise, keeping 85% of the old state per sample. The slow sine moves
// the gain between 0.4 and 1.0.
std::vector<double> whiteNoiseRef() {
    Cursor c;
    double s = 0;
    return eachSample([&](double t, std::size_t) {
        s = 0.85 * s + 0.15 * c.n();
        return s * 0.35 * (0.7 + 0.3 * std::sin(2 * kPi * 0.2 * t));
    });
}

// The eight phases take the first eight numbers of the script, before any noise is drawn. The sum
// of eight sines divided by 8 stays within -1 to 1, so the gain stays between 0.4 and 1.0.
std::vector<double> rainRef() {
    Cursor c;
    const double rates[8] = {0.13, 0.21, 0.07, 0.31, 0.17, 0.09, 0.25, 0.11};
    double phases[8];
    for (double& p : phases)
        p = c.in(0, 2 * kPi);
    double s = 0;
    return eachSample([&](double t, std::size_t) {
        double sum = 0;
        for (int k = 0; k < 8; ++k)
            sum += std::sin(rates[k] * t + phases[k]);
        s = 0.92 * s + 0.08 * c.n();
        return s * 0.28 * (0.4 + 0.6 * (0.5 + 0.5 * sum / 8));
    });
}

// Each row of calls is a start time in seconds and a base frequency in hertz. A call sounds for
// 0.3 s under a half-sine envelope, so it fades in from zero and back to zero over the quiet
// noise.
std::vector<double> forestRef() {
    Cursor c;
    const double calls[5][2] = {{1.2, 1800}, {3.5, 2200}, {5.8, 2600}, {8.1, 3100}, {11.0, 1500}};
    double s = 0;
    return eachSample([&](double t, std::size_t) {
        s = 0.97 * s + 0.03 * c.n();
        double x = (0.5 + 0.5 * std::sin(0.4 * t)) * 0.15 * s;
        for (const auto& call : calls) {
            const double d = t - call[0];
            if (d > 0 && d < 0.3)
                x += 0.06 * std::sin(kPi * d / 0.3) *
                     std::sin(2 * kPi * t * (call[1] + 80 * std::sin(2 * kPi * 8 * t)));
        }
        return x;
    });
}

// The scaled output itself is fed back, not a separate filter state, so a moment with e = 0 also
// clears the memory. e reaches at most 1.9 and k at most 1.07, which keeps the feedback factor
// 0.25 * e * k near 0.51 and the recursion bounded. The first sample has no predecessor and seeds
// it with plain noise.
std::vector<double> wavesRef() {
    Cursor c;
    double previous = 0;
    return eachSample([&](double t, std::size_t i) {
        if (i == 0)
            return previous = 0.1 * c.n();
        const double a = std::max(std::sin(2 * kPi * 0.12 * t), 0.0);
        const double b = std::max(std::sin(2 * kPi * 0.07 * t + 1.2), 0.0);
        const double d = std::max(std::sin(2 * kPi * 0.19 * t + 2.5), 0.0);
        const double e = a + 0.6 * b + 0.3 * d;
        const double k = 0.88 + 0.1 * e;
        return previous = 0.25 * e * ((1 - k) * c.n() + k * previous);
    });
}

// Every sample draws a second number to decide on a crackle, and a crackle draws a third for its
// height. About 0.3% of samples get the strong kind and 0.4% the weak one. The thresholds are
// widened floats, so the comparison falls the same way as in float arithmetic.
std::vector<double> campfireRef() {
    Cursor c;
    double s = 0;
    return eachSample([&](double t, std::size_t) {
        s = 0.98 * s + 0.02 * c.n();
        double y = 0.2 * s;
        const double r = c.unit();
        if (r > double(0.997f))
            y += c.in(-0.4, 0.4);
        else if (r > double(0.993f))
            y += c.in(-0.2, 0.2);
        return y + 0.015 * std::sin(2 * kPi * 85 * t) + 0.01 * std::sin(2 * kPi * 42 * t);
    });
}

std::vector<double> fanRef() {
    Cursor c;
    double s = 0;
    return eachSample([&](double t, std::size_t) {
        s = 0.96 * s + 0.04 * c.n();
        return (0.03 * std::sin(2 * kPi * 22 * t) + 0.02 * std::sin(2 * kPi * 60 * t) + 0.2 * s +
                0.01 * std::sin(2 * kPi * 120 * t)) *
               (1 + 0.05 * std::sin(0.5 * t));
    });
}

std::vector<double> pinkRef() {
    Cursor c;
    double b0 = 0, b1 = 0, b2 = 0;
    return eachSample([&](double, std::size_t) {
        const double n = c.n();
        b0 = 0.99886 * b0 + 0.0555179 * n;
        b1 = 0.99332 * b1 + 0.0750759 * n;
        b2 = 0.969 * b2 + 0.153852 * n;
        return 0.08 * (b0 + b1 + b2 + 0.3104856 * n);
    });
}

struct LoopCase {
    std::string id;
    Reference reference;
    // From 1.2 s on the forest's bird calls frequency-modulate a phase of up to ~10^5 rad, where
    // float rounding alone moves samples by ~0.01.
    double lateTolerance = 1e-4;
};

class SleepSoundRecipe : public testing::TestWithParam<LoopCase> {};

// Both sides start at the first scripted number. ASSERT_NEAR stops at the first sample that
// differs, because the recursions would carry the error into the ones after it.
TEST_P(SleepSoundRecipe, FollowsItsFormulaWithTheSameRandomNumbers) {
    const auto x = synthesizeSleepSoundRecipe(GetParam().id, scripted());
    const auto expected = GetParam().reference();
    ASSERT_EQ(x.size(), kSleepSoundLength);
    double energy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Sample 26,000 is at about 1.18 s, just ahead of the first bird call at 1.2 s, so the
        // looser tolerance begins before it is needed.
        const double tolerance = i < 26'000 ? 1e-4 : GetParam().lateTolerance;
        ASSERT_NEAR(x[i], expected[i], tolerance) << "sample " << i;
        energy += expected[i] * expected[i];
    }
    EXPECT_GT(std::sqrt(energy / double(x.size())), 0.002); // the reference is not silence
}

// The last argument names each test after its id, so ids must be unique and hold only letters,
// digits and underscores. The "brown" recipe is checked against pinkRef.
INSTANTIATE_TEST_SUITE_P(Recipes, SleepSoundRecipe,
                         testing::Values(LoopCase{"white_noise", whiteNoiseRef},
                                         LoopCase{"rain", rainRef}, LoopCase{"forest", forestRef, 2e-2},
                                         LoopCase{"waves", wavesRef},
                                         LoopCase{"campfire", campfireRef},
                                         LoopCase{"fan", fanRef}, LoopCase{"brown", pinkRef}),
                         [](const auto& info) { return info.param.id; });

// The fade spans 11,025 samples, and the tail begins at 330,750 - 11,025 = 319,725. At sample 5000
// the head weighs 5000 / 11025, about 0.45, and the rest comes from raw[324725]. From sample
// 11,025 on, the loop must equal the raw recipe bit for bit.
TEST(SleepSoundSynth, SeamCrossFadesTheLastHalfSecondIntoTheFirst) {
    const auto raw = synthesizeSleepSoundRecipe("fan", scripted());
    const auto loop = synthesizeSleepSound("fan", scripted());
    ASSERT_EQ(loop.size(), kSleepSoundLength);
    EXPECT_EQ(loop[0], raw[319725]);
    const double w = 5000.0 / 11025.0;
    EXPECT_NEAR(loop[5000], w * raw[5000] + (1 - w) * raw[324725], 1e-7);
    EXPECT_NEAR(loop[11024], raw[11024], 1e-3); // the fade reaches the original at its end
    for (std::size_t i : {11025u, 200000u, 330749u})
        EXPECT_EQ(loop[i], raw[i]) << i;
}

TEST(SleepSoundSynth, NoiseDiffersBetweenRandomSources) {
    EXPECT_NE(synthesizeSleepSound("rain", systemUnitRandom()),
              synthesizeSleepSound("rain", systemUnitRandom()));
    EXPECT_EQ(synthesizeSleepSound("rain", scripted()), synthesizeSleepSound("rain", scripted()));
}
} // namespace
