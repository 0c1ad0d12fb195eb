#pragma once
// Keeps the disk waits of a store's saves off the thread that saves. The saving connection commits
// into the write-ahead log without syncing it and no longer checkpoints by itself; after every
// commit this worker, on a connection of its own, checkpoints: it syncs the log, copies it into
// the store file and syncs that. A power cut can lose the commits of the last moments, never the
// store's consistency; a crash or kill of the process loses nothing.
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

class StoreCheckpointer {
public:
    /// Takes over the commits of `db` (a WAL store at `path`). Without a usable second connection
    /// the store is left as it was: saves then sync as before.
    StoreCheckpointer(sqlite3* db, const QString& path);
    /// Finishes a checkpoint that is asked for; `db` stays open and closes with a final one.
    ~StoreCheckpointer();
    StoreCheckpointer(const StoreCheckpointer&) = delete;
    StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

    bool active() const { return own_ != nullptr; }
    /// Returns once every commit made so far is checkpointed and on disk (tests, shutdown).
    void waitUntilSynced();

private:
    static int afterCommit(void* self, sqlite3*, const char*, int pages);
    void run();

    sqlite3* db_;
    sqlite3* own_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_, synced_;
    unsigned long long asked_ = 0, done_ = 0;
    bool stop_ = false;
    std::thread worker_;
};
