#pragma once
// A thin RAII wrapper over one prepared sqlite3 statement. Values only ever reach SQL through the
// bind() overloads; the SQL text itself is always a constant of the caller.
#include <QByteArray>
#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }

    // Parameters are 1-based, as in SQLite.
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, qint64(value)); }
    void bind(int index, bool value) { bind(index, qint64(value ? 1 : 0)); }
    void bind(int index, double value);
    /// Binds the text; an empty (even null) QString binds as empty text, never as NULL.
    void bind(int index, const QString& value);
    void bind(int index, const QByteArray& blob);
    void bindNull(int index);
    template <typename T> void bind(int index, const std::optional<T>& value) {
        if (value)
            bind(index, *value);
        else
            bindNull(index);
    }

    /// Steps once: true while a row is available. Errors end iteration and are kept in error().
    bool next();
    /// Runs the statement to completion; false on error.
    bool exec();
    void reset();

    // Columns are 0-based.
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;

    bool failed() const { return failed_; }
    QString error() const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

/// Runs constant SQL without parameters (pragmas, DDL, transaction control); false on error.
bool execSql(sqlite3* db, const char* sql);
QString sqliteError(sqlite3* db);
