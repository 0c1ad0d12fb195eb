/*
 * Nights with segments and clips are saved through the fixture's store, then read back and
 * compared with what was written. Reopening between save and fetch matters, because within one
 * open store a fetch gives back the object already in memory and would prove nothing about the
 * file. The helpers at the top build a night's fields, hang segments and clips on it and compare
 * two sets of fields; the tests then cover sorting, edits, repeated saves, deletes and a save that
 * fails. Counts expected later, such as 3 segments and 2 clips, come from the helper that attaches
 * them.
 */
#include "StoreTestSupport.h"
#include <sqlite3.h>

namespace {
// Builds one of three sets of fields. Values set before the switch are shared, save that the snore
// score moves with the variant (12.345, 13.345, 14.345) and case 2 replaces the recording mode.
SleepSessionFields fieldsCase(int variant) {
    SleepSessionFields f;
    // The 123 milliseconds make a store that keeps whole seconds fail the comparison.
    f.startDate = QDateTime(QDate(2025, 3, 12), QTime(23, 0, 0, 123), Qt::UTC);
    f.snoreScore = 12.345f + float(variant);
    f.breathFlowScore = 97.25f;
    f.bdi = 3.1f;
    f.breathingRate = 15;
    f.sleepQuality = 81.7f;
    f.recordingMode = QStringLiteral("Snore Episodes");
    switch (variant) {
    case 0: // all optionals absent, lists empty
        break;
    case 1:
        // 7 hours and 359 seconds after 23:00:00.123 is 06:05:59.123 the next day, so the night
        // crosses midnight.
        f.endDate = f.startDate.addSecs(7 * 3600 + 359);
        f.restRating = 4;
        // A null QString still fills the optional, so has_value() is true and must stay true after
        // reading back.
        f.notes = QString(); // empty, not absent
        // The comma, quotes and brackets inside one ID would split or garble a list stored as
        // plainly joined text.
        f.factorIDs = {QStringLiteral("alcohol"), QStringLiteral("a,b \"quoted\" [x]")};
        f.remedyIDs = {QStringLiteral("cpap")};
        break;
    case 2:
        f.endDate = f.startDate.addDays(1);
        // A rating of zero must come back as zero, not as an absent rating.
        f.restRating = 0;
        // Cyrillic text, single quotes, an SQL comment mark and a backslash would show a wrong
        // encoding or text pasted unescaped into a statement.
        f.notes = QStringLiteral("Храп после вина; 'quotes' -- and \\ backslash");
        // The empty first entry must survive as an entry: the list has two elements, not one.
        f.factorIDs = {QString(), QStringLiteral("Ünïcode")};
        f.recordingMode = QStringLiteral("snore only"); // names no case: kept as is
        break;
    }
    return f;
}

// Adds three segments and two clips, new objects on each call, so two nights in one test can both
// be given a set. Tests rely on these counts and on the order of adding.
void attachRelations(const SessionPtr& s) {
    s->addSegment(std::make_shared<SleepSegment>(0.0, SnoreLevel::silence, BreathLabel::normal, -61.5f));
    // 5.000000001 needs a double: as a float it would become 5.0 and fail the exact comparison.
    // The labels are given as text here, and "Weird" must come back unchanged.
    s->addSegment(std::make_shared<SleepSegment>(5.000000001, QStringLiteral("loud"),
                                                 QStringLiteral("Weird"), 42.25f));
    s->addSegment(std::make_shared<SleepSegment>(10.5, QString(), QStringLiteral("Low"), 0.1f));
    // The two flags are true, false here and false, true on the next clip, so swapping them in the
    // store would be noticed.
    s->addAudioSample(std::make_shared<AudioSample>(5.0, 4.98f, QStringLiteral("AudioSessions/x/a.m4a"),
                                                    QStringLiteral("Epicish"), true, false));
    s->addAudioSample(std::make_shared<AudioSample>(120.25, 65.5f, QStringLiteral("AudioSessions/x/b.m4a"),
                                                    SnoreLevel::loud, false, true));
}

// Compares exactly, floats included, since storing a value must not change a single bit of it.
void expectSameFields(const SleepSessionFields& a, const SleepSessionFields& b) {
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.startDate, b.startDate);
    EXPECT_EQ(a.endDate, b.endDate);
    EXPECT_EQ(a.snoreScore, b.snoreScore);
    EXPECT_EQ(a.breathFlowScore, b.breathFlowScore);
    EXPECT_EQ(a.bdi, b.bdi);
    EXPECT_EQ(a.breathingRate, b.breathingRate);
    EXPECT_EQ(a.sleepQuality, b.sleepQuality);
    EXPECT_EQ(a.restRating, b.restRating);
    // Stops the helper before the dereference below if just one side has notes. Comparing the
    // strings alone is not enough, as Qt treats a null and an empty QString as equal.
    ASSERT_EQ(a.notes.has_value(), b.notes.has_value());
    if (a.notes) {
        EXPECT_EQ(*a.notes, *b.notes);
    }
    EXPECT_EQ(a.factorIDs, b.factorIDs);
    EXPECT_EQ(a.remedyIDs, b.remedyIDs);
    EXPECT_EQ(a.recordingMode, b.recordingMode);
}

