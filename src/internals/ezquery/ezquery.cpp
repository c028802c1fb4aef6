// The class-name catalogue "ezquery": an in-memory SQLite database whose
// table the object box's completion asks. Statements come from the
// program's own code ("sqlstring" is not callable by message); every value
// from outside is bound as a parameter (a symbol, or a string object for a
// text that should not be interned). The rows are filled when the
// catalogue is made (ezquery_fill.cpp).
#include "internals/ezquery/ezquery_internal.h"

#include <memory>
#include <vector>

#include "core/database/sqldatabase.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/ezquery/ezquery_fill_internal.h"
#include "internals/ezquery/sqlresult_internal.h"

namespace {

struct t_ezquery {
    t_object e_ob;
    SqlDatabase *e_db;   // owned (made in place in e_store)
    alignas(SqlDatabase) unsigned char e_store[sizeof(SqlDatabase)];
};

t_class *s_ezquery_class = nullptr;

const char *const k_schema =
    "CREATE TABLE objects (name TEXT NOT NULL, role TEXT NOT NULL, flags INTEGER NOT NULL, "
    "validity INTEGER NOT NULL, typedcount INTEGER NOT NULL DEFAULT 0);"
    // Case-free, so that a prefix match with LIKE can use it.
    "CREATE INDEX objects_name ON objects (name COLLATE NOCASE);";

void *ezquery_construct(void)
{
    return ezquery_new();
}

void ezquery_free(t_ezquery *x)
{
    if (x->e_db)
        std::destroy_at(x->e_db);   // closes the database
    x->e_db = nullptr;
}

bool bind_atom(SqlStatement &st, int index, const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOMTYPE_LONG:
        return st.bind(index, (int64_t)atom_getlong(a));
    case ATOMTYPE_FLOAT:
        return st.bind(index, (double)atom_getfloat(a));
    case ATOMTYPE_SYMBOL:
        return st.bind(index, atom_getsym(a)->s_name);
    case ATOMTYPE_OBJECT:
        // A string object: text that should not become a symbol, such as
        // what the user is typing.
        if (auto *o = (t_object *)atom_getobj(a); o && object_classname(o) == gensym("string"))
            return st.bind(index, string_getptr((t_string *)o));
        return st.bind_null(index);
    default:
        return st.bind_null(index);
    }
}

// The current row's columns as atoms.
t_atomarray *row_atoms(const SqlStatement &st)
{
    int n = st.columns();
    std::vector<t_atom> atoms((size_t)n);
    for (int i = 0; i < n; i++) {
        switch (st.type(i)) {
        case SqlType::integer:
            atom_setlong(&atoms[(size_t)i], (t_atom_long)st.integer(i));
            break;
        case SqlType::real:
            atom_setfloat(&atoms[(size_t)i], st.real(i));
            break;
        default:
            atom_setsym(&atoms[(size_t)i], gensym(std::string(st.text(i)).c_str()));
        }
    }
    return atomarray_new(n, atoms.data());
}

void free_rows(std::vector<t_atomarray *> &rows)
{
    for (t_atomarray *row : rows)
        object_free(row);
    rows.clear();
}

} // namespace

void ezquery_initclass(void)
{
    if (s_ezquery_class)
        return;
    sqlresult_initclass();
    t_class *c = class_new("ezquery", (method)ezquery_construct, (method)ezquery_free, sizeof(t_ezquery), nullptr, 0);
    class_addmethod(c, (method)ezquery_sqlstring, "sqlstring", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_ezquery_class = c;
}

t_object *ezquery_new(void)
{
    if (!s_ezquery_class)
        return nullptr;
    auto *x = (t_ezquery *)object_alloc(s_ezquery_class);
    if (!x)
        return nullptr;
    x->e_db = std::construct_at(reinterpret_cast<SqlDatabase *>(x->e_store));
    if (!x->e_db->ok() || !x->e_db->exec(k_schema)) {
        object_error(&x->e_ob, "can't make the class-name catalogue: %s", x->e_db->error().c_str());
        object_free(x);
        return nullptr;
    }
    if (!ezquery_fill(*x->e_db)) {
        object_error(&x->e_ob, "can't fill the class-name catalogue: %s", x->e_db->error().c_str());
        object_free(x);
        return nullptr;
    }
    return &x->e_ob;
}

long ezquery_sqlstring(t_object *o, const char *sql, t_atom *result, long argc, t_atom *argv)
{
    auto *x = (t_ezquery *)o;
    if (!x || !x->e_db || !sql)
        return -1;
    SqlStatement st = x->e_db->prepare(sql);
    if (!st.ok()) {
        object_error(o, "query refused: %s", x->e_db->error().c_str());
        return -1;
    }
    for (long i = 0; i < argc; i++)
        if (!bind_atom(st, (int)i + 1, argv + i)) {
            object_error(o, "query refused: parameter %ld is not in the statement", i + 1);
            return -1;
        }
    std::vector<t_atomarray *> rows;
    while (st.step())
        if (t_atomarray *row = row_atoms(st))
            rows.push_back(row);
    if (st.failed()) {
        free_rows(rows);
        object_error(o, "query failed: %s", x->e_db->error().c_str());
        return -1;
    }
    if (st.columns() == 0 || !result)
        return 0;   // a statement without rows leaves the result alone
    t_object *r = sqlresult_new(rows);
    if (!r) {
        free_rows(rows);
        object_error(o, "query failed: out of memory");
        return -1;
    }
    atom_setobj(result, r);
    return 0;
}
