// What the documentation window's tests share: a stand-in for the database
// class "sqlite" that the program takes from a bundle (the same messages, a
// real SQLite database underneath, opened from a file of the test's own),
// a fixture documentation database of the four tables, and reading files.
//
//     DocsDatabase db;
//     db.add("helpfile", "metro", "metro.zunhelp", "metro beats");
//     db.install();   // "sqlite" in "nobox" now opens it
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/sqldatabase.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

// Answers the "sqlite" class's messages from a database file that a test fills. DocsDatabase
// writes the file through short-lived connections, and install() records its path and registers
// the class. An object of that class opens whichever path is recorded when it is made, so
// install() has to come first. A query copies its rows into a separate result object, which the
// caller walks record by record and which owns the text it hands out.
struct StandinResult {
    t_object ob;
    std::vector<std::vector<std::string>> *rows;
    // One entry per row, holding pointers into the strings of rows, so rows must stay unchanged
    // once these are taken.
    std::vector<std::vector<char *>> *pointers;
    long next;
};

// Owns its connection, which lives from the object's creation until it is freed.
struct StandinDb {
    t_object ob;
    SqlDatabase *db;
};

inline std::string &standin_database_file()
{
    static std::string file;
    return file;
}

// The count itself travels in the pointer-sized return value; it is not an address.
inline void *standin_result_numrecords(StandinResult *x)
{
    return (void *)(t_ptr_int)x->rows->size();
}

// Returns the row's array of column texts and moves on, or null after the last row. There is no
// way back to the start.
inline void *standin_result_nextrecord(StandinResult *x)
{
    if ((size_t)x->next >= x->pointers->size())
        return nullptr;
    return (*x->pointers)[(size_t)x->next++].data();
}

// Frees the texts as well, so records taken from this result are invalid afterwards.
inline void standin_result_free(StandinResult *x)
{
    delete x->rows;
    delete x->pointers;
}

inline t_class *standin_result_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunstandinresult", nullptr, (method)standin_result_free, sizeof(StandinResult),
                                  nullptr, 0);
        class_addmethod(made, (method)standin_result_numrecords, "numrecords", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)standin_result_nextrecord, "nextrecord", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Binds value, which must not be null, to the query's first parameter and reads all rows at once.
// If the query cannot be prepared, it returns -1 and leaves *result untouched; if stepping fails,
// it returns -1 with the rows read so far in *result.
inline long standin_execstring_safe(StandinDb *x, const char *query, const char *value, t_object **result)
{
    SqlStatement st = x->db->prepare(query);
    if (!st.ok())
        return -1;
    st.bind(1, std::string_view(value));
    auto *r = (StandinResult *)object_alloc(standin_result_class());
    r->rows = new std::vector<std::vector<std::string>>;
    r->pointers = new std::vector<std::vector<char *>>;
    r->next = 0;
    while (st.step()) {
        std::vector<std::string> row;
        for (int i = 0; i < st.columns(); i++)
            row.emplace_back(st.text(i));
        r->rows->push_back(row);
    }
    // Pointers are taken from the stored rows in a second pass, because the row built in the loop
    // above was copied in and is gone after its turn.
    for (auto &row : *r->rows) {
        r->pointers->emplace_back();
        for (auto &text : row)
            r->pointers->back().push_back(text.data());
    }
    *result = (t_object *)r;
    return st.failed() ? -1 : 0;
}

// Ignores its arguments: the file comes from the recorded path, so a later install() does not
// affect objects already made.
inline void *standin_db_new(t_symbol *, long, t_atom *)
{
    static t_class *c = class_findbyname(gensym("nobox"), gensym("sqlite"));
    auto *x = (StandinDb *)object_alloc(c);
    x->db = new SqlDatabase(standin_database_file().c_str());
    return x;
}

inline void standin_db_free(StandinDb *x)
{
    delete x->db;
}

// The four tables with rows of a role each; install() has "sqlite" open it.
class DocsDatabase {
public:
    explicit DocsDatabase(const std::string &file) : file_(file)
    {
        // Removes what an earlier run left, since CREATE TABLE fails on a table that exists.
        std::remove(file.c_str());
        SqlDatabase db(file.c_str());
        db.exec("CREATE TABLE files (file_id INTEGER PRIMARY KEY, filename TEXT);"
                "CREATE TABLE objects (object_id INTEGER PRIMARY KEY, name TEXT, file_id_ext INTEGER);"
                "CREATE TABLE roles (role_id INTEGER PRIMARY KEY, rolename TEXT);"
                "CREATE TABLE docs (doc_id INTEGER PRIMARY KEY, object_id_ext INTEGER, role_id_ext INTEGER,"
                " doc_content TEXT, VALIDITY INTEGER);"
                "INSERT INTO roles (rolename) VALUES ('vignette'), ('tutorial'), ('reffile'), ('helpfile');");
    }
    // The three inserts must run in this order on one connection, because last_insert_rowid()
    // links each row to the one before. On a new database, the first call makes file 1, object 1
    // pointing to it, and a doc pointing to object 1; "helpfile", inserted fourth, gives role 4.
    // An unknown role is stored as NULL.
    void add(const char *role, const char *name, const char *file, const char *content, int validity = 1)
    {
        SqlDatabase db(file_.c_str());
        SqlStatement f = db.prepare("INSERT INTO files (filename) VALUES (?1)");
        f.bind(1, std::string_view(file));
        f.run();
        SqlStatement o = db.prepare("INSERT INTO objects (name, file_id_ext) VALUES (?1, last_insert_rowid())");
        o.bind(1, std::string_view(name));
        o.run();
        SqlStatement d = db.prepare("INSERT INTO docs (object_id_ext, role_id_ext, doc_content, VALIDITY) "
                                    "VALUES (last_insert_rowid(), (SELECT role_id FROM roles WHERE rolename = ?1), "
                                    "?2, ?3)");
        d.bind(1, std::string_view(role));
        d.bind(2, std::string_view(content));
        d.bind(3, (int64_t)validity);
        d.run();
    }
    void install()
    {
        // Set before the early return, so a second database takes over even though the class is
        // registered only once.
        standin_database_file() = file_;
        if (class_findbyname(gensym("nobox"), gensym("sqlite")))
            return;
        t_class *c = class_new("sqlite", (method)standin_db_new, (method)standin_db_free, sizeof(StandinDb), nullptr,
                               ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)standin_execstring_safe, "execstring_safe", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
    }

private:
    std::string file_;
};

// A file that cannot be opened reads as an empty string.
inline std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
