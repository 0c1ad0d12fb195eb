#pragma once
// The only way the rest of the app reads and writes records. One context per container, used on
// the main thread only.
//
// Identity: a stored record is one object while anyone holds it; fetching it again gives the same
// pointer. The context itself holds fetched records weakly (so browsing all nights does not keep
// every night's segments in memory) and holds pending inserts and deletes strongly until save().
// Edit a record only while you hold it.
//
// Change tracking: insert()/remove() and edits made through the records' setters are pending until
// save(), which writes exactly what changed in one transaction: new nights with their segments and
// clips, edited night fields, added/removed segments, new and edited clips, clips detached from
// their night (deleted), deleted nights (their segments and clips go by cascade), new and deleted
// factors/remedies. Fetches and counts include pending inserts and exclude pending deletes.
//
// Failures never throw: fetches return an empty optional, save() returns false, and lastError()
// says why. A failed save leaves every in-memory object and every pending change as it was.
#include "models/CatalogItem.h"
#include "models/SleepRecords.h"
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct StoreCore;

/// Order of fetched nights; the only sort key any caller uses is startDate.
enum class SortOrder { none, startDateAscending, startDateDescending };

class ModelContext : public QObject {
    Q_OBJECT
public:
    ~ModelContext() override;
    Q_DISABLE_COPY_MOVE(ModelContext)

    /// All nights, without loading their segments or clips (loaded when first read).
    std::optional<std::vector<SessionPtr>> fetchSessions(SortOrder order = SortOrder::none);
    /// The night with this id, stored or pending insert, as fetchSessions() would give it; null
    /// when there is none (or it is a pending delete). Reads one row, not every night's.
    std::optional<SessionPtr> fetchSession(const QUuid& id);
    /// All factors / remedies in insertion order (the live-query source of the picker).
    std::optional<std::vector<FactorPtr>> fetchFactors();
    std::optional<std::vector<RemedyPtr>> fetchRemedies();

    /// Number of stored records of a type: SleepSession, SleepSegment, AudioSample, Factor or
    /// Remedy. Includes pending inserts/deletes of nights and catalogue items.
    template <typename T> std::optional<qint64> fetchCount();

    /// Adds a new record (a night brings its attached segments and clips). Inserting a record
    /// that is already stored or pending changes nothing.
    void insert(const SessionPtr& session);
    void insert(const FactorPtr& factor);
    void insert(const RemedyPtr& remedy);
    /// Deletes a record at the next save; a night takes its segments and clips with it (cascade),
    /// which stay readable on the in-memory object. Removing an unsaved insert just drops it.
    void remove(const SessionPtr& session);
    void remove(const FactorPtr& factor);
    void remove(const RemedyPtr& remedy);

    /// Writes all pending changes in one transaction (or into the open batch). False on failure
    /// (see lastError()).
    bool save();
    /// A batch makes several saves one transaction. Inside it each save() writes its changes into
    /// the open transaction (atomically, as one savepoint: a failed save leaves the batch as it
    /// was) and lets go of the new nights it wrote, which the context then holds weakly like
    /// fetched ones; so a long import holds one night at a time. Other readers see nothing until
    /// commitBatch(). rollbackBatch() undoes every save of the batch in the database and in
    /// memory: surviving objects get back their state before the batch (nights written as new are
    /// pending inserts again, nights deleted are pending deletes again); released ones are gone.
    /// Batches do not nest. A failed commit rolls back and returns false.
    bool beginBatch();
    bool commitBatch();
    void rollbackBatch();
    bool inBatch() const;

    /// Deletes the stored clip rows of these nights at once, without loading their relations
    /// (which would decode every night's segments: seconds and gigabytes for years of nights).
    /// A night whose relations are loaded keeps its clips in memory until they are removed from
    /// it; its next save then finds their rows gone. False on failure (lastError()) or inside a
    /// batch.
    bool deleteStoredClips(const std::vector<QUuid>& nights);

    /// True when save() would write something.
    bool hasChanges();
    /// Whether a night with this id is stored or pending insert (the backup import skips those).
    std::optional<bool> containsSession(const QUuid& id);

    /// Description of the last failure (fetch, count, save or relation load).
    QString lastError() const;
    /// The store's file; empty for a store in memory.
    QString databasePath() const;

signals:
    /// Live-query notifications, emitted right after an insert or remove of that type (and after
    /// a save that changed it), so observers re-fetch.
    void sessionsChanged();
    void factorsChanged();
    void remediesChanged();

private:
    friend class ModelContainer;
    explicit ModelContext(sqlite3* db, QObject* parent = nullptr);
    std::optional<qint64> countSessions();
    std::optional<qint64> countSegments();
    std::optional<qint64> countAudioSamples();
    std::optional<qint64> countFactors();
    std::optional<qint64> countRemedies();

    std::shared_ptr<StoreCore> core_;
};

template <> inline std::optional<qint64> ModelContext::fetchCount<SleepSession>() { return countSessions(); }
template <> inline std::optional<qint64> ModelContext::fetchCount<SleepSegment>() { return countSegments(); }
template <> inline std::optional<qint64> ModelContext::fetchCount<AudioSample>() { return countAudioSamples(); }
template <> inline std::optional<qint64> ModelContext::fetchCount<Factor>() { return countFactors(); }
template <> inline std::optional<qint64> ModelContext::fetchCount<Remedy>() { return countRemedies(); }
