#pragma once
// The context's private state: the identity maps, the pending inserts and deletes, and the
// bookkeeping of what each stored night looked like at its last save or load.
#include "models/CatalogItem.h"
#include "models/SleepRecords.h"
#include <QString>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

/// What the database holds for one night whose object is alive.
struct SessionEntry {
    std::weak_ptr<SleepSession> session;
    bool relationsKnown = false; ///< storedSegments/storedClips reflect the database
    std::size_t storedSegments = 0;
    std::vector<AudioSamplePtr> storedClips;
};

/// Identity map and pending changes of one catalogue type; table names are constants.
template <typename T> struct CatalogSet {
    const char* selectSql;
    const char* insertSql;
    const char* deleteSql;
    const char* countSql;
    std::map<qint64, std::weak_ptr<T>> byRow;
    std::vector<std::shared_ptr<T>> inserted;
    std::vector<std::shared_ptr<T>> deleted;
};

struct StoreCore : std::enable_shared_from_this<StoreCore> {
    explicit StoreCore(sqlite3* database);

    sqlite3* db;
    QString lastError;
    std::unordered_map<qint64, SessionEntry> sessions; ///< by row id
    std::vector<SessionPtr> insertedSessions;
    std::vector<SessionPtr> deletedSessions;
    CatalogSet<Factor> factors;
    CatalogSet<Remedy> remedies;

    /// Registers a fetched night (or returns the live object for the row).
    SessionPtr adopt(qint64 row, SleepSessionFields fields);
    /// Reads a stored night's segments and clips into it (its relation loader).
    void loadRelations(SleepSession& session);
    bool isTracked(const SessionPtr& session) const;
    bool isPendingDelete(const SleepSession* session) const;
    void fail(const QString& what);
};
