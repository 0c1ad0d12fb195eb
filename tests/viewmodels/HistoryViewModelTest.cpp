/*
 * Runs the history view model over a real store context, from loading nights to deleting them.
 * Tests add nights to the store, call fetchSessions() and then read the filtered list, the monthly
 * sections or the day colours derived from it. Deletion goes through the context and also calls a
 * callback, which here just records the night's id. Nights are identified by their notes, so
 * expected orders read as lists of short texts.
 */
#include "ReviewTestSupport_ResultsHistoryTrends.h"
#include "viewmodels/HistoryViewModel.h"
#include <QSignalSpy>

namespace {
class HistoryTest : public StoreTest {
protected:
    // The callback appends to deleted and the view model uses the clock, so both are declared
    // before vm and outlive it.
    HistoryTest() : clock(at(2025, 3, 20, 9)), vm(clock, [this](const QUuid& id) { deleted.append(id); }) {
        vm.setModelContext(&context());
    }
    // Turns nights into comparable text in their given order. A night without notes shows as "-".
    QStringList notesOf(const std::vector<SessionPtr>& sessions) {
        QStringList notes;
        for (const auto& s : sessions)
            notes.append(s->notes().value_or("-"));
        return notes;
    }

    ManualScheduler clock;
    QList<QUuid> deleted;
    HistoryViewModel vm;
};

TEST_F(HistoryTest, SearchIsCaseInsensitiveOverNotesAndJoinedIds) {
    addNight({at(2025, 3, 1), 10, {}, "Loud snoring after wine", {"alcohol"}, {}});
    addNight({at(2025, 3, 2), 10, {}, "громкий храп", {}, {"nasal_strip"}});
    addNight({at(2025, 3, 3), 10, {}, std::nullopt, {"alcohol", "nasal_congestion"}, {}});
    addNight({at(2025, 3, 4), 10, {}, "quiet night", {}, {"mouth_tape"}});
    vm.fetchSessions();
    // Results stay newest first, and an empty search keeps all four nights. "Alcohol" finds nights
    // 3 and 1 through their ids, and "ХРАП" shows that case is ignored for Cyrillic too.
    const std::pair<QString, QStringList> cases[] = {
        {"", {"quiet night", "-", "громкий храп", "Loud snoring after wine"}},
        {"SNORING", {"Loud snoring after wine"}},
        {"ХРАП", {"громкий храп"}},
        {"Alcohol", {"-", "Loud snoring after wine"}},
        {"holnasal", {"-"}}, // ids are joined without a separator
        {"NASAL_STRIP", {"громкий храп"}},
        {"nothing", {}},
    };
    for (const auto& [text, expected] : cases) {
        vm.setSearchText(text);
        EXPECT_EQ(notesOf(vm.filteredSessions()), expected) << text.toStdString();
    }
}

TEST_F(HistoryTest, ScoreOrderIsStableAndSectionsStayMonthlyNewestFirst) {
    LanguageScope english("en");
    addNight({at(2025, 2, 10), 50, {}, "feb-a"});
    addNight({at(2025, 3, 5), 50, {}, "mar-a"});
    addNight({at(2025, 3, 9), 80, {}, "mar-b"});
    addNight({at(2025, 2, 20), 90, {}, "feb-b"});
    addNight({at(2024, 3, 15), 50, {}, "mar-2024"});
    vm.setSortByScore(true);
    vm.fetchSessions();
    // Scores run 90, 80, then three times 50. The tied nights keep their newest-first order: 5
    // March 2025, 10 February 2025, 15 March 2024.
    EXPECT_EQ(notesOf(vm.filteredSessions()),
              QStringList({"feb-b", "mar-b", "mar-a", "feb-a", "mar-2024"}));
    // Sections are ordered by month even when sorting by score: March 2025 comes first although
    // February holds the 90. Within a section the score order remains, and March 2024 stays apart
    // from March 2025.
    const auto sections = vm.sessionsByMonth();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].title, "март 2025");
    EXPECT_EQ(notesOf(sections[0].sessions), QStringList({"mar-b", "mar-a"}));
    EXPECT_EQ(sections[1].title, "февраль 2025");
    EXPECT_EQ(notesOf(sections[1].sessions), QStringList({"feb-b", "feb-a"}));
    EXPECT_EQ(sections[2].title, "март 2024");
    // The variant form carries the title with a capital letter, unlike the plain section title
    // above.
    EXPECT_EQ(vm.sessionsByMonthVariant().front().toMap()["title"], "Март 2025");
}

