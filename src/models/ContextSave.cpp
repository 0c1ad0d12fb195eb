// ModelContext::save(): collects what changed since the last save into a plan, writes the plan in
// one transaction, and only after a successful commit updates the objects' bookkeeping, so a
// failed save leaves every object and pending change as it was.
#include "models/ModelContext.h"
#include "models/SegmentBlock.h"
#include "models/SessionRows.h"
#include "models/SqlStatement.h"
#include "models/StoreCore.h"
#include <algorithm>
#include <unordered_set>
#include <sqlite3.h>

namespace {
// One night's share of a save. makePlan() decides what to write, Writer fills in the row ids, then
// journalNight() and markSaved() read both. The entry pointer leads into core.sessions, so that
// entry must not be erased before markSaved() has used it.
struct NightWork {
    SessionPtr session;
    SessionEntry* entry = nullptr; ///< null for a new night
    bool writeFields = false;
    bool writeSegments = false;
    std::vector<AudioSamplePtr> writeClips;  ///< new (row 0) or edited
    std::vector<AudioSamplePtr> deleteClips; ///< detached from every tracked night
    qint64 row = 0;                          ///< filled while writing
    std::vector<qint64> clipRows;            ///< parallel to writeClips, filled while writing

    bool empty() const {
        return !writeFields && !writeSegments && writeClips.empty() && deleteClips.empty();
    }
};

// Deleted nights and catalogue items are flags here, not copies: save() walks the pending lists in
// the core itself, so those must stay unchanged until the writes are done.
struct Plan {
    std::vector<NightWork> nights;
    bool catalogue = false;
    bool deletes = false;
    bool empty() const { return nights.empty() && !catalogue && !deletes; }
};

void planRelations(const StoreCore& core, NightWork& work) {
    SleepSession& session = *work.session;
    // A new night has nothing stored, so its relations count as known. For a stored night without
    // a known baseline there is nothing to compare with, and its clips and segments are left
    // alone.
    const bool known = !work.entry || work.entry->relationsKnown;
    if (!session.relationsLoaded() || !known)
        return;
    const auto& segments = session.segments();
    // Segments are stored as one block, so a single dirty one, or a changed count, rewrites the
    // lot. With 3 stored and 0 left the flag is set too, and Writer::segments() then deletes the
    // block; a new night without segments writes none.
    work.writeSegments =
        (work.entry ? segments.size() != work.entry->storedSegments : !segments.empty()) ||
        std::any_of(segments.begin(), segments.end(),
                    [](const SegmentPtr& s) { return s->storeState().dirty; });
    for (const auto& clip : session.audioSamples())
        if (clip->storeState().rowId == 0 || clip->storeState().dirty)
            work.writeClips.push_back(clip);
    if (!work.entry)
        return;
    // A night of "Snore Only" holds thousands of clips and is saved every minute: one set of its
    // clips, not a scan of them for every stored one (that made a late save cost 10 ms).
    const auto& clips = session.audioSamples();
    const std::vector<AudioSamplePtr>& stored = work.entry->storedClips;
    // Compares pointers in order: if the stored clips are still the first ones in the list, none
    // was removed. The size test comes first because std::equal would otherwise read past the end
    // of a shorter list.
    if (stored.size() <= clips.size() && std::equal(stored.begin(), stored.end(), clips.begin()))
        return; // only added to, the usual case while a night records
    std::unordered_set<const AudioSample*> current;
    current.reserve(clips.size());
    for (const auto& clip : clips)
        current.insert(clip.get());
    // A clip gone from this night is deleted only if its present session is untracked. One moved
    // to another tracked night keeps its row, which writeClip() can rebind to that night.
    for (const auto& clip : stored)
        if (!current.contains(clip.get()) && !core.isTracked(clip->session()))
            work.deleteClips.push_back(clip);
}

Plan makePlan(const StoreCore& core) {
    Plan plan;
    plan.catalogue = !core.factors.inserted.empty() || !core.factors.deleted.empty() ||
                     !core.remedies.inserted.empty() || !core.remedies.deleted.empty();
    plan.deletes = !core.deletedSessions.empty();
    for (const auto& session : core.insertedSessions) {
        NightWork work;
        work.session = session;
        // A new night needs its own row even when it has no clips or segments, so it is planned
        // without the empty() test used below.
        work.writeFields = true;
        planRelations(core, work);
        plan.nights.push_back(std::move(work));
    }
    for (const auto& [row, entry] : core.sessions) {
        auto session = entry.session.lock();
        // Entries hold nights weakly: one that nobody holds any more has nothing in memory to
        // save. A night waiting for deletion is skipped, as its edits would be written just before
        // its row is removed.
        if (!session || core.isPendingDelete(session.get()))
            continue;
        NightWork work;
        work.session = session;
        // The plan itself changes nothing, but markSaved() later updates this entry through the
        // pointer.
        work.entry = const_cast<SessionEntry*>(&entry);
        work.writeFields = session->storeState().dirty;
        work.row = row;
        planRelations(core, work);
        if (!work.empty())
            plan.nights.push_back(std::move(work));
    }
    return plan;
}

// Runs the SQL of one save, reusing its prepared statements from night to night, which is why each
// use begins with reset(). It touches no object's store state: new row ids go into NightWork or
// newRows, and the first failure returns false for save() to roll back.
class Writer {
public:
    explicit Writer(sqlite3* db) : db_(db) {}

