// Connections to SQLite databases and their prepared statements: thin
// owners over the library's handles that keep the failure's text for the
// caller to report in its own words. The library is loaded when the first
// database opens, not with the program: most runs open none, and binding
// its entries is a good part of what the loader does at every start.
#include "core/database/sqldatabase.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <string>
#include <utility>

namespace {

// The library's entries that the connections call.
#define ZUN_SQLITE_ENTRIES(X)                                                                            \
    X(open_v2) X(errmsg) X(close) X(close_v2) X(exec) X(free) X(prepare_v2) X(finalize) X(bind_text)   \
    X(bind_int64) X(bind_double) X(bind_null) X(bind_parameter_count) X(step) X(reset) X(column_count) \
    X(column_type) X(column_int64) X(column_double) X(column_text) X(column_bytes)

// Loads SQLite at run time into a table of function pointers and puts owning connection and
// statement objects on top of it. Constructing an SqlDatabase triggers the load, and later calls
// go through the same table, since a handle exists only once the load has succeeded. prepare()
// gives a statement a pointer to its SqlDatabase, and a failing step() writes its text back
// through that pointer. The reason for a failed open, exec, prepare or step is left in error().
struct Sqlite {
// decltype takes each pointer's type from sqlite3.h without linking the function. A name added to
// the list gains both its field here and its lookup in load().
#define ZUN_SQLITE_ENTRY(name) decltype(&::sqlite3_##name) name = nullptr;
    ZUN_SQLITE_ENTRIES(ZUN_SQLITE_ENTRY)
#undef ZUN_SQLITE_ENTRY
    bool loaded = false;
    std::string error;   // why it could not be loaded
};

Sqlite load()
{
    Sqlite lib;
    void *code = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);   // kept open for the whole run
    if (!code) {
        const char *why = dlerror();
        lib.error = std::string("SQLite could not be loaded: ") + (why ? why : "libsqlite3.so.0");
        return lib;
    }
// The first name that dlsym cannot find ends load() with loaded still false, so a library lacking
// one entry counts as not loaded. For open_v2 the name looked up is "sqlite3_open_v2".
#define ZUN_SQLITE_ENTRY(name)                                                                   \
    lib.name = reinterpret_cast<decltype(&::sqlite3_##name)>(dlsym(code, "sqlite3_" #name)); \
    if (!lib.name) {                                                                             \
        lib.error = "SQLite could not be loaded: no sqlite3_" #name;                            \
        return lib;                                                                              \
    }
    ZUN_SQLITE_ENTRIES(ZUN_SQLITE_ENTRY)
#undef ZUN_SQLITE_ENTRY
    lib.loaded = true;
    return lib;
}

#undef ZUN_SQLITE_ENTRIES

// The library, loaded on first use. Only an open database's code calls an
// entry, so every entry is there when called.
const Sqlite &sqlite()
{
    // Initialized once, even when several threads arrive together. A failed load is kept too:
    // later databases get the same error without a second attempt.
    static const Sqlite lib = load();
    return lib;
}

} // namespace

SqlDatabase::SqlDatabase(const char *filename)
{
    const Sqlite &lib = sqlite();
    if (!lib.loaded) {
        error_ = lib.error;
        return;
    }
    sqlite3 *db = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own lock, which is why a connection and its
    // statements must stay on one thread.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (lib.open_v2(filename ? filename : ":memory:", &db, flags, nullptr) != SQLITE_OK) {
        // A failed open can still give a handle, which holds the message and needs closing. The
        // text is copied before close() because it goes with the handle.
        error_ = db ? lib.errmsg(db) : "out of memory";
        lib.close(db);
        return;
    }
    db_ = db;
}

SqlDatabase::~SqlDatabase()
{
    close();
}

// Nulling the source's db_ leaves its destructor nothing to close, so the connection keeps one
// owner.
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

// The handle is nulled as it is passed on, so the destructor does nothing after an explicit close.
void SqlDatabase::close()
{
    // sqlite3_close_v2 defers the close while statements are still prepared.
    if (db_)
        sqlite().close_v2(std::exchange(db_, nullptr));
}

