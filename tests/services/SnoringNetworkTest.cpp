#include "services/SnoringNetwork.h"
#include "common/FeatureFixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>

// The training script runs the same network in Python; both must agree on its fixture, or the
// calibrated bias and every held-out figure would belong to another network.
TEST(SnoringNetworkTest, MatchesTrainingMirrorOnFixture) {
    const auto rows = featurefixture::rows(QStringLiteral("classifier_outputs_fixture.txt"));
    ASSERT_FALSE(rows.empty());
    const auto windows = featurefixture::windowsFor(rows);
    ASSERT_EQ(windows.size(), rows.size());
    SnoringNetwork network;
    network.reserve(int(windows[0].frames.size()));
    for (std::size_t w = 0; w < rows.size(); ++w) {
        ASSERT_EQ(rows[w].size(), std::size_t(2 + SnoringNetwork::kOutputs));
        EXPECT_EQ(windows[w].end, (long long)rows[w][1]);
        const auto out = network.run(windows[w].frames.data(), int(windows[w].frames.size()), windows[w].features);
        for (int o = 0; o < SnoringNetwork::kOutputs; ++o)
            EXPECT_NEAR(out[std::size_t(o)], rows[w][std::size_t(2 + o)], 2e-3) << "window " << w << " output " << o;
    }
}

// Windows one frame long, longer than any reserved, or at extreme levels still give probabilities.
TEST(SnoringNetworkTest, ShortAndExtremeWindowsGiveProbabilities) {
    audiofeatures::FrameVector quiet{}, loud{};
    quiet.fill(-300.0);
    loud.fill(300.0);
    const std::vector<std::vector<audiofeatures::FrameVector>> cases = {
        {quiet}, {loud, quiet, loud}, std::vector<audiofeatures::FrameVector>(400, loud)};
    SnoringNetwork network; // nothing reserved: run() makes room itself
    for (const auto& frames : cases) {
        audiofeatures::WindowVector features{};
        features.fill(frames.size() == 1 ? -1e6 : 1e6);
        const auto out = network.run(frames.data(), int(frames.size()), features);
        double total = 0;
        for (float p : out) {
            EXPECT_TRUE(std::isfinite(p));
            EXPECT_GE(p, 0.0f);
            total += p;
        }
        EXPECT_NEAR(total, 1.0, 1e-4) << frames.size() << " frames";
    }
}

// Numbered frames let the network reuse its first convolution over the frames consecutive windows
// share. Whatever the windows' overlap, gaps between them or a new stream after forget(), the
// outputs must be those of a network that computes everything anew.
TEST(SnoringNetworkTest, ReusedSumsGiveTheOutputsOfAFreshComputation) {
    std::mt19937 rng(11);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const auto stream = [&](double loudness) {
        std::vector<audiofeatures::FrameVector> frames(700);
        double level = loudness;
        for (auto& f : frames) {
            level = std::clamp(level + 3 * gauss(rng), loudness - 30, loudness + 20);
            f[0] = level;
            for (int m = 1; m <= audiofeatures::kMelBands; ++m)
                f[std::size_t(m)] = level - 2.0 * m + 4 * gauss(rng);
            for (int c = 1 + audiofeatures::kMelBands; c < audiofeatures::kFrameFeatures; ++c)
                f[std::size_t(c)] = std::clamp(0.3 + 0.2 * gauss(rng), 0.0, 1.0);
        }
        return frames;
    };
    struct Window { long long first; int count; };
    // Hops of 93 and 94 frames, windows one frame shorter, one window skipped, one overlapping by a frame.
    const std::vector<Window> windows = {{0, 188}, {94, 188}, {187, 187}, {281, 188}, {562, 138}, {699, 1}};
    SnoringNetwork reusing, fresh;
    reusing.reserve(188);
    fresh.reserve(188);
    for (const double loudness : {-45.0, -70.0}) { // the second stream reuses the first one's numbers
        const auto frames = stream(loudness);
        for (const Window& w : windows) {
            audiofeatures::WindowVector features{};
            for (auto& v : features)
                v = gauss(rng);
            const auto* first = frames.data() + w.first;
            const auto expected = fresh.run(first, w.count, features);
            const auto got = reusing.run(first, w.count, features, w.first);
            for (int o = 0; o < SnoringNetwork::kOutputs; ++o)
                EXPECT_NEAR(got[std::size_t(o)], expected[std::size_t(o)], 1e-5)
                    << "stream at " << loudness << " dB, window at " << w.first << ", output " << o;
        }
        reusing.forget();
    }
}
