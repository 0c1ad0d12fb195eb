/*
 * Answers reads by merging two sources: the rows in SQLite and the pending inserts and deletes
 * kept in the shared StoreCore. A row is first matched by its number to an object someone still
 * holds, and a new object is built only when there is none. Inserting and removing write nothing
 * to the database; they move objects in and out of the pending lists and signal when that changed
 * something. Deleting stored clips is the exception and runs its own transaction at once. Failures
 * are recorded in the core and come back as an empty optional or false.
 */
#include "models/ModelContext.h"
#include "models/SessionRows.h"
#include "models/SqlStatement.h"
#include "models/StoreCore.h"
#include <algorithm>
#include <sqlite3.h>

namespace {
// Compares addresses, not contents: two records with equal fields are still different records
// here.
template <typename T> bool contains(const std::vector<std::shared_ptr<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
}

template <typename T> void eraseItem(std::vector<std::shared_ptr<T>>& list, const T* item) {
    std::erase_if(list, [item](const auto& p) { return p.get() == item; });
}

// Relies on the column order of the set's selectSql: row number, three texts, two flags. The row
// number goes into storeState(), by which insertItem() and removeItem() later recognise the object
// as stored.
template <typename T> std::shared_ptr<T> readItem(const SqlStatement& s) {
    auto item = std::make_shared<T>(s.text(1), s.text(2), s.text(3), s.int64(4) != 0,
                                    s.int64(5) != 0);
    item->storeState() = {s.int64(0), false};
    return item;
}

template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> fetchItems(StoreCore& core, CatalogSet<T>& set) {
    SqlStatement query(core.db, set.selectSql);
    std::vector<std::shared_ptr<T>> items;
    while (query.next()) {
        // Indexing creates an empty slot for a row not seen before; its lock() then gives null,
        // just as for an object nobody holds any more.
        auto& slot = set.byRow[query.int64(0)];
        auto item = slot.lock();
        // The slot is weak, so the new object must also go into item; assigned to the slot alone
        // it would be destroyed at once.
        if (!item)
            slot = item = readItem<T>(query);
        // A pending delete still has its row until the save, so it is filtered out here.
        if (!contains(set.deleted, item.get()))
            items.push_back(item);
    }
    // The loop ends the same way after the last row and on an error; without this check a broken
    // read would pass for a short list.
    if (query.failed()) {
        core.fail(QStringLiteral("Fetch failed: %1").arg(query.error()));
        return std::nullopt;
    }
    // Pending inserts have no row yet and go last.
    items.insert(items.end(), set.inserted.begin(), set.inserted.end());
    return items;
}

// The pending number corrects the row count for unsaved changes: 12 rows with 2 inserts and 1
// delete give 12 + 1 = 13.
template <typename T>
std::optional<qint64> countItems(StoreCore& core, const char* sql, qint64 pending) {
    SqlStatement query(core.db, sql);
    if (!query.next()) {
        core.fail(QStringLiteral("Count failed: %1").arg(query.error()));
        return std::nullopt;
    }
    return query.int64(0) + pending;
}

/// True when the item was newly added to the pending inserts (or un-deleted).
template <typename T> bool insertItem(CatalogSet<T>& set, const std::shared_ptr<T>& item) {
    if (!item || contains(set.inserted, item.get()))
        return false;
    // Inserting an item marked for deletion takes the mark back. Its row is still there, so adding
    // it to the inserts as well would list it twice.
    if (contains(set.deleted, item.get())) {
        eraseItem(set.deleted, item.get());
        return true;
    }
    const qint64 row = item->storeState().rowId;
    // A row number alone does not prove the item is stored here; the slot must hold this very
    // object. Calling count() first avoids creating an empty slot.
    if (row != 0 && set.byRow.count(row) && set.byRow[row].lock() == item)
        return false;
    set.inserted.push_back(item);
    return true;
}

template <typename T> bool removeItem(CatalogSet<T>& set, const std::shared_ptr<T>& item) {
    if (!item || contains(set.deleted, item.get()))
        return false;
    // An unsaved insert has no row, so dropping it from the list is the whole removal.
    if (contains(set.inserted, item.get())) {
        eraseItem(set.inserted, item.get());
        return true;
    }
    const qint64 row = item->storeState().rowId;
    // An object this set does not know is left alone, and the false result keeps the caller from
    // signalling a change.
    if (row == 0 || !set.byRow.count(row) || set.byRow[row].lock() != item)
        return false;
    set.deleted.push_back(item);
    return true;
}

const char* sessionQuery(SortOrder order) {
    switch (order) {
    case SortOrder::startDateAscending: return SessionRows::kSelectAscending;
    case SortOrder::startDateDescending: return SessionRows::kSelectDescending;
    case SortOrder::none: break;
    }
    return SessionRows::kSelectAll;
}

// Nights with equal start dates keep their order. Descending swaps the operands instead of
// negating the result, since a comparison that is true for equal dates would break the sort.
void sortSessions(std::vector<SessionPtr>& sessions, SortOrder order) {
    if (order == SortOrder::none)
        return;
    const bool ascending = order == SortOrder::startDateAscending;
    std::stable_sort(sessions.begin(), sessions.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a->startDate() < b->startDate() : b->startDate() < a->startDate();
    });
}
} // namespace

