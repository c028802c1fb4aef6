/* The database class "sqlite" (in "nobox") on SQLite, for the documentation
   search: "@db __zun5db__" opens, read-only, the documentation database the
   build made from the shipped documentation ("zundocumentation.db", found
   on the search path). "execstring_safe" runs one query with one text bound
   as its parameter ?1 (the query is the caller's own text; the value is
   never part of it) and hands back a result object of class "sqlresult",
   which answers "numrecords" and "nextrecord" (an array of the row's column
   texts, or null after the last) and is freed by the caller. Built as the
   external bundle sqlite.zno against the API stub library and SQLite. */
#include <sqlite3.h>
#include <stddef.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "core/files/files.h"

/* The documentation database's registered name and its file. */
#define SQLITE_DOCUMENTATION "__zun5db__"
#define SQLITE_DOCUMENTATION_FILE "zundocumentation.db"

typedef struct {
    t_object d_ob;
    sqlite3 *d_db;         /* the connection, or null */
    t_symbol *d_name;      /* "db": the database's registered name */
} t_sqlitedb;

typedef struct {
    t_object r_ob;
    long r_count;          /* rows */
    long r_columns;        /* texts in each row */
    long r_next;           /* the row "nextrecord" gives next */
    char ***r_rows;        /* r_count rows of r_columns texts (never null texts) */
} t_sqlresult;

static t_class *s_db_class;
static t_class *s_result_class;

/* ---- Results. */

static void *sqlresult_numrecords(t_sqlresult *x)
{
    return (void *)(t_ptr_int)x->r_count;
}

static void *sqlresult_nextrecord(t_sqlresult *x)
{
    if (x->r_next >= x->r_count)
        return NULL;
    return x->r_rows[x->r_next++];
}

static void sqlresult_free(t_sqlresult *x)
{
    long i, k;
    for (i = 0; i < x->r_count; i++) {
        for (k = 0; k < x->r_columns; k++)
            sysmem_freeptr(x->r_rows[i][k]);
        sysmem_freeptr(x->r_rows[i]);
    }
    sysmem_freeptr(x->r_rows);
}

static char *copy_text(const unsigned char *text)
{
    const char *t = text ? (const char *)text : "";
    size_t n = strlen(t) + 1;
    char *out = (char *)sysmem_newptr((long)n);
    if (out)
        memcpy(out, t, n);
    return out;
}

/* Appends the statement's current row; 0, or -1 without memory. */
static long sqlresult_append(t_sqlresult *x, sqlite3_stmt *st)
{
    char **row;
    long k;
    long size = (long)sizeof(char **) * (x->r_count + 1);
    char ***rows = (char ***)(x->r_rows ? sysmem_resizeptr(x->r_rows, size) : sysmem_newptr(size));
    if (!rows)
        return -1;
    x->r_rows = rows;
    row = (char **)sysmem_newptrclear((long)sizeof(char *) * (x->r_columns ? x->r_columns : 1));
    if (!row)
        return -1;
    for (k = 0; k < x->r_columns; k++) {
        row[k] = copy_text(sqlite3_column_text(st, (int)k));
        if (!row[k]) {
            while (k-- > 0)
                sysmem_freeptr(row[k]);
            sysmem_freeptr(row);
            return -1;
        }
    }
    x->r_rows[x->r_count++] = row;
    return 0;
}

/* ---- The database. */

static void sqlitedb_open(t_sqlitedb *x)
{
    char file[MAX_PATH_CHARS] = SQLITE_DOCUMENTATION_FILE;
    char volume[MAX_PATH_CHARS], system[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    if (x->d_name != gensym(SQLITE_DOCUMENTATION)) {
        object_error((t_object *)x, "no database is registered as %s", x->d_name->s_name);
        return;
    }
    if (locatefile_extended(file, &path, &type, NULL, 0) != 0 || path_topathname(path, file, volume) != 0 ||
        path_nameconform(volume, system, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0) {
        object_error((t_object *)x, "the documentation database %s is not on the search path",
                     SQLITE_DOCUMENTATION_FILE);
        return;
    }
    if (sqlite3_open_v2(system, &x->d_db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        object_error((t_object *)x, "cannot open %s: %s", system, x->d_db ? sqlite3_errmsg(x->d_db) : "no memory");
        sqlite3_close(x->d_db);
        x->d_db = NULL;
    }
}

/* 0 and a new result in *result, or -1 (with a console line). */
static long sqlitedb_execstring_safe(t_sqlitedb *x, const char *query, const char *value, t_object **result)
{
    sqlite3_stmt *st = NULL;
    t_sqlresult *r;
    int rc;
    if (result)
        *result = NULL;
    if (!x->d_db || !query || !result)
        return -1;
    if (sqlite3_prepare_v2(x->d_db, query, -1, &st, NULL) != SQLITE_OK) {
        object_error((t_object *)x, "%s", sqlite3_errmsg(x->d_db));
        return -1;
    }
    if (value && sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, value, -1, SQLITE_TRANSIENT);
    r = (t_sqlresult *)object_alloc(s_result_class);
    if (!r) {
        sqlite3_finalize(st);
        return -1;
    }
    r->r_count = r->r_next = 0;
    r->r_rows = NULL;
    r->r_columns = sqlite3_column_count(st);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (sqlresult_append(r, st) != 0) {
            rc = SQLITE_NOMEM;
            break;
        }
    if (rc != SQLITE_DONE) {
        object_error((t_object *)x, "%s", rc == SQLITE_NOMEM ? "out of memory" : sqlite3_errmsg(x->d_db));
        sqlite3_finalize(st);
        object_free(r);
        return -1;
    }
    sqlite3_finalize(st);
    *result = (t_object *)r;
    return 0;
}

static void *sqlitedb_new(t_symbol *s, long argc, t_atom *argv)
{
    t_sqlitedb *x = (t_sqlitedb *)object_alloc(s_db_class);
    (void)s;
    if (!x)
        return NULL;
    x->d_db = NULL;
    x->d_name = gensym("");
    attr_args_process(x, (short)argc, argv);
    sqlitedb_open(x);
    if (!x->d_db) {
        object_free(x);
        return NULL;
    }
    return x;
}

static void sqlitedb_free(t_sqlitedb *x)
{
    if (x->d_db)
        sqlite3_close(x->d_db);
    x->d_db = NULL;
}

int main(void)
{
    t_class *c = class_new("sqlite", (method)sqlitedb_new, (method)sqlitedb_free, sizeof(t_sqlitedb), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addattr(c, (t_object *)attr_offset_new("db", gensym("symbol"), 0, NULL, NULL,
                                                 (long)offsetof(t_sqlitedb, d_name)));
    class_addmethod(c, (method)sqlitedb_execstring_safe, "execstring_safe", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_db_class = c;
    c = class_new("sqlresult", NULL, (method)sqlresult_free, sizeof(t_sqlresult), NULL, 0);
    class_addmethod(c, (method)sqlresult_numrecords, "numrecords", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sqlresult_nextrecord, "nextrecord", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_result_class = c;
    return 0;
}
