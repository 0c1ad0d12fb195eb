#include "models/StoreSchema.h"
#include "models/SqlStatement.h"
#include <array>

namespace {
// Nights. Dates are milliseconds since the epoch (UTC); the id lists are JSON arrays of strings.
// Segments of a night are one BLOB row in segment_blocks (see SegmentBlock.h); clips are rows.
constexpr const char* kVersion1[] = {
    R"(CREATE TABLE sessions (
        id INTEGER PRIMARY KEY,
        uuid TEXT NOT NULL,
        start_date INTEGER NOT NULL,
        end_date INTEGER,
        snore_score REAL NOT NULL,
        breath_flow_score REAL NOT NULL,
        bdi REAL NOT NULL,
        breathing_rate REAL NOT NULL,
        sleep_quality REAL NOT NULL,
        rest_rating INTEGER,
        notes TEXT,
        factor_ids TEXT NOT NULL,
        remedy_ids TEXT NOT NULL,
        recording_mode TEXT NOT NULL))",
    "CREATE INDEX sessions_uuid ON sessions(uuid)",
    R"(CREATE TABLE segment_blocks (
        session_id INTEGER PRIMARY KEY REFERENCES sessions(id) ON DELETE CASCADE,
        segment_count INTEGER NOT NULL,
        data BLOB NOT NULL))",
    R"(CREATE TABLE audio_samples (
        id INTEGER PRIMARY KEY,
        session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
        timestamp REAL NOT NULL,
        duration REAL NOT NULL,
        file_path TEXT NOT NULL,
        snore_level TEXT NOT NULL,
        is_protected INTEGER NOT NULL,
        is_marked_not_snoring INTEGER NOT NULL))",
    "CREATE INDEX audio_samples_session ON audio_samples(session_id)",
    R"(CREATE TABLE factors (
        id INTEGER PRIMARY KEY,
        item_id TEXT NOT NULL,
        name TEXT NOT NULL,
        icon_name TEXT NOT NULL,
        is_custom INTEGER NOT NULL,
        is_active INTEGER NOT NULL))",
    R"(CREATE TABLE remedies (
        id INTEGER PRIMARY KEY,
        item_id TEXT NOT NULL,
        name TEXT NOT NULL,
        icon_name TEXT NOT NULL,
        is_custom INTEGER NOT NULL,
        is_active INTEGER NOT NULL))",
    "PRAGMA application_id = 1148154477",
    "PRAGMA user_version = 1",
};
static_assert(StoreSchema::kApplicationId == 1148154477);

// Each segment block carries the CRC-32 of its data, so damage inside a block that SQLite's own
// checks cannot see is found when the night is read. Blocks written before have none (NULL) and
// are still read.
constexpr const char* kVersion2[] = {
    "ALTER TABLE segment_blocks ADD COLUMN checksum INTEGER",
    "PRAGMA user_version = 2",
};

template <std::size_t N> bool runAll(sqlite3* db, const char* const (&statements)[N]) {
    for (const char* sql : statements)
        if (!execSql(db, sql))
            return false;
    return true;
}

bool migrateTo1(sqlite3* db) { return runAll(db, kVersion1); }
bool migrateTo2(sqlite3* db) { return runAll(db, kVersion2); }

using Step = bool (*)(sqlite3*);
constexpr std::array<Step, StoreSchema::kCurrentVersion> kSteps{migrateTo1, migrateTo2};
} // namespace

namespace StoreSchema {
bool migrate(sqlite3* db, int fromVersion, QString* error) {
    for (int version = fromVersion; version < kCurrentVersion; ++version) {
        if (!execSql(db, "BEGIN IMMEDIATE")) {
            *error = sqliteError(db);
            return false;
        }
        if (!kSteps[std::size_t(version)](db)) {
            *error = sqliteError(db);
            execSql(db, "ROLLBACK");
            return false;
        }
        if (!execSql(db, "COMMIT")) {
            *error = sqliteError(db);
            execSql(db, "ROLLBACK");
            return false;
        }
    }
    return true;
}
} // namespace StoreSchema
