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

/// What the saves inside an open batch changed in memory, so that rolling the batch back can put
/// every surviving object back to its state before the batch. New nights are held weakly: a batch
/// exists to let written nights go.
struct BatchJournal {
    struct Night {
        std::weak_ptr<SleepSession> session;
        qint64 row = 0;
        bool isNew = false;     ///< written by an INSERT in this batch
        bool deleted = false;   ///< deleted in this batch
        StoreState state;       ///< the night's state before the save
        SessionEntry entry;     ///< its entry before the save (existing and deleted nights)
        bool segmentsWritten = false;
        std::vector<std::pair<AudioSamplePtr, StoreState>> clips; ///< written or deleted clips
    };
    template <typename T> struct CatalogOp {
        std::shared_ptr<T> item;
        qint64 row = 0;
        bool inserted = false; ///< else deleted
    };
    std::vector<Night> nights; ///< in the order the saves wrote them
    std::vector<CatalogOp<Factor>> factors;
    std::vector<CatalogOp<Remedy>> remedies;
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
    std::unique_ptr<BatchJournal> batch; ///< set while a batch transaction is open
    bool blockChecksums;                 ///< the schema keeps a checksum per segment block

    /// Registers a fetched night (or returns the live object for the row).
    SessionPtr adopt(qint64 row, SleepSessionFields fields);
    /// The night of that row when someone still holds it (what adopt would return), else null.
    SessionPtr live(qint64 row) const;
    /// Reads a stored night's segments and clips into it (its relation loader).
    void loadRelations(SleepSession& session);
    bool isTracked(const SessionPtr& session) const;
    bool isPendingDelete(const SleepSession* session) const;
    void fail(const QString& what);
};