ModelContext::ModelContext(sqlite3* db, QObject* parent)
    : QObject(parent), core_(std::make_shared<StoreCore>(db)) {}

// ModelContainer destroys the context before closing the database, so the connection is still open
// here.
ModelContext::~ModelContext() {
    if (core_->batch) // an unfinished batch never reaches the file
        execSql(core_->db, "ROLLBACK");
}

namespace {
// A night someone holds is that same object, whatever its row says: its columns need no reading
// (a history shown again holds every night it lists).
SessionPtr sessionOfRow(StoreCore& core, const SqlStatement& query) {
    const qint64 row = query.int64(0);
    SessionPtr session = core.live(row);
    return session ? session : core.adopt(row, SessionRows::readFields(query));
}
} // namespace

std::optional<std::vector<SessionPtr>> ModelContext::fetchSessions(SortOrder order) {
    SqlStatement query(core_->db, sessionQuery(order));
    std::vector<SessionPtr> sessions;
    while (query.next()) {
        SessionPtr session = sessionOfRow(*core_, query);
        if (!core_->isPendingDelete(session.get()))
            sessions.push_back(std::move(session));
    }
    if (query.failed()) {
        core_->fail(QStringLiteral("Fetch of nights failed: %1").arg(query.error()));
        return std::nullopt;
    }
    // SQL sorted by the stored start dates, but an unsaved edit may have changed one in memory,
    // and pending inserts are appended at the end. Only these two cases need sorting again;
    // otherwise the query's order stands.
    const bool edited = std::any_of(sessions.begin(), sessions.end(),
                                    [](const auto& s) { return s->storeState().dirty; });
    sessions.insert(sessions.end(), core_->insertedSessions.begin(), core_->insertedSessions.end());
    if (edited || !core_->insertedSessions.empty())
        sortSessions(sessions, order);
    return sessions;
}

// Two kinds of empty: no optional means the read failed, a null pointer inside it means there is
// no such night.
std::optional<SessionPtr> ModelContext::fetchSession(const QUuid& id) {
    for (const auto& session : core_->insertedSessions)
        if (session->id() == id)
            return session;
    SqlStatement query(core_->db, SessionRows::kSelectByUuid);
    // The match is on text, so the id must be in the stored spelling: upper case, without braces.
    query.bind(1, id.toString(QUuid::WithoutBraces).toUpper());
    // A row pending deletion does not end the search; the loop goes on to any further row with the
    // same id.
    while (query.next()) {
        SessionPtr session = sessionOfRow(*core_, query);
        if (!core_->isPendingDelete(session.get()))
            return session;
    }
    if (query.failed()) {
        core_->fail(QStringLiteral("Fetch of a night failed: %1").arg(query.error()));
        return std::nullopt;
    }
    return SessionPtr();
}

std::optional<std::vector<FactorPtr>> ModelContext::fetchFactors() {
    return fetchItems(*core_, core_->factors);
}

std::optional<std::vector<RemedyPtr>> ModelContext::fetchRemedies() {
    return fetchItems(*core_, core_->remedies);
}

std::optional<qint64> ModelContext::countSessions() {
    // Both sizes are unsigned and are converted before subtracting, so that 0 inserts and 2
    // deletes give -2 and not a huge number.
    const auto pending = qint64(core_->insertedSessions.size()) - qint64(core_->deletedSessions.size());
    return countItems<SleepSession>(*core_, "SELECT count(*) FROM sessions", pending);
}

std::optional<qint64> ModelContext::countSegments() {
    // Segments are stored in blocks, so their counts are summed. The sum over an empty table is
    // NULL, which coalesce turns into 0.
    return countItems<SleepSegment>(
        *core_, "SELECT coalesce(sum(segment_count), 0) FROM segment_blocks", 0);
}

std::optional<qint64> ModelContext::countAudioSamples() {
    return countItems<AudioSample>(*core_, "SELECT count(*) FROM audio_samples", 0);
}

