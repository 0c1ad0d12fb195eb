#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "viewmodels/StorageCleanup.h"
#include <gtest/gtest.h>

namespace {
class StorageCleanupTest : public StoreTest {
protected:
    SessionPtr nightWithClip(int day) {
        SessionPtr night = addNight(NightSpec(at(2025, 3, day), 30));
        // A protected clip: the clean-up does not spare it.
        night->addAudioSample(std::make_shared<AudioSample>(60, 5, "AudioSessions/x/a.m4a",
                                                            SnoreLevel::loud, true));
        EXPECT_TRUE(context().save());
        return night;
    }
};
} // namespace

TEST_F(StorageCleanupTest, ThreeNightsKeepOnlyTheNewestNightsAudio) {
    // Inserted out of order: "newest" is by start date, not by insertion.
    SessionPtr middle = nightWithClip(11);
    SessionPtr newest = nightWithClip(12);
    SessionPtr oldest = nightWithClip(10);
    const auto deleted = detachOldAudio(context());
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, (std::vector<QUuid>{oldest->id(), middle->id()}));
    EXPECT_TRUE(oldest->audioSamples().empty());
    EXPECT_TRUE(middle->audioSamples().empty());
    EXPECT_EQ(newest->audioSamples().size(), 1u);
    const auto nights = context().fetchSessions();
    ASSERT_TRUE(nights);
    EXPECT_EQ(nights->size(), 3u) << "night records stay";
    EXPECT_FLOAT_EQ(oldest->snoreScore(), 30);
}

TEST_F(StorageCleanupTest, ASingleNightLosesItsAudioToo) {
    SessionPtr only = nightWithClip(10);
    const auto deleted = detachOldAudio(context());
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, std::vector<QUuid>{only->id()});
    EXPECT_TRUE(only->audioSamples().empty());
    EXPECT_FALSE(context().hasChanges()) << "saved";
}

// Years of nights: their clips go in the store without their segments being loaded, and a night
// read later has none; the newest keeps its clip.
TEST_F(StorageCleanupTest, NightsNotLoadedLoseTheirClipsWithoutBeingRead) {
    std::vector<QUuid> ids;
    for (int day = 10; day < 13; ++day)
        ids.push_back(nightWithClip(day)->id()); // the test lets each night go
    const auto held = context().fetchSessions(SortOrder::startDateAscending);
    ASSERT_TRUE(held && held->size() == 3);
    for (const SessionPtr& night : *held)
        ASSERT_FALSE(night->relationsLoaded());
    const auto deleted = detachOldAudio(context());
    ASSERT_TRUE(deleted);
    EXPECT_EQ(*deleted, (std::vector<QUuid>{ids[0], ids[1]}));
    for (const SessionPtr& night : *held)
        EXPECT_FALSE(night->relationsLoaded()) << "no night was read to delete its clips";
    EXPECT_TRUE((*held)[0]->audioSamples().empty());
    EXPECT_TRUE((*held)[1]->audioSamples().empty());
    EXPECT_EQ((*held)[2]->audioSamples().size(), 1u);
    EXPECT_EQ(context().fetchCount<AudioSample>(), 1);
}
