// Registration by name: the table of registered-object name spaces, the
// registration records (reg_object) with their counts, and unique names for
// anonymous registrations. An object's name space and name are kept in its
// extension, so no map from objects to names is kept besides.
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/register_internal.h"

#include <string>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/notify_internal.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/symbol_internal.h"
#include "core/kernel/objects/obex_internal.h"

namespace {

// Slot count asked for the "box", "nobox" and "ruvola" tables; other name spaces pass 0 to
// hashtab_new instead.
constexpr long k_reg_namespace_slots = 1999;   // the busy name spaces

// Null until reg_object_init has run. Until then look-ups answer null and
// reg_object_namespace_fromsym makes no table, so object_register returns null too.
t_hashtab *s_namespaces = nullptr;           // name-space tables by name-space symbol
t_class *s_reg_object_class = nullptr;
t_class *s_pmap_class = nullptr;

// Symbols are interned, so the code compares these with a name space by address.
struct Names {
    t_symbol *nobox = gensym("nobox");
    t_symbol *box = gensym("box");
    t_symbol *ruvola = gensym("ruvola");
    t_symbol *free = gensym("free");
    t_symbol *newcopy = gensym("newcopy");
};

// The first call interns the names; later calls only hand back the same struct.
const Names &names()
{
    static const Names n;
    return n;
}

// Only null is replaced. The empty symbol passes through, and reg_object_namespace_fromsym then
// refuses it, so a registration there returns null.
t_symbol *or_nobox(t_symbol *name_space)
{
    return name_space ? name_space : names().nobox;
}

// The count starts at 1 for the registration being made, and x is not retained here: a first
// registration lives on the reference x already has. Later registrations under the name add one
// retain and one count together, so that unregister can undo them as a pair.
t_reg_object *reg_object_new(t_symbol *name, t_object *x)
{
    auto *r = (t_reg_object *)object_alloc(s_reg_object_class);
    if (!r)
        return nullptr;
    r->r_name = name;
    r->r_object = x;
    r->r_count = 1;
    r->r_clients = nullptr;
    return r;
}

void reg_object_free(t_reg_object *r)
{
    reg_object_clients_free(r);
}

// A null table is accepted and answers null, which lets callers pass on the result of a name-space
// look-up without testing it first.
t_object *table_lookup(t_hashtab *table, t_symbol *key)
{
    t_object *val = nullptr;
    if (!table || hashtab_lookup(table, key, &val) != ERR_NONE)
        return nullptr;
    return val;
}

// Records are stored in the table as plain object pointers. The cast back holds because the object
// header is the first member of reg_object.
t_reg_object *regob_lookup(t_hashtab *table, t_symbol *name)
{
    return (t_reg_object *)table_lookup(table, name);
}

// A name not taken yet: a new record with one registration.
void *register_fresh(t_hashtab *table, t_symbol *name_space, t_symbol *name, t_object *x)
{
    // x is null here when copy_for_registration got no copy, and the registration then fails with
    // null.
    if (!x)
        return nullptr;
    t_reg_object *r = reg_object_new(name, x);
    // Without a record the object still comes back, but unregistered: neither its flag nor its
    // name is set, so a later unregister finds no record to end.
    if (!r)
        return x;
    // The table entry, the flag and the name in the extension belong together: unregister reads
    // the flag and the name to find its way back to this record.
    hashtab_store(table, name, (t_object *)r);
    object_obex_registered_set(x, 1);
    object_obex_regname_set(x, name_space, name);
    return x;
}

// A name already taken. The caller keeps its own object whatever happens:
// it may still hold it, so it is never freed here.
void *join_registration(t_reg_object *r, t_symbol *name_space, t_object *x)
{
    // Objects of one class may share a name, and the second caller is given the first object.
    // Classes are compared by name symbol, and the test is skipped when x itself is the holder.
    t_object *held = r->r_object;
    if (held != x && object_classname(held) != object_classname(x)) {
        object_error(x, "object_register: %s is already registered in %s by an object of class %s",
                     r->r_name->s_name, name_space->s_name, object_classname(held)->s_name);
        return nullptr;
    }
    // One retain for one count: each later unregister releases one reference and takes one off the
    // count.
    object_retain(held);
    r->r_count++;
    return held;
}

// An object still held elsewhere cannot move to a new name: a copy of it
// takes the name instead.
t_object *copy_for_registration(t_object *x)
{
    // A null answer to "newcopy" is passed on. A copy needs its extension before register_fresh
    // writes the registered flag and the name into it.
    auto *y = (t_object *)object_method(x, names().newcopy);
    if (y)
        object_obex_enforce(y);
    return y;
}

// The order matters. "free" goes out while the object still has its name and its clients; only
// then are the flags, the name and the client list cleared. The record is not touched after its
// table entry is deleted, which is why the name comes in as an argument of its own. A unique name
// returns to the pool last, when no entry holds it any more.
void end_registration(t_hashtab *table, t_reg_object *r, t_object *x, t_symbol *name)
{
    object_notify(x, names().free, nullptr);
    object_obex_registered_set(x, 0);
    object_obex_has_clients_set(x, 0);
    object_obex_regname_set(x, nullptr, nullptr);
    // The clients have just heard "free" from the object itself.
    reg_object_clients_drop(r);
    hashtab_delete(table, name);
    if (symbol_is_unique(name)) {
        if (g_zun_debug)
            post("object_unregister: slating unique sym %s for reuse", name->s_name);
        symbol_unique_release(name);
    }
}

// The name space is tested by address against the three busy symbols; for any other, the size is
// left to hashtab_new.
t_hashtab *make_namespace_table(t_symbol *name_space)
{
    const Names &n = names();
    bool busy = name_space == n.box || name_space == n.nobox || name_space == n.ruvola;
    return hashtab_new(busy ? k_reg_namespace_slots : 0);
}

} // namespace