    bool night(NightWork& work) {
        // Fields go first because inserting a new night yields work.row, which its segments and
        // clips are then bound to.
        if (work.writeFields && !fields(work))
            return false;
        if (work.writeSegments && !segments(work))
            return false;
        for (const auto& clip : work.writeClips)
            if (!writeClip(work, *clip))
                return false;
        for (const auto& clip : work.deleteClips)
            if (!run(deleteClip_, clip->storeState().rowId))
                return false;
        return true;
    }

    bool deleteNight(const SessionPtr& session) {
        return run(deleteNight_, session->storeState().rowId);
    }

    // Leaves newRows parallel to set.inserted; journalCatalogue() and markCatalogue() pair the two
    // by index. After a failure newRows may be short, but save() returns before using it.
    template <typename T> bool catalogue(CatalogSet<T>& set, std::vector<qint64>& newRows) {
        SqlStatement insert(db_, set.insertSql), remove(db_, set.deleteSql);
        for (const auto& item : set.deleted)
            if (!run(remove, item->storeState().rowId))
                return false;
        for (const auto& item : set.inserted) {
            insert.reset();
            insert.bind(1, item->id());
            insert.bind(2, item->name());
            insert.bind(3, item->iconName());
            insert.bind(4, item->isCustom());
            insert.bind(5, item->isActive());
            if (!insert.exec())
                return false;
            newRows.push_back(lastRow());
        }
        return true;
    }

private:
    qint64 lastRow() const { return sqlite3_last_insert_rowid(db_); }

    bool run(SqlStatement& statement, qint64 row) {
        statement.reset();
        statement.bind(1, row);
        return statement.exec();
    }

    bool fields(NightWork& work) {
        SqlStatement& s = work.entry ? update_ : insert_;
        s.reset();
        SessionRows::bindFields(s, work.session->fields());
        // The update takes the row id as parameter 14, so this number must follow any change in
        // the numbering of kUpdate.
        if (work.entry)
            s.bind(14, work.row);
        if (!s.exec())
            return false;
        // Has to be read before the next insert on this connection, which would replace the last
        // row id.
        if (!work.entry)
            work.row = lastRow();
        return true;
    }

