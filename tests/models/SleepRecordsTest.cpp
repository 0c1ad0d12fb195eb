/*
 * Tests the sleep session record, its segments and audio clips, and the enums they store as text.
 * Most tests build records in memory and need no store. Durations and snore minutes are checked
 * against hand-worked numbers, and the relation tests make sure that a session and its children
 * agree after a change from either side. Texts that depend on the language are read inside a
 * LanguageScope.
 */
#include "models/AppSettings.h"
#include "models/SleepRecords.h"
#include <gtest/gtest.h>

namespace {
// Switches the shared language until the end of the scope and then restores what it found. Scopes
// may be nested, as they are undone in reverse order.
struct LanguageScope {
    explicit LanguageScope(const char* language) : saved(AppSettings::shared().appLanguage()) {
        AppSettings::shared().setAppLanguage(language);
    }
    ~LanguageScope() { AppSettings::shared().setAppLanguage(saved); }
    QString saved;
};

// The night starts on 12 March 2025, and endDay lets it end after midnight.
SessionPtr night(QTime start, QDate endDay, QTime end) {
    SleepSessionFields fields;
    fields.startDate = QDateTime(QDate(2025, 3, 12), start);
    fields.endDate = QDateTime(endDay, end);
    return SleepSession::create(fields);
}

TEST(SleepSession, NewNightHoldsDefaults) {
    auto session = SleepSession::create();
    EXPECT_FALSE(session->id().isNull());
    EXPECT_FALSE(session->endDate().has_value());
    EXPECT_EQ(session->recordingMode(), "Snore Only");
    EXPECT_FALSE(session->restRating().has_value());
    EXPECT_FALSE(session->notes().has_value());
    EXPECT_TRUE(session->factorIDs().isEmpty());
    EXPECT_TRUE(session->segments().empty());
    EXPECT_EQ(session->totalSleepMinutes(), 0.0f);
    EXPECT_EQ(session->formattedDuration(), "--:--");
    EXPECT_EQ(session->idString(), session->idString().toUpper());
    // 32 hex digits and four hyphens, so the id comes without braces.
    EXPECT_EQ(session->idString().size(), 36);
}

TEST(SleepSession, DurationInBothLanguages) {
    // 23:00:00 to 6:05:59 is 25,559 seconds, or 425.98 minutes. The text drops the 59 seconds and
    // does not round up to 06.
    auto session = night(QTime(23, 0, 0), QDate(2025, 3, 13), QTime(6, 5, 59));
    EXPECT_NEAR(session->totalSleepMinutes(), 425.98f, 0.005f);
    {
        LanguageScope en("en");
        EXPECT_EQ(session->formattedDuration(), "7h 05min");
    }
    for (const char* other : {"ru", "de", ""}) {
        LanguageScope lang(other);
        EXPECT_EQ(session->formattedDuration(), "7ч 05мин");
    }
    LanguageScope en("en");
    // 45 seconds also round down, to zero minutes.
    EXPECT_EQ(night(QTime(1, 0, 0), QDate(2025, 3, 12), QTime(1, 0, 45))->formattedDuration(),
              "0h 00min");
}

TEST(SleepSession, SnoreMinutesByLevel) {
    auto session = SleepSession::create();
    // The offsets start at 0 again for each level and so overlap. Only the number of segments
    // counts, at five seconds each: 24 loud ones make 24 * 5 / 60 = 2 minutes.
    auto add = [&](int n, const QString& level) {
        for (int i = 0; i < n; ++i)
            session->addSegment(std::make_shared<SleepSegment>(i * 5.0, level, "Normal", 50.f));
    };
    add(24, "Loud");
    add(12, "Quiet");
    add(100, "Silence");
    add(3, "loud"); // names no level
    const auto minutes = session->snoreMinutesByLevel();
    EXPECT_FLOAT_EQ(minutes[size_t(SnoreLevel::loud)], 2.0f);
    EXPECT_FLOAT_EQ(minutes[size_t(SnoreLevel::quiet)], 1.0f);
    EXPECT_NEAR(minutes[size_t(SnoreLevel::silence)], 8.3333f, 1e-4);
    EXPECT_EQ(minutes[size_t(SnoreLevel::noise)], 0.0f);
    EXPECT_EQ(minutes[size_t(SnoreLevel::epic)], 0.0f);
    // Loud and quiet add up to 3 minutes. Silence is left out, and the three segments with the
    // unknown level "loud" count nowhere.
    EXPECT_FLOAT_EQ(session->totalSnoreMinutes(), 3.0f);
}

// Each band includes its lower bound: 24.9 is green and 25 yellow, and scores above 100 stay red.
TEST(SleepSession, SnoreScoreColourBands) {
    const std::pair<float, const char*> cases[] = {
        {0, "green"}, {24.9f, "green"}, {25, "yellow"}, {49.9f, "yellow"},
        {50, "orange"}, {99.9f, "orange"}, {100, "red"}, {120, "red"}};
    auto session = SleepSession::create();
    for (auto [score, colour] : cases) {
        session->setSnoreScore(score);
        EXPECT_EQ(session->snoreScoreColor(), colour) << score;
    }
}

TEST(SleepSession, RelationsStayConsistentOnBothSides) {
    auto first = SleepSession::create();
    auto second = SleepSession::create();
    auto segment = std::make_shared<SleepSegment>(0.0, SnoreLevel::loud, BreathLabel::low, 60.f);
    auto clip = std::make_shared<AudioSample>(10.0, 5.f, "AudioSessions/x/clip_10.m4a",
                                              SnoreLevel::loud);
    // One link is made from the child and the next from the session. Both directions must then
    // report it.
    segment->setSession(first);
    first->addAudioSample(clip);
    EXPECT_EQ(segment->session(), first);
    EXPECT_EQ(first->segments().size(), 1u);
    EXPECT_EQ(clip->session(), first);

    // Adding the segment to another session moves it: the first session has to lose it, or it
    // would belong to both.
    second->addSegment(segment);
    EXPECT_TRUE(first->segments().empty());
    EXPECT_EQ(segment->session(), second);

    clip->setSession(nullptr);
    EXPECT_TRUE(first->audioSamples().empty());
    EXPECT_EQ(clip->session(), nullptr);
    EXPECT_EQ(segment->snoreLevel(), "Loud");
    EXPECT_EQ(segment->breathLabelRaw(), "Low");
}

TEST(SleepSession, RelationsLoadLazilyOnFirstRead) {
    auto session = SleepSession::create();
    int loads = 0;
    // The loader adds to the session while a read of segments() is still going on, so that
    // addSegment must not start the loader again. The count of 1 also shows that the second read
    // does not reload.
    session->setRelationLoader([&loads](SleepSession& s) {
        ++loads;
        s.addSegment(std::make_shared<SleepSegment>(0.0, SnoreLevel::quiet, BreathLabel::normal, 1));
    });
    EXPECT_FALSE(session->relationsLoaded());
    EXPECT_EQ(session->segments().size(), 1u);
    EXPECT_EQ(session->segments().size(), 1u);
    EXPECT_EQ(loads, 1);
}

TEST(SleepSession, EditsMarkTheRecordDirtyOnlyWhenChanged) {
    auto session = SleepSession::create();
    // Cleared by hand so that the next setter starts from a clean record.
    session->storeState().dirty = false;
    session->setRestRating(std::nullopt);
    EXPECT_FALSE(session->storeState().dirty);
    // A rating of 0 is a real value and differs from no rating, so it counts as a change.
    session->setRestRating(0);
    EXPECT_TRUE(session->storeState().dirty);
}

TEST(AudioSample, FormattedTimestampAndFileURL) {
    // 3725.9 s is 1 h 2 min 5.9 s, with the fraction cut off. Hours run on past 24, so 100,000 s
    // gives 27:46:40.
    const std::pair<double, const char*> cases[] = {
        {3725.9, "01:02:05"}, {0, "00:00:00"}, {100000, "27:46:40"}};
    for (auto [t, text] : cases)
        EXPECT_EQ(AudioSample(t, 5, "a.m4a", SnoreLevel::loud).formattedTimestamp(), text);
    AudioSample clip(0, 5, "AudioSessions/N/clip_0.m4a", SnoreLevel::loud);
    ASSERT_TRUE(clip.fileURL().has_value());
    // The clip stores a relative path. Only the end is compared, because the leading directory
    // depends on the machine.
    EXPECT_TRUE(clip.fileURL()->endsWith("/AudioSessions/N/clip_0.m4a"));
}

TEST(RecordEnums, RawValuesNamesAndModes) {
    // Raw values match by exact case, so "Snore only" names no mode although "Snore Only" does.
    EXPECT_FALSE(enumFromRaw<RecordingMode>(QString("Snore only")).has_value());
    EXPECT_EQ(enumFromRaw<RecordingMode>(QString("Snore Only")), RecordingMode::snoreOnly);
    EXPECT_FALSE(enumFromRaw<SnoreLevel>(QString("loud")).has_value());
    EXPECT_TRUE(isEpisodeMode(RecordingMode::snoreEpisodesAndSounds));
    EXPECT_FALSE(isEpisodeMode(RecordingMode::snoreAndSounds));
    EXPECT_FALSE(isSnoring(SnoreLevel::noise));
    EXPECT_TRUE(isSnoring(SnoreLevel::quiet));
    LanguageScope en("en");
    EXPECT_EQ(localizedName(SnoreLevel::epic), "Epic");
    EXPECT_EQ(localizedName(RecordingMode::snoreAndSounds), "Samples + sounds");
    // Opened while the English scope is still alive, so it saves "en" and puts it back first. The
    // outer scope then restores the original language.
    LanguageScope de("de");
    EXPECT_EQ(localizedName(SnoreLevel::epic), "Очень громкий");
    EXPECT_EQ(localizedName(BreathLabel::reduced), "Сниженное");
}

// Two countdowns are equal only if their remaining seconds agree, so each tick compares as a new
// state.
TEST(SessionState, ComparesCountdownByRemainingSeconds) {
    EXPECT_EQ(SessionState::countdown(5), SessionState::countdown(5));
    EXPECT_FALSE(SessionState::countdown(5) == SessionState::countdown(4));
    EXPECT_FALSE(SessionState::idle() == SessionState::finished());
}
} // namespace