long reg_object_init(void)
{
    // A second call finds the table and returns at once, so the classes are not registered twice.
    if (s_namespaces)
        return 0;
    s_namespaces = hashtab_new(0);
    if (!s_namespaces)
        return -1;
    t_symbol *nobox = names().nobox;
    s_reg_object_class = class_new("reg_object", as_method(reg_object_new), as_method(reg_object_free),
                                   sizeof(t_reg_object), nullptr, ATOMTYPE_CANT, 0);
    // A class that cannot be made is passed over without changing the result; only a missing
    // name-space table gives -1.
    if (s_reg_object_class)
        class_register(nobox, s_reg_object_class);
    s_pmap_class = class_new("reg_object_pmap", nullptr, nullptr, sizeof(t_reg_object_pmap), nullptr, 0);
    if (s_pmap_class)
        class_register(nobox, s_pmap_class);
    obex_container_init();
    return 0;
}

// ---- registering ----

void *object_register(t_symbol *name_space, t_symbol *name, void *x)
{
    if (!x)
        return nullptr;
    if (!object_obex_enforce(x))
        cpost("trying to register object, but no obex pointer\n");
    // Tested before a name is made up: null asks for a fresh unique name, while the empty symbol
    // asks for removal.
    if (name == ps_nothing) {
        object_unregister(x);
        return x;
    }
    if (!name)
        name = symbol_unique();
    name_space = or_nobox(name_space);
    if (g_zun_debug)
        post("registering: %s in %lx", name->s_name, (unsigned long)(t_ptr_uint)x);
    t_hashtab *table = reg_object_namespace_fromsym(name_space);
    if (!table || !name)
        return nullptr;

    // Held to the end of the function, so the name found free below is still free when the record
    // is stored. The calls to object_unregister inside take the region again, which works because
    // it is recursive.
    TimerRegion region;
    bool held_elsewhere = false;
    if (object_obex_registered_get(x)) {
        t_symbol *old_space = nullptr, *old_name = nullptr;
        object_obex_regname_get(x, &old_space, &old_name);
        if (old_space != name_space) {
            zun::error("object_register: object already registered in %s, cannot reregister in %s",
                       name_space->s_name, old_space ? old_space->s_name : "");
            return nullptr;
        }
        // Registering x again under its own name only adds a retain and a count. Two such calls
        // leave r_count at 2, and two unregistrations are needed to end it.
        t_reg_object *mine = old_name == name ? regob_lookup(table, name) : nullptr;
        if (mine && mine->r_object == x) {
            object_retain(x);
            mine->r_count++;
            return x;
        }
        // Moving to a new name drops one registration of the old one. If that was not the last,
        // say r_count went from 2 to 1, x must keep its old name for the other holders, and
        // held_elsewhere makes a copy take the new one.
        if (old_name != name)
            held_elsewhere = object_unregister(x) != ERR_NONE;
    }
    // A taken name is joined before any copy is made, so held_elsewhere matters only when the name
    // is free.
    if (t_reg_object *r = regob_lookup(table, name))
        return join_registration(r, name_space, (t_object *)x);
    t_object *who = held_elsewhere ? copy_for_registration((t_object *)x) : (t_object *)x;
    return register_fresh(table, name_space, name, who);
}

