/*
 * Keeps one live object per stored night, keyed by row id, and fills in its segments and clips
 * only when they are first read. A fetched row goes through adopt(), which reuses the living
 * object or creates one with a loader that later calls loadRelations(). The map holds nights
 * weakly, so an entry can outlast its object. Load failures are reported through lastError.
 */
#include "models/StoreCore.h"
#include "models/SegmentBlock.h"
#include "models/SessionRows.h"
#include "models/SqlStatement.h"
#include <algorithm>

StoreCore::StoreCore(sqlite3* database)
    : db(database),
      factors{"SELECT id, item_id, name, icon_name, is_custom, is_active FROM factors ORDER BY id",
              "INSERT INTO factors (item_id, name, icon_name, is_custom, is_active) "
              "VALUES (?1, ?2, ?3, ?4, ?5)",
              "DELETE FROM factors WHERE id = ?1", "SELECT count(*) FROM factors", {}, {}, {}},
      remedies{"SELECT id, item_id, name, icon_name, is_custom, is_active FROM remedies ORDER BY id",
               "INSERT INTO remedies (item_id, name, icon_name, is_custom, is_active) "
               "VALUES (?1, ?2, ?3, ?4, ?5)",
               "DELETE FROM remedies WHERE id = ?1", "SELECT count(*) FROM remedies", {}, {}, {}},
      // A store opened read-only is not migrated, so an older one may lack the column.
      blockChecksums(SqlStatement(database, "SELECT checksum FROM segment_blocks LIMIT 0").ok()) {}

SessionPtr StoreCore::live(qint64 row) const {
    const auto found = sessions.find(row);
    return found == sessions.end() ? nullptr : found->second.session.lock();
}

// When the night is already alive, the given fields are dropped, so a repeated fetch does not
// overwrite unsaved edits.
SessionPtr StoreCore::adopt(qint64 row, SleepSessionFields fields) {
    SessionEntry& entry = sessions[row];
    if (auto live = entry.session.lock())
        return live;
    auto session = SleepSession::create(std::move(fields));
    session->storeState() = {row, false};
    // The weak capture keeps a night from prolonging the core's life; once the core is gone, the
    // loader does nothing.
    session->setRelationLoader([core = weak_from_this()](SleepSession& s) {
        if (auto strong = core.lock())
            strong->loadRelations(s);
    });
    entry = SessionEntry{session, false, 0, {}};
    return session;
}

// Everything is read into locals first and attached only after both queries succeed, so a failure
// leaves no half-loaded night.
void StoreCore::loadRelations(SleepSession& session) {
    const qint64 row = session.storeState().rowId;
    // Selecting NULL where the column is missing keeps column 2 readable, and the block then
    // counts as one without a checksum.
    SqlStatement block(db, blockChecksums
                               ? "SELECT data, segment_count, checksum FROM segment_blocks WHERE session_id = ?1"
                               : "SELECT data, segment_count, NULL FROM segment_blocks WHERE session_id = ?1");
    block.bind(1, row);
    std::vector<SegmentPtr> segments;
    // No row means a night without segments, not a damaged one.
    if (block.next()) {
        QString damage;
        const auto checksum = block.isNull(2) ? std::nullopt : std::optional(block.int64(2));
        auto decoded = decodeStoredBlock(block.blob(0), block.int64(1), checksum, &damage);
        if (!decoded) {
            // Nothing is loaded, so no save can overwrite what is left of the block.
            session.setDamage(QStringLiteral("night %1 is damaged: %2").arg(session.idString(), damage));
            return fail(session.damage());
        }
        segments = std::move(*decoded);
    }
    SqlStatement clips(db, SessionRows::kSelectClips);
    clips.bind(1, row);
    std::vector<AudioSamplePtr> samples;
    while (clips.next())
        samples.push_back(SessionRows::readClip(clips));
    if (block.failed() || clips.failed())
        return fail(QStringLiteral("Failed to load night %1: %2").arg(session.idString(), sqliteError(db)));

    for (const auto& segment : segments) {
        session.addSegment(segment);
        // Segments share one block per night, so each carries the night's row id, not one of its
        // own.
        segment->storeState() = {row, false};
    }
    for (const auto& clip : samples)
        session.addAudioSample(clip);
    // The clips are moved into the entry last, because the loop above still needs them.
    auto it = sessions.find(row);
    if (it != sessions.end())
        it->second = SessionEntry{it->second.session, true, segments.size(), std::move(samples)};
}

// A saved night is looked up by row and must be the very object in the map; an unsaved one has row
// 0 and is searched for among the inserted nights.
bool StoreCore::isTracked(const SessionPtr& session) const {
    if (!session)
        return false;
    const qint64 row = session->storeState().rowId;
    if (row != 0) {
        auto it = sessions.find(row);
        return it != sessions.end() && it->second.session.lock() == session;
    }
    return std::find(insertedSessions.begin(), insertedSessions.end(), session) !=
           insertedSessions.end();
}

bool StoreCore::isPendingDelete(const SleepSession* session) const {
    return std::any_of(deletedSessions.begin(), deletedSessions.end(),
                       [session](const SessionPtr& s) { return s.get() == session; });
}

void StoreCore::fail(const QString& what) { lastError = what; }