TEST_F(HistoryTest, DayColourTakesTheHighestScoreOfAllNightsIgnoringTheSearch) {
    // Two nights on one date, scored 10 and 60: the day takes 60 and so turns orange. The night at
    // 00:30 counts for the 11th, the date it starts on.
    addNight({at(2025, 3, 10, 1), 10, {}, "early"});
    addNight({at(2025, 3, 10, 23), 60, {}, "late"});
    addNight({at(2025, 3, 11, 0, 30), 25});
    addNight({at(2025, 3, 12), 100});
    vm.fetchSessions();
    // This search hides all nights from the list, yet the colours and sessionsForDate() below
    // still see them.
    vm.setSearchText("no such night");
    EXPECT_TRUE(vm.filteredSessions().empty());
    EXPECT_EQ(vm.scoreColorForDate(QDate(2025, 3, 10)), HeatColor({"orange", 0.5}));
    EXPECT_EQ(vm.scoreColorForDate(QDate(2025, 3, 11)), HeatColor({"yellow", 0.4}));
    EXPECT_EQ(vm.scoreColorForDate(QDate(2025, 3, 12)), HeatColor({"red", 0.6}));
    // A day without nights has a fully transparent colour.
    EXPECT_EQ(vm.scoreColorForDate(QDate(2025, 3, 13)).opacity, 0);
    EXPECT_EQ(notesOf(vm.sessionsForDate(QDate(2025, 3, 10))), QStringList({"late", "early"}));
}

TEST_F(HistoryTest, DeletingAudioKeepsTheNightDeletingTheNightRemovesItAfterRefetch) {
    auto night = addNight({at(2025, 3, 10), 40, {}, "with audio"});
    night->addAudioSample(std::make_shared<AudioSample>(60, 5, "AudioSessions/x/a.m4a", SnoreLevel::loud, true));
    night->addAudioSample(std::make_shared<AudioSample>(90, 5, "AudioSessions/x/b.m4a", SnoreLevel::light));
    addNight({at(2025, 3, 11), 20, {}, "other"});
    ASSERT_TRUE(context().save());
    vm.fetchSessions();
    // The spy is created after the fetch, so it counts only signals caused by the deletions.
    QSignalSpy refetched(&vm, &HistoryViewModel::sessionsChanged);

    // With true only the audio goes: the callback gets the id and the samples leave the store, but
    // the night stays listed and no change is signalled.
    vm.deleteSession(night, true);
    EXPECT_EQ(deleted, QList<QUuid>({night->id()}));
    EXPECT_TRUE(night->audioSamples().empty());
    EXPECT_EQ(notesOf(vm.sessions()), QStringList({"other", "with audio"}));
    EXPECT_EQ(refetched.count(), 0);
    // The fallback of -1 keeps a failed count from passing as zero.
    EXPECT_EQ(context().fetchCount<AudioSample>().value_or(-1), 0);

    // With false the night itself is removed. The callback runs a second time for the same id, and
    // the list no longer holds the night without a fetch by the test.
    vm.deleteSession(night, false);
    EXPECT_EQ(deleted.size(), 2);
    EXPECT_EQ(notesOf(vm.sessions()), QStringList({"other"}));
    EXPECT_EQ(context().fetchCount<SleepSession>().value_or(-1), 1);
}

TEST_F(HistoryTest, WithoutAContextFetchAndDeleteDoNothing) {
    auto night = addNight({at(2025, 3, 10), 40});
    // This view model never gets a context. Its delete must not reach the callback either, or
    // audio would be dropped for a night that stays stored.
    HistoryViewModel detached(clock, [this](const QUuid& id) { deleted.append(id); });
    detached.fetchSessions();
    detached.deleteSession(night, false);
    EXPECT_TRUE(detached.sessions().empty());
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(detached.selectedDate(), QDate(2025, 3, 20));
    EXPECT_EQ(context().fetchCount<SleepSession>().value_or(-1), 1);
}
} // namespace