t_symbol *object_register_unique(t_symbol *name_space, t_symbol *name, void *x)
{
    if (!name || !x)
        return nullptr;
    name_space = or_nobox(name_space);
    TimerRegion region;   // the free name must still be free when it is taken
    if (!object_findregistered(name_space, name)) {
        object_register(name_space, name, x);
        return name;
    }
    std::string base(name->s_name);
    // Cuts an earlier suffix so that they don't pile up: "osc[3]" becomes "osc" and the tries run
    // "osc[1]", "osc[2]" and on. Without a '[' the whole name stays.
    base = base.substr(0, base.find('['));
    for (unsigned long i = 1;; i++) {
        t_symbol *candidate = gensym((base + "[" + std::to_string(i) + "]").c_str());
        if (!object_findregistered(name_space, candidate)) {
            object_register(name_space, candidate, x);
            return candidate;
        }
    }
}

// Drops one registration. A plain unregistration releases one reference of
// its own; freeing has released the free's reference already and passes
// whether the object may go, so that one free never costs two references.
static t_err unregister(void *x, bool release, long may_go)
{
    // Results: ERR_GENERIC for null or while the registration goes on, ERR_NONE when it ended or
    // there was none to end.
    if (!x)
        return ERR_GENERIC;
    // Neither registered nor hearing itself: there is nothing to end or tell.
    if (!(object_obex_flags_get(x) & (OBEX_FLAG_REGISTERED | OBEX_FLAG_AUTOSTIMULATE)))
        return ERR_NONE;
    t_err result = ERR_NONE;
    bool ended = false;
    {
        TimerRegion region;
        t_symbol *name_space = nullptr, *name = nullptr;
        object_obex_regname_get(x, &name_space, &name);
        // Looked up without creating, so unregistering never makes a name-space table.
        t_hashtab *table = object_obex_registered_get(x) ? reg_object_namespace_lookup(name_space) : nullptr;
        t_reg_object *r = table && name ? regob_lookup(table, name) : nullptr;
        if (r && r->r_object == x) {
            // The reference is released only once the record is known to be x's, and the answer
            // replaces the may_go passed in.
            if (release)
                may_go = object_release_canfree(x);
            r->r_count--;
            if (g_zun_debug)
                post("unregistering: %s in %lx. ref count now %d", name->s_name, (unsigned long)(t_ptr_uint)x,
                     (int)r->r_count);
            // Both conditions are needed: no registrations left and no reference that keeps the
            // object. With r_count going from 2 to 1 the record stays and the caller gets
            // ERR_GENERIC.
            if (may_go && r->r_count <= 0) {
                end_registration(table, r, (t_object *)x, name);
                ended = true;
            } else {
                result = ERR_GENERIC;
            }
        }
    }
    // An object that hears itself is told "free" even without a registration. When one has just
    // ended, end_registration already sent it, and ended prevents a second notice.
    if (!ended && result == ERR_NONE && may_go && (object_obex_flags_get(x) & OBEX_FLAG_AUTOSTIMULATE))
        object_notify((t_object *)x, names().free, nullptr);
    return result;
}

