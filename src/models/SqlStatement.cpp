/*
 * Wraps one prepared SQLite statement from preparation to finalizing. A caller binds values, then
 * either loops on next() and reads the columns of the current row, or lets exec() step to the end.
 * Both a failed prepare and a failed step set failed_, so a loop that ended early is told from one
 * that ran out of rows by checking failed() afterwards.
 */
#include "models/SqlStatement.h"
#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        failed_ = true;
        stmt_ = nullptr;
    }
}

// Finalizing a null statement is a no-op, so a failed prepare needs no special case here.
SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

void SqlStatement::bind(int index, qint64 value) { sqlite3_bind_int64(stmt_, index, value); }

void SqlStatement::bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void SqlStatement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // A null pointer would bind SQL NULL and break NOT NULL columns, hence the "" fallback.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_bind_text(stmt_, index, utf8.isNull() ? "" : utf8.constData(), int(utf8.size()),
                      SQLITE_TRANSIENT);
}

void SqlStatement::bind(int index, const QByteArray& blob) {
    sqlite3_bind_blob(stmt_, index, blob.isNull() ? "" : blob.constData(), int(blob.size()),
                      SQLITE_TRANSIENT);
}

void SqlStatement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

bool SqlStatement::next() {
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // SQLITE_DONE is the normal end; other codes also end the iteration but are remembered as a
    // failure.
    if (rc != SQLITE_DONE)
        failed_ = true;
    return false;
}

bool SqlStatement::exec() {
    while (next()) {
    }
    // A statement that was never prepared also ends up false here, since the constructor has
    // already set failed_.
    return !failed_;
}

void SqlStatement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
    // again then reads as NULL.
    sqlite3_clear_bindings(stmt_);
    failed_ = stmt_ == nullptr;
}

bool SqlStatement::isNull(int column) const {
    // Ask this before reading the column with another type: SQLite leaves the reported type
    // undefined after a conversion.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 SqlStatement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqlStatement::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString SqlStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The byte count is asked for after the text pointer, because fetching the text may convert
    // the value and change its length. A NULL column gives an empty string.
    return QString::fromUtf8(data ? data : "", sqlite3_column_bytes(stmt_, column));
}

QByteArray SqlStatement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

// The message belongs to the connection, so read it before another call on the same connection
// replaces it.
QString SqlStatement::error() const { return sqliteError(db_); }

bool execSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString sqliteError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }
