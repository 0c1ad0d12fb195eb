#pragma once
// The record store: one SQLite file (WAL journal, foreign keys, schema version in user_version)
// and its main context. Opened once at start-up and kept for the life of the process.
#include "models/ModelContext.h"
#include "models/StoreCheckpointer.h"
#include "models/StoreSchema.h"
#include <QString>
#include <memory>

struct sqlite3;

class ModelContainer {
public:
    /// Opens or creates the store at path. On failure returns null and sets *error to a
    /// description naming the file (the caller prints "Failed to create ModelContainer: " + it).
    /// A file that is not SQLite, is truncated, is locked, belongs to another program or has a
    /// newer schema is refused and left untouched.
    static std::unique_ptr<ModelContainer> open(const QString& path, QString* error = nullptr,
                                                int busyTimeoutMs = 2000);
    /// Opens an existing store for reading only: nothing is written to the file or its folder
    /// (no migration, no journal change), so a store on read-only media or in a folder the user
    /// may not write opens all the same. Saves then fail.
    static std::unique_ptr<ModelContainer> openReadOnly(const QString& path, QString* error = nullptr,
                                                        int busyTimeoutMs = 2000);
    /// A store that lives in memory only (tests).
    static std::unique_ptr<ModelContainer> openInMemory(QString* error = nullptr);
    /// The app's store file: "Dormivox.store" in the documents directory.
    static QString defaultPath();

    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    ModelContext& mainContext() { return *context_; }
    /// From now on saves return without waiting for the disk: a worker syncs each one right after
    /// (StoreCheckpointer). For the app, whose saves run on the window's thread; file stores only.
    void checkpointInBackground();
    /// Returns once every save so far is on disk; at once without background checkpoints.
    void waitUntilSynced();
    const QString& path() const { return path_; }

    /// Schema version this code writes and the newest it can open.
    static constexpr int kSchemaVersion = StoreSchema::kCurrentVersion;

private:
    ModelContainer(sqlite3* db, QString path);
    static std::unique_ptr<ModelContainer> open(const QString& path, QString* error,
                                                int busyTimeoutMs, bool readOnly);
    sqlite3* db_;
    QString path_;
    std::unique_ptr<ModelContext> context_;
    std::unique_ptr<StoreCheckpointer> checkpointer_;
};

/// Writes the default factor and remedy catalogues into each type that holds no record (or whose
/// count fails), then saves once; a failed save is ignored.
void seedDefaultData(ModelContext& context);