t_err object_unregister(void *x)
{
    // This first answer counts only when no record is found for x, for the "free" notice at the
    // end of unregister.
    return unregister(x, true, x ? object_canfree(x) : 0);
}

t_err object_unregister_freeing(void *x, long may_go)
{
    return unregister(x, false, may_go);
}

// ---- finding ----

t_reg_object *object_findregistered_regob(t_symbol *name_space, t_symbol *name)
{
    if (!name || name == ps_nothing)
        return nullptr;
    // Goes through the creating look-up, so asking for a name in an unused name space makes its
    // table.
    return regob_lookup(reg_object_namespace_fromsym(or_nobox(name_space)), name);
}

void *object_findregistered(t_symbol *name_space, t_symbol *name)
{
    t_reg_object *r = object_findregistered_regob(name_space, name);
    return r ? r->r_object : nullptr;
}

t_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *x)
{
    if (!name || !x)
        return ERR_GENERIC;
    *name = nullptr;
    // Read from the object's extension, without a table. On failure *name is already null, while
    // *name_space is left as it was.
    t_symbol *space = nullptr, *found = nullptr;
    object_obex_regname_get(x, &space, &found);
    if (!found || (name_space && !space))
        return ERR_GENERIC;
    *name = found;
    if (name_space)
        *name_space = space;
    return ERR_NONE;
}

t_reg_object *reg_object_findbyptr(void *x)
{
    t_symbol *name_space = nullptr, *name = nullptr;
    if (!x || object_obex_regname_get(x, &name_space, &name) != ERR_NONE || !name)
        return nullptr;
    // The record must point back at x; a record under the same name that holds another object does
    // not count.
    t_reg_object *r = regob_lookup(reg_object_namespace_lookup(name_space), name);
    return r && r->r_object == x ? r : nullptr;
}

// ---- name spaces ----

t_hashtab *reg_object_namespace_lookup(t_symbol *name_space)
{
    return (t_hashtab *)table_lookup(s_namespaces, name_space);
}

t_hashtab *reg_object_namespace_fromsym(t_symbol *name_space)
{
    if (!name_space || name_space == ps_nothing || !s_namespaces)
        return nullptr;
    if (t_hashtab *table = reg_object_namespace_lookup(name_space))
        return table;
    // The first look-up runs without the region, so an existing table costs no lock. It is
    // repeated inside because another thread may have stored one in between; a second table would
    // hide the names in the first.
    TimerRegion region;   // two threads asking first must share one table
    t_hashtab *table = reg_object_namespace_lookup(name_space);
    if (table)
        return table;
    table = make_namespace_table(name_space);
    if (table)
        hashtab_store(s_namespaces, name_space, (t_object *)table);
    return table;
}

t_err reg_object_namespace_chuck(t_symbol *name_space)
{
    t_hashtab *table = reg_object_namespace_lookup(name_space);
    if (!table)
        return ERR_GENERIC;
    if (g_zun_debug) {
        post("removing namespace %lx", (unsigned long)(t_ptr_uint)table);
        hashtab_print(table);
        post("---------------global namespace hashtab info-------------");
        hashtab_print(s_namespaces);
    }
    // The key goes first, so that no look-up can reach the table once it is being freed. The
    // records in it are left alone.
    hashtab_chuckkey(s_namespaces, name_space);
    hashtab_chuck(table);
    return ERR_NONE;
}

t_err reg_object_namespace_delete(t_symbol *name_space)
{
    if (!reg_object_namespace_lookup(name_space))
        return ERR_GENERIC;
    // Deleting the key also frees the table stored under it, unlike the chuck form, which parts
    // the two steps.
    return hashtab_delete(s_namespaces, name_space);
}

long reg_object_symcompare(t_reg_object *r, t_symbol *name)
{
    return r && r->r_name == name ? 1 : 0;
}

long reg_object_obcompare(t_reg_object *r, t_object *x)
{
    return r && r->r_object == x ? 1 : 0;
}
