#include "models/StoreCheckpointer.h"
#include <sqlite3.h>

StoreCheckpointer::StoreCheckpointer(sqlite3* db, const QString& path) : db_(db) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(own_);
        own_ = nullptr;
        return;
    }
    // The checkpoint syncs by this connection's setting; the saving one no longer needs to.
    sqlite3_exec(own_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_hook(db_, &StoreCheckpointer::afterCommit, this); // replaces the automatic checkpoint
    worker_ = std::thread([this] { run(); });
}

StoreCheckpointer::~StoreCheckpointer() {
    if (!own_)
        return;
    sqlite3_wal_hook(db_, nullptr, nullptr);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();
    sqlite3_close(own_);
    // The saving connection syncs again for whatever comes after.
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db_, 1000);
}

int StoreCheckpointer::afterCommit(void* self, sqlite3*, const char*, int) {
    auto* me = static_cast<StoreCheckpointer*>(self);
    {
        std::lock_guard lock(me->mutex_);
        ++me->asked_;
    }
    me->wake_.notify_one();
    return SQLITE_OK;
}

void StoreCheckpointer::waitUntilSynced() {
    if (!own_)
        return;
    std::unique_lock lock(mutex_);
    const auto target = asked_;
    synced_.wait(lock, [&] { return done_ >= target; });
}

void StoreCheckpointer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || done_ < asked_; });
        if (done_ == asked_ && stop_)
            return;
        const auto target = asked_;
        lock.unlock();
        // Passive: never waits for the saving connection; what it cannot copy now goes with the
        // next commit's checkpoint or the final one at close.
        sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
        done_ = target;
        synced_.notify_all();
    }
}
