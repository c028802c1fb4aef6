// Connections to SQLite databases and their prepared statements, as owners
// that close what they opened: the program's own databases (the class-name
// catalogue, later the documentation's) are reached through these. C++ only.
//
// Statements are the program's own text; values that come from outside (a
// typed text, a file name) are bound as parameters, never joined into it.
// A connection and its statements belong to the thread that opened it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SqlStatement;

// The type of a column's value in the current row.
enum class SqlType { integer, real, text, blob, null };

// One open database connection; closed when the owner goes.
class SqlDatabase {
public:
    // Opens the database file, or with ":memory:" a private one in memory;
    // ok() tells whether it opened, error() why not.
    explicit SqlDatabase(const char *filename = ":memory:");
    ~SqlDatabase();
    SqlDatabase(SqlDatabase &&other) noexcept;
    SqlDatabase &operator=(SqlDatabase &&other) noexcept;
    SqlDatabase(const SqlDatabase &) = delete;
    SqlDatabase &operator=(const SqlDatabase &) = delete;

    bool ok() const { return db_ != nullptr; }
    // The text of the last failure ("" when none).
    const std::string &error() const { return error_; }
    // Runs statements of the program's own text that give no rows; false on
    // failure, with error() set.
    bool exec(const char *sql);
    // Prepares one statement; check its ok().
    SqlStatement prepare(std::string_view sql);
    // Closes the connection (statements still prepared on it are finalized
    // by the database when they go); ok() is false afterwards.
    void close();
    sqlite3 *handle() const { return db_; }

private:
    friend class SqlStatement;
    void fail(const char *what);
    sqlite3 *db_ = nullptr;
    std::string error_;
};

// One prepared statement; finalized when the owner goes.
class SqlStatement {
public:
    SqlStatement() = default;
    ~SqlStatement();
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&other) noexcept;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Binds parameter index (1-based) to a text (copied), an integer, a real
    // or null; false when the index is out of range.
    bool bind(int index, std::string_view text);
    bool bind(int index, int64_t value);
    bool bind(int index, double value);
    bool bind_null(int index);
    // The number of parameters the statement takes.
    int parameters() const;
    // Runs the statement to its next row: true while there is one; false when
    // it is done or failed (failed() tells which).
    bool step();
    bool failed() const { return failed_; }
    // Runs a statement that gives no rows; false on failure.
    bool run();
    // Makes the statement ready to run again; bindings stay.
    void reset();
    // The current row's columns: their number, types and values. A text is
    // valid until the next step or reset.
    int columns() const;
    SqlType type(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    std::string_view text(int column) const;

private:
    friend class SqlDatabase;
    SqlStatement(SqlDatabase *db, sqlite3_stmt *stmt) : db_(db), stmt_(stmt) {}
    SqlDatabase *db_ = nullptr;
    sqlite3_stmt *stmt_ = nullptr;
    bool failed_ = false;
};