    bool segments(NightWork& work) {
        const auto& list = work.session->segments();
        // An emptied night drops its block instead of storing one with zero segments.
        if (list.empty())
            return run(deleteBlock_, work.row);
        const QByteArray data = encodeSegments(list);
        writeBlock_.reset();
        writeBlock_.bind(1, work.row);
        writeBlock_.bind(2, qint64(list.size()));
        // The count and checksum are stored beside the bytes they describe, so the three must come
        // from the same list and encoding.
        writeBlock_.bind(3, data);
        writeBlock_.bind(4, qint64(segmentBlockChecksum(data)));
        return writeBlock_.exec();
    }

    bool writeClip(NightWork& work, AudioSample& clip) {
        // Row 0 means never stored, hence an insert; otherwise the clip's own row is updated, with
        // its id as parameter 8. Binding work.row in both cases is what attaches a moved clip to
        // its new night.
        const qint64 row = clip.storeState().rowId;
        SqlStatement& s = row ? updateClip_ : insertClip_;
        s.reset();
        SessionRows::bindClip(s, work.row, clip);
        if (row)
            s.bind(8, row);
        if (!s.exec())
            return false;
        // Pushed for updates as well, so that clipRows[i] belongs to writeClips[i] when
        // markSaved() reads them.
        work.clipRows.push_back(row ? row : lastRow());
        return true;
    }