// Adds an int parameter to the store fixture; the number is the variant handed to fieldsCase.
class StoreRoundTrip : public StoreFixture, public ::testing::WithParamInterface<int> {};
} // namespace

TEST_P(StoreRoundTrip, EveryFieldSurvivesReopening) {
    const auto original = SleepSession::create(fieldsCase(GetParam()));
    attachRelations(original);
    context().insert(original);
    ASSERT_TRUE(context().save()) << context().lastError().toStdString();
    reopen();

    const auto fetched = sessions();
    ASSERT_EQ(fetched.size(), 1u);
    const auto& night = fetched.front();
    expectSameFields(night->fields(), original->fields());
    // This has to come before the first call of segments(), which is what loads them.
    EXPECT_FALSE(night->relationsLoaded()) << "segments must load on first read only";

    auto segments = night->segments();
    ASSERT_EQ(segments.size(), 3u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& want = original->segments()[i];
        EXPECT_EQ(segments[i]->startTime(), want->startTime());
        EXPECT_EQ(segments[i]->snoreLevel(), want->snoreLevel());
        EXPECT_EQ(segments[i]->breathLabelRaw(), want->breathLabelRaw());
        EXPECT_EQ(segments[i]->energydB(), want->energydB());
        // The link back to the night is rebuilt on loading and must lead to the very object
        // fetched, not to a second copy.
        EXPECT_EQ(segments[i]->session(), night);
    }
    const auto& clips = night->audioSamples();
    ASSERT_EQ(clips.size(), 2u);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto& want = original->audioSamples()[i];
        EXPECT_EQ(clips[i]->timestamp(), want->timestamp());
        EXPECT_EQ(clips[i]->duration(), want->duration());
        EXPECT_EQ(clips[i]->filePath(), want->filePath());
        EXPECT_EQ(clips[i]->snoreLevelRaw(), want->snoreLevelRaw());
        EXPECT_EQ(clips[i]->isProtected(), want->isProtected());
        EXPECT_EQ(clips[i]->isMarkedNotSnoring(), want->isMarkedNotSnoring());
        EXPECT_EQ(clips[i]->session(), night);
    }
    // Loading segments and clips on demand must not mark the night as changed.
    EXPECT_FALSE(context().hasChanges());
}

INSTANTIATE_TEST_SUITE_P(FieldVariants, StoreRoundTrip, ::testing::Values(0, 1, 2));

TEST_F(StoreFixture, NotesEmptyVersusAbsentAreDistinct) {
    auto absent = SleepSession::create(), empty = SleepSession::create();
    empty->setNotes(QString(""));
    context().insert(absent);
    context().insert(empty);
    ASSERT_TRUE(context().save());
    reopen();
    // The right side is true just for the night whose notes were set, so turning absent into
    // empty, or the reverse, fails for one of the two.
    for (const auto& night : sessions())
        EXPECT_EQ(night->notes().has_value(), night->id() == empty->id());
}

// Within one open store a night has a single object, whichever fetch or sort order reaches it.
// After reopening, the new objects are compared with each other, not with the one made before.
TEST_F(StoreFixture, SameStoredNightIsTheSameObject) {
    auto night = SleepSession::create();
    context().insert(night);
    ASSERT_TRUE(context().save());
    EXPECT_EQ(sessions().front(), night);
    reopen();
    const auto first = sessions().front();
    EXPECT_EQ(sessions(SortOrder::startDateDescending).front(), first);
    context().insert(first); // already stored: nothing to do
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(context().fetchCount<SleepSession>(), 1);
}

