#pragma once
// Reading and writing the rows of nights and clips: the column lists and the value mapping in
// one place, so every field round-trips the same way in fetch, insert and update.
#include "models/SleepRecords.h"
#include "models/SqlStatement.h"

namespace SessionRows {
/// Columns read by kSelect, in order: id, then the fields.
constexpr const char* kSelectAll =
    "SELECT id, uuid, start_date, end_date, snore_score, breath_flow_score, bdi, breathing_rate, "
    "sleep_quality, rest_rating, notes, factor_ids, remedy_ids, recording_mode FROM sessions";
constexpr const char* kSelectByUuid =
    "SELECT id, uuid, start_date, end_date, snore_score, breath_flow_score, bdi, breathing_rate, "
    "sleep_quality, rest_rating, notes, factor_ids, remedy_ids, recording_mode FROM sessions "
    "WHERE uuid = ?1 ORDER BY id";
constexpr const char* kSelectAscending = 
    "SELECT id, uuid, start_date, end_date, snore_score, breath_flow_score, bdi, breathing_rate, "
    "sleep_quality, rest_rating, notes, factor_ids, remedy_ids, recording_mode FROM sessions "
    "ORDER BY start_date ASC, id ASC";
constexpr const char* kSelectDescending =
    "SELECT id, uuid, start_date, end_date, snore_score, breath_flow_score, bdi, breathing_rate, "
    "sleep_quality, rest_rating, notes, factor_ids, remedy_ids, recording_mode FROM sessions "
    "ORDER BY start_date DESC, id DESC";
constexpr const char* kInsert =
    "INSERT INTO sessions (uuid, start_date, end_date, snore_score, breath_flow_score, bdi, "
    "breathing_rate, sleep_quality, rest_rating, notes, factor_ids, remedy_ids, recording_mode) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
constexpr const char* kUpdate =
    "UPDATE sessions SET uuid = ?1, start_date = ?2, end_date = ?3, snore_score = ?4, "
    "breath_flow_score = ?5, bdi = ?6, breathing_rate = ?7, sleep_quality = ?8, rest_rating = ?9, "
    "notes = ?10, factor_ids = ?11, remedy_ids = ?12, recording_mode = ?13 WHERE id = ?14";

/// Binds the fields as parameters 1-13 of kInsert / kUpdate.
void bindFields(SqlStatement& statement, const SleepSessionFields& fields);
/// The fields of the current row of a kSelect* statement.
SleepSessionFields readFields(const SqlStatement& statement);

constexpr const char* kSelectClips =
    "SELECT id, timestamp, duration, file_path, snore_level, is_protected, is_marked_not_snoring "
    "FROM audio_samples WHERE session_id = ?1 ORDER BY id";
constexpr const char* kInsertClip =
    "INSERT INTO audio_samples (session_id, timestamp, duration, file_path, snore_level, "
    "is_protected, is_marked_not_snoring) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kUpdateClip =
    "UPDATE audio_samples SET session_id = ?1, timestamp = ?2, duration = ?3, file_path = ?4, "
    "snore_level = ?5, is_protected = ?6, is_marked_not_snoring = ?7 WHERE id = ?8";
constexpr const char* kDeleteClip = "DELETE FROM audio_samples WHERE id = ?1";

/// Binds session row id and clip fields as parameters 1-7 of kInsertClip / kUpdateClip.
void bindClip(SqlStatement& statement, qint64 sessionRow, const AudioSample& clip);
AudioSamplePtr readClip(const SqlStatement& statement);
} // namespace SessionRows