    // Members are initialised in declaration order, so db_ must stay above the statements prepared
    // from it.
    sqlite3* db_;
    SqlStatement insert_{db_, SessionRows::kInsert};
    SqlStatement update_{db_, SessionRows::kUpdate};
    SqlStatement writeBlock_{
        db_, "INSERT OR REPLACE INTO segment_blocks (session_id, segment_count, data, checksum) "
             "VALUES (?1, ?2, ?3, ?4)"};
    SqlStatement deleteBlock_{db_, "DELETE FROM segment_blocks WHERE session_id = ?1"};
    SqlStatement insertClip_{db_, SessionRows::kInsertClip};
    SqlStatement updateClip_{db_, SessionRows::kUpdateClip};
    SqlStatement deleteClip_{db_, SessionRows::kDeleteClip};
    SqlStatement deleteNight_{db_, "DELETE FROM sessions WHERE id = ?1"};
};

// Brings the objects in line with what was just written. It must run after the commit or release
// and, in a batch, after journalNight(), which copies the states overwritten here.
void markSaved(StoreCore& core, NightWork& work) {
    SleepSession& session = *work.session;
    session.storeState() = {work.row, false};
    SessionEntry& entry = work.entry ? *work.entry : core.sessions[work.row];
    entry.session = work.session;
    for (std::size_t i = 0; i < work.writeClips.size(); ++i)
        work.writeClips[i]->storeState() = {work.clipRows[i], false};
    // Row 0 and dirty is the state of something never stored, so a deleted clip that is attached
    // to a night again gets inserted afresh.
    for (const auto& clip : work.deleteClips)
        clip->storeState() = {0, true};
    // Mirrors the test in planRelations(): relations that were not compared must not be recorded
    // as the stored baseline.
    if (!session.relationsLoaded() || (work.entry && !work.entry->relationsKnown))
        return;
    // Segments have no rows of their own; they carry the id of the night whose block holds them.
    for (const auto& segment : session.segments())
        segment->storeState() = {work.row, false};
    entry.relationsKnown = true;
    entry.storedSegments = session.segments().size();
    // These two values are the baseline that the next planRelations() compares the night with.
    entry.storedClips = session.audioSamples();
}

void markDeleted(StoreCore& core, const SessionPtr& session) {
    // The entry is found by the night's row id, so it must go before the next line resets that id
    // to 0.
    core.sessions.erase(session->storeState().rowId);
    session->storeState() = {0, true};
    for (const auto& segment : session->segments())
        segment->storeState() = {0, true};
    for (const auto& clip : session->audioSamples())
        clip->storeState() = {0, true};
}

// Batch journal: taken after a save's writes succeeded and before its bookkeeping changes.
void journalNight(BatchJournal& journal, const NightWork& work) {
    BatchJournal::Night night;
    night.session = work.session;
    // Taken from the work, because a new night's own state does not hold its row until markSaved()
    // runs.
    night.row = work.row;
    night.isNew = !work.entry;
    night.state = work.session->storeState();
    if (work.entry)
        night.entry = *work.entry;
    // Segment states are not copied one by one: undoNight() marks them dirty, which makes the next
    // save write the whole block again.
    night.segmentsWritten = work.writeSegments;
    for (const auto& clip : work.writeClips)
        night.clips.emplace_back(clip, clip->storeState());
    for (const auto& clip : work.deleteClips)
        night.clips.emplace_back(clip, clip->storeState());
    journal.nights.push_back(std::move(night));
}

void journalDeleted(BatchJournal& journal, const StoreCore& core, const SessionPtr& session) {
    BatchJournal::Night night;
    night.session = session;
    night.row = session->storeState().rowId;
    night.deleted = true;
    night.state = session->storeState();
    // A copy of the entry is kept because markDeleted() erases the original, and undoNight() needs
    // it to track the night again.
    if (auto it = core.sessions.find(night.row); it != core.sessions.end())
        night.entry = it->second;
    for (const auto& clip : session->audioSamples())
        night.clips.emplace_back(clip, clip->storeState());
    journal.nights.push_back(std::move(night));
}

template <typename T>
void journalCatalogue(std::vector<BatchJournal::CatalogOp<T>>& ops, const CatalogSet<T>& set,
                      const std::vector<qint64>& rows) {
    // Same order as Writer::catalogue(), deletes before inserts. Undoing runs backwards, so if an
    // insert got the row id a delete had freed, the inserted item leaves byRow before the deleted
    // one returns to it.
    for (const auto& item : set.deleted)
        ops.push_back({item, item->storeState().rowId, false});
    for (std::size_t i = 0; i < set.inserted.size(); ++i)
        ops.push_back({set.inserted[i], rows[i], true});
}

// Reverts one journal record, and relies on being called newest first. For a night inserted and
// then deleted within a batch, the delete record puts back its entry and its pending deletion; the
// insert record then removes both and leaves the night waiting to be inserted.
void undoNight(StoreCore& core, const BatchJournal::Night& night) {
    const SessionPtr session = night.session.lock();
    if (night.isNew && !night.deleted) {
        if (auto it = core.sessions.find(night.row); it != core.sessions.end()) {
            // A night fetched again after its writer let it go names a row that no longer exists.
            if (auto refetched = it->second.session.lock(); refetched && refetched != session) {
                refetched->storeState() = {0, true};
                if (refetched->relationsLoaded()) {
                    for (const auto& segment : refetched->segments())
                        segment->storeState() = {0, true};
                    for (const auto& clip : refetched->audioSamples())
                        clip->storeState() = {0, true};
                }
            }
            core.sessions.erase(it);
        }
        if (!session)
            return; // let go during the batch: nothing in memory refers to the row
        std::erase(core.deletedSessions, session);
        // Put at the front because records are undone in reverse: after saving A then B, undoing
        // gives [B], then [A, B], the original order.
        core.insertedSessions.insert(core.insertedSessions.begin(), session);
    } else if (night.deleted) {
        if (!session)
            return;
        // The row exists again after the rollback, so the night is tracked as before and its
        // deletion is pending once more.
        core.sessions[night.row] = night.entry;
        core.deletedSessions.push_back(session);
    } else if (auto it = core.sessions.find(night.row); it != core.sessions.end()) {
        // Returns the stored counts and clips to what the file holds again, so the next save sees
        // the undone changes as unsaved.
        it->second = night.entry;
    }
    if (!session)
        return;
    session->storeState() = night.state;
    if (session->relationsLoaded() && (night.isNew || night.deleted || night.segmentsWritten))
        for (const auto& segment : session->segments())
            segment->storeState() = {night.isNew ? 0 : night.row, true};
    for (const auto& [clip, state] : night.clips)
        clip->storeState() = state;
}

template <typename T>
void undoCatalogue(CatalogSet<T>& set, const std::vector<BatchJournal::CatalogOp<T>>& ops) {
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
        const auto& item = op->item;
        // The item may have been queued again since this operation; removing it from both lists
        // first prevents a duplicate or contradictory entry.
        std::erase(set.inserted, item);
        std::erase(set.deleted, item);
        if (op->inserted) {
            set.byRow.erase(op->row);
            item->storeState() = {0, true};
            // Front insertion, as for nights, restores the original order while walking backwards.
            set.inserted.insert(set.inserted.begin(), item);
        } else {
            set.byRow[op->row] = item;
            item->storeState() = {op->row, false};
            set.deleted.push_back(item);
        }
    }
}

