// Connections to SQLite databases and their prepared statements: thin
// owners over the library's handles that keep the failure's text for the
// caller to report in its own words.
#include "core/database/sqldatabase.h"

#include <sqlite3.h>

#include <utility>

SqlDatabase::SqlDatabase(const char *filename)
{
    sqlite3 *db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(filename ? filename : ":memory:", &db, flags, nullptr) != SQLITE_OK) {
        error_ = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return;
    }
    db_ = db;
}

SqlDatabase::~SqlDatabase()
{
    close();
}

SqlDatabase::SqlDatabase(SqlDatabase &&other) noexcept
    : db_(std::exchange(other.db_, nullptr)), error_(std::move(other.error_))
{
}

SqlDatabase &SqlDatabase::operator=(SqlDatabase &&other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

void SqlDatabase::close()
{
    // sqlite3_close_v2 defers the close while statements are still prepared.
    if (db_)
        sqlite3_close_v2(std::exchange(db_, nullptr));
}

void SqlDatabase::fail(const char *what)
{
    error_ = db_ ? sqlite3_errmsg(db_) : what;
}

bool SqlDatabase::exec(const char *sql)
{
    if (!db_) {
        error_ = "database is closed";
        return false;
    }
    char *message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

SqlStatement SqlDatabase::prepare(std::string_view sql)
{
    if (!db_) {
        error_ = "database is closed";
        return {};
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), (int)sql.size(), &stmt, nullptr) != SQLITE_OK || !stmt) {
        fail("no statement");
        sqlite3_finalize(stmt);
        return {};
    }
    return SqlStatement(this, stmt);
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(stmt_);
}

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_)
{
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

bool SqlStatement::bind(int index, std::string_view text)
{
    return stmt_ && sqlite3_bind_text(stmt_, index, text.data(), (int)text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqlStatement::bind(int index, int64_t value)
{
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::bind(int index, double value)
{
    return stmt_ && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::bind_null(int index)
{
    return stmt_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
}

int SqlStatement::parameters() const
{
    return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0;
}

bool SqlStatement::step()
{
    if (!stmt_) {
        failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    failed_ = rc != SQLITE_DONE;
    if (failed_ && db_)
        db_->fail("step failed");
    return false;
}

bool SqlStatement::run()
{
    while (step()) {
    }
    return !failed_;
}

void SqlStatement::reset()
{
    if (stmt_)
        sqlite3_reset(stmt_);
    failed_ = false;
}

int SqlStatement::columns() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

SqlType SqlStatement::type(int column) const
{
    switch (stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        return SqlType::integer;
    case SQLITE_FLOAT:
        return SqlType::real;
    case SQLITE_TEXT:
        return SqlType::text;
    case SQLITE_BLOB:
        return SqlType::blob;
    default:
        return SqlType::null;
    }
}

int64_t SqlStatement::integer(int column) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

double SqlStatement::real(int column) const
{
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0;
}

std::string_view SqlStatement::text(int column) const
{
    if (!stmt_)
        return {};
    auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return p ? std::string_view(p, (size_t)sqlite3_column_bytes(stmt_, column)) : std::string_view();
}