std::optional<qint64> ModelContext::countFactors() {
    const auto& set = core_->factors;
    return countItems<Factor>(*core_, set.countSql,
                              qint64(set.inserted.size()) - qint64(set.deleted.size()));
}

std::optional<qint64> ModelContext::countRemedies() {
    const auto& set = core_->remedies;
    return countItems<Remedy>(*core_, set.countSql,
                              qint64(set.inserted.size()) - qint64(set.deleted.size()));
}

void ModelContext::insert(const SessionPtr& session) {
    // A tracked night is not added again; the only effect left is to take back a pending delete,
    // and only that is signalled.
    if (!session || core_->isTracked(session)) {
        if (session && core_->isPendingDelete(session.get())) {
            eraseItem(core_->deletedSessions, session.get());
            emit sessionsChanged();
        }
        return;
    }
    core_->insertedSessions.push_back(session);
    emit sessionsChanged();
}

void ModelContext::insert(const FactorPtr& factor) {
    if (insertItem(core_->factors, factor))
        emit factorsChanged();
}

void ModelContext::insert(const RemedyPtr& remedy) {
    if (insertItem(core_->remedies, remedy))
        emit remediesChanged();
}

void ModelContext::remove(const SessionPtr& session) {
    if (!session || core_->isPendingDelete(session.get()))
        return;
    if (contains(core_->insertedSessions, session.get())) {
        eraseItem(core_->insertedSessions, session.get());
    } else if (core_->isTracked(session)) {
        session->segments(); // keep them readable on the object once the rows are gone
        core_->deletedSessions.push_back(session);
    } else {
        return;
    }
    emit sessionsChanged();
}

void ModelContext::remove(const FactorPtr& factor) {
    if (removeItem(core_->factors, factor))
        emit factorsChanged();
}

void ModelContext::remove(const RemedyPtr& remedy) {
    if (removeItem(core_->remedies, remedy))
        emit remediesChanged();
}

bool ModelContext::deleteStoredClips(const std::vector<QUuid>& nights) {
    StoreCore& core = *core_;
    // SQLite does not nest transactions, so the BEGIN below would fail inside an open batch.
    if (core.batch) {
        core.fail(QStringLiteral("Clips cannot be deleted inside a batch"));
        return false;
    }
    // IMMEDIATE takes the write lock up front, so another writer shows up here, before any clip is
    // deleted.
    if (!execSql(core.db, "BEGIN IMMEDIATE")) {
        core.fail(QStringLiteral("Delete failed: %1").arg(sqliteError(core.db)));
        return false;
    }
    SqlStatement remove(core.db,
                        "DELETE FROM audio_samples WHERE session_id IN (SELECT id FROM sessions WHERE uuid = ?1)");
    bool ok = remove.ok();
    for (const QUuid& id : nights) {
        if (!ok)
            break;
        remove.bind(1, id.toString(QUuid::WithoutBraces).toUpper());
        ok = remove.exec();
        // The one prepared statement serves all nights and must be reset before the next id can be
        // bound.
        remove.reset();
    }
    // The error text is read before the ROLLBACK, which would replace it. The ROLLBACK also ends a
    // transaction that a failed COMMIT left open, and none of the nights then loses its clips.
    if (!ok || !execSql(core.db, "COMMIT")) {
        core.fail(QStringLiteral("Delete failed: %1").arg(sqliteError(core.db)));
        execSql(core.db, "ROLLBACK");
        return false;
    }
    return true;
}

std::optional<bool> ModelContext::containsSession(const QUuid& id) {
    for (const auto& session : core_->insertedSessions)
        if (session->id() == id)
            return true;
    SqlStatement query(core_->db, "SELECT id FROM sessions WHERE uuid = ?1");
    query.bind(1, id.toString(QUuid::WithoutBraces).toUpper());
    while (query.next()) {
        // Looks for a live object without building one, as the answer needs only the id. A row
        // without one cannot be a pending delete, because the list of deletes keeps its nights
        // alive.
        auto it = core_->sessions.find(query.int64(0));
        auto live = it == core_->sessions.end() ? nullptr : it->second.session.lock();
        if (!live || !core_->isPendingDelete(live.get()))
            return true;
    }
    if (query.failed()) {
        core_->fail(QStringLiteral("Lookup failed: %1").arg(query.error()));
        return std::nullopt;
    }
    return false;
}

QString ModelContext::databasePath() const {
    const char* name = sqlite3_db_filename(core_->db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

QString ModelContext::lastError() const { return core_->lastError; }