// The argument is used only when there is no connection. Otherwise the library's message is taken,
// so call this before another library call on the connection replaces it.
void SqlDatabase::fail(const char *what)
{
    error_ = db_ ? sqlite().errmsg(db_) : what;
}

bool SqlDatabase::exec(const char *sql)
{
    if (!db_) {
        error_ = "database is closed";
        return false;
    }
    char *message = nullptr;
    if (sqlite().exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The message is SQLite's memory: it is copied first, then given back through the library's
    // own free, which accepts null.
    error_ = message ? message : sqlite().errmsg(db_);
    sqlite().free(message);
    return false;
}

SqlStatement SqlDatabase::prepare(std::string_view sql)
{
    if (!db_) {
        error_ = "database is closed";
        return {};
    }
    sqlite3_stmt *stmt = nullptr;
    // The length is passed because a string_view need not end in a zero byte. Only the first
    // statement in sql is compiled; the null last argument drops the position of the rest.
    if (sqlite().prepare_v2(db_, sql.data(), (int)sql.size(), &stmt, nullptr) != SQLITE_OK || !stmt) {
        fail("no statement");
        sqlite().finalize(stmt);
        return {};
    }
    return SqlStatement(this, stmt);
}

SqlStatement::~SqlStatement()
{
    if (stmt_)
        sqlite().finalize(stmt_);
}

SqlStatement::SqlStatement(SqlStatement &&other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), failed_(other.failed_)
{
}

SqlStatement &SqlStatement::operator=(SqlStatement &&other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite().finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

bool SqlStatement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT has the library copy the bytes during the call, so the caller's text may go
    // away before step().
    return stmt_ && sqlite().bind_text(stmt_, index, text.data(), (int)text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqlStatement::bind(int index, int64_t value)
{
    return stmt_ && sqlite().bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::bind(int index, double value)
{
    return stmt_ && sqlite().bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqlStatement::bind_null(int index)
{
    return stmt_ && sqlite().bind_null(stmt_, index) == SQLITE_OK;
}

int SqlStatement::parameters() const
{
    return stmt_ ? sqlite().bind_parameter_count(stmt_) : 0;
}

bool SqlStatement::step()
{
    if (!stmt_) {
        failed_ = true;
        return false;
    }
    int rc = sqlite().step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // A row leaves failed_ as it was; reaching the end clears it, and other codes set it.
    failed_ = rc != SQLITE_DONE;
    if (failed_ && db_)
        db_->fail("step failed");
    return false;
}

bool SqlStatement::run()
{
    // Rows are stepped over and dropped. The result comes from the step that ended the loop, so a
    // missing statement gives false.
    while (step()) {
    }
    return !failed_;
}

void SqlStatement::reset()
{
    // The library's reset reports the last step's error again, so its result is not taken as a new
    // failure.
    if (stmt_)
        sqlite().reset(stmt_);
    failed_ = false;
}

int SqlStatement::columns() const
{
    return stmt_ ? sqlite().column_count(stmt_) : 0;
}

SqlType SqlStatement::type(int column) const
{
    switch (stmt_ ? sqlite().column_type(stmt_, column) : SQLITE_NULL) {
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
    return stmt_ ? sqlite().column_int64(stmt_, column) : 0;
}

double SqlStatement::real(int column) const
{
    return stmt_ ? sqlite().column_double(stmt_, column) : 0.0;
}

std::string_view SqlStatement::text(int column) const
{
    if (!stmt_)
        return {};
    // column_text comes first because it may convert the value, and column_bytes then measures the
    // converted text: an integer 42 gives "42" and 2. An SQL NULL gives a null pointer and so an
    // empty view.
    auto *p = reinterpret_cast<const char *>(sqlite().column_text(stmt_, column));
    return p ? std::string_view(p, (size_t)sqlite().column_bytes(stmt_, column)) : std::string_view();
}