template <typename T> void markCatalogue(CatalogSet<T>& set, const std::vector<qint64>& rows) {
    // Deleted items leave byRow before new ones enter. If a delete frees row 12 and an insert in
    // the same save receives 12, the opposite order would erase the new item's entry.
    for (const auto& item : set.deleted) {
        set.byRow.erase(item->storeState().rowId);
        item->storeState() = {0, true};
    }
    for (std::size_t i = 0; i < set.inserted.size(); ++i) {
        set.inserted[i]->storeState() = {rows[i], false};
        set.byRow[rows[i]] = set.inserted[i];
    }
    set.inserted.clear();
    set.deleted.clear();
}
} // namespace

// Builds the full plan and throws it away, so a call costs a pass over the tracked nights.
bool ModelContext::hasChanges() { return !makePlan(*core_).empty(); }

bool ModelContext::save() {
    StoreCore& core = *core_;
    Plan plan = makePlan(core);
    if (plan.empty())
        return true;
    // Inside a batch a savepoint keeps each save all-or-nothing without ending the transaction.
    const bool batch = core.batch != nullptr;
    // Autocommit is on exactly when no transaction is open, so inside a batch it shows that the
    // batch's transaction has ended.
    if (batch && sqlite3_get_autocommit(core.db)) {
        // SQLite ends a transaction on its own after some errors (disk full, I/O); writing on
        // would commit piecemeal.
        core.fail(QStringLiteral("Save failed: the batch transaction was rolled back"));
        return false;
    }
    // BEGIN IMMEDIATE asks for the write lock now, so another writer makes the save fail here,
    // before anything is written. In a batch, beginBatch() already took it.
    if (!execSql(core.db, batch ? "SAVEPOINT batch_save" : "BEGIN IMMEDIATE")) {
        core.fail(QStringLiteral("Save failed: %1").arg(sqliteError(core.db)));
        return false;
    }
    std::vector<qint64> factorRows, remedyRows;
    bool ok = true;
    {
        // The block destroys the Writer, and with it the prepared statements, before the
        // transaction is committed or rolled back.
        Writer writer(core.db);
        ok = writer.catalogue(core.factors, factorRows) && writer.catalogue(core.remedies, remedyRows);
        for (auto& work : plan.nights)
            ok = ok && writer.night(work);
        // Deletions come after the nights' writes, so a clip moved out of a doomed night can be
        // bound to its new one first.
        for (const auto& session : core.deletedSessions)
            ok = ok && writer.deleteNight(session);
    }
    if (!ok || !execSql(core.db, batch ? "RELEASE batch_save" : "COMMIT")) {
        // The message is read before rolling back, since further statements replace the
        // connection's last error.
        core.fail(QStringLiteral("Save failed: %1").arg(sqliteError(core.db)));
        if (batch) {
            execSql(core.db, "ROLLBACK TO batch_save");
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes
            // it, and the batch's earlier saves stay in its transaction.
            execSql(core.db, "RELEASE batch_save");
        } else {
            execSql(core.db, "ROLLBACK");
        }
        return false;
    }
    // Journalling comes before the mark functions, which overwrite row ids and dirty flags and
    // clear the pending catalogue lists it reads.
    if (batch) {
        BatchJournal& journal = *core.batch;
        journalCatalogue(journal.factors, core.factors, factorRows);
        journalCatalogue(journal.remedies, core.remedies, remedyRows);
        for (const auto& work : plan.nights)
            journalNight(journal, work);
        for (const auto& session : core.deletedSessions)
            journalDeleted(journal, core, session);
    }
    // Worked out now because markCatalogue() empties the deleted lists.
    const bool factorsDirty = !factorRows.empty() || !core.factors.deleted.empty();
    const bool remediesDirty = !remedyRows.empty() || !core.remedies.deleted.empty();
    markCatalogue(core.factors, factorRows);
    markCatalogue(core.remedies, remedyRows);
    for (auto& work : plan.nights)
        markSaved(core, work);
    for (const auto& session : core.deletedSessions)
        markDeleted(core, session);
    // The lists are cleared before any signal, so a slot that calls hasChanges() or save() does
    // not meet the finished work again.
    core.insertedSessions.clear();
    core.deletedSessions.clear();
    if (factorsDirty)
        emit factorsChanged();
    if (remediesDirty)
        emit remediesChanged();
    return true;
}