// One night by its id: the object a full fetch gives, from the file after reopening, a pending
// insert, but not a pending delete nor an id never stored.
TEST_F(StoreFixture, FetchOneNightByItsId) {
    SleepSessionFields f = fieldsCase(2);
    auto stored = SleepSession::create(f), gone = SleepSession::create();
    attachRelations(stored);
    context().insert(stored);
    context().insert(gone);
    ASSERT_TRUE(context().save());
    reopen();

    const auto found = context().fetchSession(f.id);
    // The result has two layers, and both must hold: the fetch gave an answer, and the pointer in
    // it is not null.
    ASSERT_TRUE(found && *found);
    expectSameFields((*found)->fields(), f);
    EXPECT_EQ((*found)->segments().size(), 3u);
    const auto all = sessions();
    EXPECT_NE(std::find(all.begin(), all.end(), *found), all.end()) << "the same object";
    EXPECT_EQ(context().fetchSession(f.id), found);

    context().remove(*context().fetchSession(gone->id()));
    // An id that is not found is an answer holding a null pointer. The delete is still unsaved
    // here, yet the night is already hidden.
    EXPECT_EQ(context().fetchSession(gone->id()), SessionPtr());
    auto pending = SleepSession::create();
    context().insert(pending);
    EXPECT_EQ(context().fetchSession(pending->id()), pending);
    EXPECT_EQ(context().fetchSession(QUuid::createUuid()), SessionPtr());
}

TEST_F(StoreFixture, FetchSortsByStartDateAndIncludesPendingInserts) {
    const QDateTime base(QDate(2025, 1, 1), QTime(22, 0), Qt::UTC);
    for (int day : {3, 1, 2}) {
        SleepSessionFields f;
        f.startDate = base.addDays(day);
        context().insert(SleepSession::create(f));
        // Days go in as 3, 1, 2, and saving after day 1 leaves 3 and 1 in the file with 2 still
        // pending.
        if (day == 1) {
            ASSERT_TRUE(context().save());
        }
    }
    // Turns the nights back into day numbers; all start at the same time of day, so daysTo gives
    // exactly the number added to base.
    auto days = [&](SortOrder order) {
        std::vector<qint64> out;
        for (const auto& s : sessions(order))
            out.push_back(base.daysTo(s->startDate()));
        return out;
    };
    // The pending day 2 belongs between the stored days 1 and 3; appending it after the stored
    // ones would give 1, 3, 2.
    EXPECT_EQ(days(SortOrder::startDateAscending), (std::vector<qint64>{1, 2, 3}));
    ASSERT_TRUE(context().save());
    reopen();
    EXPECT_EQ(days(SortOrder::startDateAscending), (std::vector<qint64>{1, 2, 3}));
    EXPECT_EQ(days(SortOrder::startDateDescending), (std::vector<qint64>{3, 2, 1}));
    EXPECT_EQ(sessions().size(), 3u);
}

TEST_F(StoreFixture, EditsAndDetachedClipsAreWrittenAtSave) {
    auto night = SleepSession::create();
    attachRelations(night);
    context().insert(night);
    ASSERT_TRUE(context().save());
    reopen();

    auto stored = sessions().front();
    stored->setRestRating(5);
    stored->setNotes(QStringLiteral("slept well"));
    stored->setSnoreScore(7.5f);
    stored->audioSamples()[1]->setProtected(true);
    // Removing clip 0 moves the clip just protected from index 1 to index 0, where it is looked
    // for after reopening; the clip added next takes index 1.
    stored->removeAudioSample(stored->audioSamples()[0]);
    stored->addAudioSample(std::make_shared<AudioSample>(300, 5, QStringLiteral("AudioSessions/c.m4a"),
                                                         SnoreLevel::quiet));
    stored->removeSegment(stored->segments()[2]);
    ASSERT_TRUE(context().hasChanges());
    ASSERT_TRUE(context().save()) << context().lastError().toStdString();
    EXPECT_FALSE(context().hasChanges());
    reopen();

    auto again = sessions().front();
    EXPECT_EQ(again->restRating(), 5);
    EXPECT_EQ(again->notes(), QStringLiteral("slept well"));
    EXPECT_EQ(again->snoreScore(), 7.5f);
    ASSERT_EQ(again->audioSamples().size(), 2u);
    EXPECT_TRUE(again->audioSamples()[0]->isProtected());
    EXPECT_EQ(again->audioSamples()[1]->filePath(), QStringLiteral("AudioSessions/c.m4a"));
    EXPECT_EQ(again->segments().size(), 2u);
    // Counted over the whole store rather than through the night, so a removed record left behind
    // without its night would show.
    EXPECT_EQ(context().fetchCount<AudioSample>(), 2);
    EXPECT_EQ(context().fetchCount<SleepSegment>(), 2);
}

