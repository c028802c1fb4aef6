// Class-name completion of object boxes: the names that begin with the typed
// text, from the class-name catalogue (the "box" class "ezquery"), made on
// the first query and closed at shutdown. The typed text reaches the
// catalogue only as a bound parameter. Main thread.
#include "jpatcherlib/patcher/box/jnewobj.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/database/sqlpattern.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jnewobj_completion_runtime.h"

namespace {

// Distinct names beginning with ?1 (a LIKE pattern, escaped with '\'), of
// classes that can be made, box classes, and abstractions the user typed
// before; the catalogue's hidden names (flags 8 and up) never.
const char *const k_query =
    "SELECT DISTINCT name FROM objects WHERE name LIKE ?1 ESCAPE '\\' AND flags < 8 AND "
    "((role = 'object' AND validity > 0) OR (flags & 2) != 0 OR "
    "(role = 'patcher' AND typedcount > 0 AND validity > 0)) ORDER BY name ASC";

// The catalogue, made on the first query.
t_object *s_catalogue = nullptr;

} // namespace

t_object *jnewobj_autocompletion_database(void)
{
    if (s_catalogue && object_isalive(s_catalogue))
        return s_catalogue;
    s_catalogue = nullptr;
    // Only a catalogue filed by the program: no search of the disk for one.
    if (!class_getifloaded(gensym("box"), gensym("ezquery")))
        return nullptr;
    s_catalogue = (t_object *)object_new(gensym("box"), gensym("ezquery"));
    return s_catalogue;
}

namespace {

// The names of the result's rows that begin with text, compared with case
// (the catalogue's match ignores it).
std::vector<t_symbol *> names_of(t_object *result, const char *text)
{
    std::vector<t_symbol *> names;
    long size = (long)object_method(result, gensym("getsize"));
    long count = 0;
    t_atom *rows = nullptr;
    if (size <= 0 || object_method(result, gensym("getatoms"), &count, &rows) || !rows)
        return names;
    size_t typed = strlen(text);
    for (long i = 0; i < count; i++) {
        auto *row = (t_object *)atom_getobj(rows + i);
        t_atom name;
        atom_setsym(&name, nullptr);
        if (!row || object_method(row, gensym("getindex"), (void *)0, &name))
            continue;
        t_symbol *s = atom_getsym(&name);
        if (s && strncmp(s->s_name, text, typed) == 0)
            names.push_back(s);
    }
    return names;
}

} // namespace

void jnewobj_autocompletion_query(t_jnewobj *, const char *text, long *count, t_symbol ***names)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    t_object *db = count && names && text ? jnewobj_autocompletion_database() : nullptr;
    if (!db)
        return;
    // Every prefix typed passes through here: as a string object, not a
    // symbol, so that none of them stays interned for the rest of the run.
    t_string *prefix = string_new(sql_like_prefix(text).c_str());
    if (!prefix)
        return;
    t_atom pattern, result;
    atom_setobj(&pattern, prefix);
    atom_setobj(&result, nullptr);
    long failed = (long)(t_ptr_int)object_method(db, gensym("sqlstring"), k_query, &result, (void *)1, &pattern);
    object_free(prefix);
    if (failed)
        return;
    auto *answer = (t_object *)atom_getobj(&result);
    if (!answer)
        return;
    std::vector<t_symbol *> found = names_of(answer, text);
    object_free(answer);
    if (found.empty())
        return;
    auto *array = (t_symbol **)sysmem_newptr((long)(found.size() * sizeof(t_symbol *)));
    if (!array)
        return;
    std::copy(found.begin(), found.end(), array);
    *names = array;
    *count = (long)found.size();
}

void jnewobj_closedatabase(void)
{
    if (s_catalogue && object_isalive(s_catalogue))
        object_free(s_catalogue);
    s_catalogue = nullptr;
}
