// Batches: several saves in one transaction, committed together or undone together.
#include "StoreTestSupport.h"
#include <sqlite3.h>

namespace {
// Each night carries three segments and one clip, so two stored nights must add up to 6 segments
// and 2 clips; the counts checked in both tests rest on this.
SessionPtr nightWithRelations(const char* notes) {
    SleepSessionFields f;
    f.notes = QString::fromUtf8(notes);
    auto night = SleepSession::create(f);
    for (int i = 0; i < 3; ++i)
        night->addSegment(std::make_shared<SleepSegment>(i * 5.0, SnoreLevel::loud, BreathLabel::low, 40.f));
    night->addAudioSample(std::make_shared<AudioSample>(5.0, 5.f, QStringLiteral("AudioSessions/x/a.m4a"),
                                                        SnoreLevel::loud));
    return night;
}

// A second connection sees only committed data: what another process would find in the file.
class StoreBatch : public StoreFixture {
protected:
    void SetUp() override {
        // The fixture opens the container first, so the raw connection attaches to a store that
        // already has its tables instead of creating an empty file.
        StoreFixture::SetUp();
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &raw_), SQLITE_OK);
    }
    // sqlite3_close accepts null, so this also holds when SetUp stopped before the raw connection
    // was opened.
    void TearDown() override { sqlite3_close(raw_); }

    // Joins the first column of every row with '|', so two nights read "doomed|kept" and a query
    // without rows gives an empty string.
    QString committed(const char* sql) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw_, sql, -1, &s, nullptr), SQLITE_OK);
        QStringList values;
        while (sqlite3_step(s) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // Finalizing ends the read, which lets go of its lock on the file; the next call then sees
        // whatever has been committed since.
        sqlite3_finalize(s);
        return values.join(QLatin1Char('|'));
    }
    // The order is fixed in SQL because the joined text is compared as a whole.
    QString nightNotes() { return committed("SELECT notes FROM sessions ORDER BY notes"); }

    sqlite3* raw_ = nullptr;
};

