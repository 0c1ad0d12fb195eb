#include "services/SnoringNetwork.h"
#include "common/FeatureFixture.h"
#include <gtest/gtest.h>
#include <cmath>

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