bool ModelContext::inBatch() const { return core_->batch != nullptr; }

// Opens one transaction for several saves and holds the write lock until commitBatch() or
// rollbackBatch(). Batches do not nest.
bool ModelContext::beginBatch() {
    StoreCore& core = *core_;
    if (core.batch) {
        core.fail(QStringLiteral("A batch is already open"));
        return false;
    }
    if (!execSql(core.db, "BEGIN IMMEDIATE")) {
        core.fail(QStringLiteral("Save failed: %1").arg(sqliteError(core.db)));
        return false;
    }
    // Set after BEGIN has succeeded, because a non-null journal is what tells the other methods
    // that a batch is open.
    core.batch = std::make_unique<BatchJournal>();
    return true;
}

bool ModelContext::commitBatch() {
    StoreCore& core = *core_;
    if (!core.batch)
        return true;
    const bool lost = sqlite3_get_autocommit(core.db) != 0;
    if (lost || !execSql(core.db, "COMMIT")) {
        // Captured before rollbackBatch(), whose own SQL would replace the error text.
        const QString reason = lost ? QStringLiteral("the batch transaction was rolled back")
                                    : sqliteError(core.db);
        rollbackBatch();
        core.fail(QStringLiteral("Save failed: %1").arg(reason));
        return false;
    }
    // Dropping the journal makes the batch final: the bookkeeping was already updated by each
    // save.
    core.batch.reset();
    return true;
}

// Undoes the batch in memory as well as in the database, so its changes are pending again and a
// later save() can write them.
void ModelContext::rollbackBatch() {
    StoreCore& core = *core_;
    if (!core.batch)
        return;
    // The result is not checked: if SQLite has already ended the transaction this fails, yet the
    // journal below must still be undone.
    execSql(core.db, "ROLLBACK");
    // Moved out first, so a slot run by the signals below finds no open batch.
    const std::unique_ptr<BatchJournal> journal = std::move(core.batch);
    for (auto night = journal->nights.rbegin(); night != journal->nights.rend(); ++night)
        undoNight(core, *night);
    undoCatalogue(core.factors, journal->factors);
    undoCatalogue(core.remedies, journal->remedies);
    // Signals go out after the whole undo, so slots see the nights and both catalogues in their
    // restored state.
    if (!journal->nights.empty())
        emit sessionsChanged();
    if (!journal->factors.empty())
        emit factorsChanged();
    if (!journal->remedies.empty())
        emit remediesChanged();
}