TEST_F(StoreBatch, RollbackUndoesEverySaveAndPendingChangesCanBeSavedAgain) {
    auto kept = nightWithRelations("kept");
    auto doomed = nightWithRelations("doomed");
    context().insert(kept);
    context().insert(doomed);
    ASSERT_TRUE(context().save());
    // Three counts and the sorted notes run together into one fingerprint of the committed state;
    // the same expression after the rollback must give the same text.
    const QString before = committed("SELECT count(*) FROM sessions") + committed("SELECT count(*) FROM audio_samples") +
                           committed("SELECT count(*) FROM factors") + nightNotes();

    ASSERT_TRUE(context().beginBatch());
    EXPECT_FALSE(context().beginBatch()); // no nesting
    auto added = nightWithRelations("added");
    context().insert(added);
    ASSERT_TRUE(context().save());
    // The test's only strong reference to this night ends with the inner block, so the weak
    // pointer shows whether the context still keeps the object alive after writing it.
    std::weak_ptr<SleepSession> released;
    {
        auto transient = nightWithRelations("transient");
        released = transient;
        context().insert(transient);
        ASSERT_TRUE(context().save());
    }
    EXPECT_TRUE(released.expired()); // a written new night is held weakly
    // The first object is gone, so this fetch has to build a new one from the uncommitted row.
    // Rollback must then clear the row id of an object that was read inside the batch, not only of
    // those inserted in it.
    SessionPtr refetched;
    for (const auto& night : sessions())
        if (night->notes() == QStringLiteral("transient"))
            refetched = night;
    ASSERT_TRUE(refetched);
    kept->setNotes(QStringLiteral("kept, edited"));
    kept->audioSamples().front()->setProtected(true);
    ASSERT_TRUE(context().save());
    context().remove(doomed);
    ASSERT_TRUE(context().save());
    auto factor = Factor::createCustom(context(), QStringLiteral("Late tea"), QStringLiteral("cup"));
    EXPECT_NE(factor->storeState().rowId, 0);
    // Four nights were inserted (kept, doomed, added, transient) and one was removed, which leaves
    // 3.
    EXPECT_EQ(context().fetchCount<SleepSession>(), 3); // the batch reads its own writes
    EXPECT_EQ(nightNotes(), QStringLiteral("doomed|kept"));  // nobody else does

    context().rollbackBatch();
    EXPECT_FALSE(context().inBatch());
    EXPECT_EQ(committed("SELECT count(*) FROM sessions") + committed("SELECT count(*) FROM audio_samples") +
                  committed("SELECT count(*) FROM factors") + nightNotes(),
              before);
    // Rollback takes the bookkeeping back too: a row id from an undone insert would make the next
    // save treat the night as stored, and a cleared dirty flag would make it skip the edit.
    EXPECT_EQ(added->storeState().rowId, 0);
    EXPECT_TRUE(added->segments().front()->storeState().dirty);
    EXPECT_EQ(added->audioSamples().front()->storeState().rowId, 0);
    EXPECT_TRUE(kept->storeState().dirty);
    EXPECT_EQ(refetched->storeState().rowId, 0); // its row is gone
    EXPECT_EQ(factor->storeState().rowId, 0);
    EXPECT_EQ(kept->notes(), QStringLiteral("kept, edited")); // objects keep their edits
    EXPECT_EQ(context().containsSession(doomed->id()), false); // still a pending delete

    // What was pending before the rolled-back saves is written by the next save, exactly once.
    ASSERT_TRUE(context().save()) << context().lastError().toStdString();
    EXPECT_FALSE(context().hasChanges());
    reopen();
    // The save replays the insert of "added", the edit of "kept" and the delete of "doomed". The
    // transient night does not come back, although refetched still holds an object for it.
    EXPECT_EQ(committed("SELECT notes FROM sessions ORDER BY notes"), QStringLiteral("added|kept, edited"));
    EXPECT_EQ(context().fetchCount<SleepSegment>(), 6);
    // One clip for each remaining night, and only the one of "kept" was protected.
    EXPECT_EQ(committed("SELECT is_protected FROM audio_samples ORDER BY is_protected"), QStringLiteral("0|1"));
    EXPECT_EQ(committed("SELECT count(*) FROM factors WHERE name = 'Late tea'"), QStringLiteral("1"));
}

TEST_F(StoreBatch, FailedSaveInsideABatchKeepsTheBatchAndCommitWritesAllAtOnce) {
    // A trigger is part of the file's schema, so one created over the raw connection also fires
    // for the context's inserts. It is added before the batch starts, while no open transaction
    // can block this write.
    ASSERT_EQ(sqlite3_exec(raw_,
                           "CREATE TRIGGER refuse BEFORE INSERT ON sessions WHEN NEW.notes = 'refused' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    ASSERT_TRUE(context().beginBatch());
    context().insert(nightWithRelations("first"));
    ASSERT_TRUE(context().save());
    // Kept in a variable, unlike the other two nights, because it has to be removed from the
    // context after its save fails.
    auto refused = nightWithRelations("refused");
    context().insert(refused);
    // The failure may undo only this save: "first", written earlier in the same batch, must still
    // be there at the commit.
    EXPECT_FALSE(context().save());
    EXPECT_EQ(refused->storeState().rowId, 0);
    // Takes back the pending insert; otherwise the next save would run into the trigger again.
    context().remove(refused);
    context().insert(nightWithRelations("second"));
    ASSERT_TRUE(context().save()) << context().lastError().toStdString();
    EXPECT_EQ(nightNotes(), QString());

    ASSERT_TRUE(context().commitBatch());
    EXPECT_EQ(nightNotes(), QStringLiteral("first|second"));
    // Two nights with three segments each; the refused night must leave no block behind.
    EXPECT_EQ(committed("SELECT sum(segment_count) FROM segment_blocks"), QStringLiteral("6"));
}
} // namespace