TEST_F(StoreFixture, RepeatedSavesOfAGrowingNightLinkEachRecordOnce) {
    auto night = SleepSession::create();
    context().insert(night);
    // Each round adds four segments, starting at 0 to 15, 20 to 35 and 40 to 55, and one clip.
    // Writing the whole night anew at each save would leave 4 + 8 + 12 = 24 segments instead of
    // 12.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i)
            night->addSegment(std::make_shared<SleepSegment>(round * 20 + i * 5.0, SnoreLevel::light,
                                                             BreathLabel::reduced, 50));
        night->addAudioSample(std::make_shared<AudioSample>(round * 20.0, 5, QStringLiteral("f"),
                                                            SnoreLevel::light));
        night->setSnoreScore(float(round));
        ASSERT_TRUE(context().save());
    }
    reopen();
    EXPECT_EQ(context().fetchCount<SleepSegment>(), 12);
    EXPECT_EQ(context().fetchCount<AudioSample>(), 3);
    EXPECT_EQ(sessions().front()->segments().size(), 12u);
    EXPECT_EQ(sessions().front()->snoreScore(), 2.0f);
}

TEST_F(StoreFixture, DeletingANightCascadesToItsSegmentsAndClips) {
    auto keep = SleepSession::create(), drop = SleepSession::create();
    attachRelations(keep);
    attachRelations(drop);
    context().insert(keep);
    context().insert(drop);
    ASSERT_TRUE(context().save());
    reopen();

    auto fetched = sessions();
    // Neither night was given a start date here, so the victim is picked by id and not by its
    // place in the list.
    auto victim = fetched[0]->id() == drop->id() ? fetched[0] : fetched[1];
    context().remove(victim);
    EXPECT_EQ(sessions().size(), 1u);
    ASSERT_TRUE(context().save());
    // The test reads the victim's segments for the first time here, after the save has deleted
    // their rows, so they must have been loaded by then at the latest.
    EXPECT_EQ(victim->segments().size(), 3u) << "the deleted object stays readable";
    reopen();
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions().front()->id(), keep->id());
    EXPECT_EQ(context().fetchCount<SleepSegment>(), 3);
    EXPECT_EQ(context().fetchCount<AudioSample>(), 2);
    EXPECT_EQ(context().containsSession(drop->id()), false);
    EXPECT_EQ(context().containsSession(keep->id()), true);
}

TEST_F(StoreFixture, FailedSaveKeepsObjectsAndPendingChanges) {
    container_.reset();
    container_ = ModelContainer::open(path(), nullptr, 0);
    ASSERT_TRUE(container_);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the store's save cannot write until
    // this connection rolls back.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto night = SleepSession::create();
    attachRelations(night);
    context().insert(night);
    EXPECT_FALSE(context().save());
    EXPECT_FALSE(context().lastError().isEmpty());
    // A row id handed out during the failed attempt must not stay on the object, or the next save
    // would take the night for a stored one.
    EXPECT_EQ(night->storeState().rowId, 0);
    EXPECT_TRUE(night->audioSamples()[0]->storeState().dirty);
    EXPECT_TRUE(context().hasChanges());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing is inserted again: the changes kept from the failed save are enough, and the counts
    // below show they are written once.
    ASSERT_TRUE(context().save()) << context().lastError().toStdString();
    reopen();
    EXPECT_EQ(context().fetchCount<SleepSegment>(), 3);
    EXPECT_EQ(context().fetchCount<AudioSample>(), 2);
}
