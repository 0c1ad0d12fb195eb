#pragma once
// The store's tables and their migrations. The schema version lives in PRAGMA user_version; each
// step from version N-1 to N is one function run in its own transaction.
#include <QString>

struct sqlite3;

namespace StoreSchema {
/// Marks the file as ours (PRAGMA application_id).
constexpr int kApplicationId = 0x446F726D; // "Dorm"
constexpr int kCurrentVersion = 2;

/// Brings a store of an older version up to kCurrentVersion. The caller has checked that the
/// version is not newer. False with *error set on failure (the transaction is rolled back).
bool migrate(sqlite3* db, int fromVersion, QString* error);
} // namespace StoreSchema
