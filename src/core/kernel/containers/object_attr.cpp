// Attributes of objects: an object's own attributes shadow its class's;
// dispatch asks here which accessor a message such as "color" or "getcolor"
// reaches, and the value calls read and write through the attribute objects.
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_internal.h"
#include "core/kernel/containers/object_attr_runtime.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/containers/class_attr_runtime.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/class_internal.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/mess_internal.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/obex_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Starting size for an object's own tables made by object_addattr and object_addmethod_object;
// object_addmethod asks for HASHTAB_DEFAULT_SLOTS instead. Whichever call makes the methods table
// first decides its size.
constexpr long k_instance_slots = 13;

// The names this file sends or keys by, interned once.
struct Names {
    t_symbol *attributes = gensym("attributes");
    t_symbol *methods = gensym("methods");
    t_symbol *canget = gensym("canget");
    t_symbol *canset = gensym("canset");
    t_symbol *usercanget = gensym("usercanget");
    t_symbol *usercanset = gensym("usercanset");
    t_symbol *getmethod = gensym("getmethod");
    t_symbol *get = gensym("get");
    t_symbol *set = gensym("set");
    t_symbol *attr_modified = gensym("attr_modified");
};

const Names &names()
{
    // Built on the first call rather than at static initialisation, so gensym does not run before
    // main on account of this table; the language makes that first construction happen once even
    // when threads race.
    static const Names n;
    return n;
}

t_hashtab *obex_table(t_object *x, t_symbol *key)
{
    t_object *table = nullptr;
    // A nonzero result of object_obex_lookup means nothing is stored under the key, so a missing
    // table and a null object both come back as null.
    if (!x || object_obex_lookup(x, key, &table))
        return nullptr;
    return (t_hashtab *)table;
}

t_hashtab *obex_table(t_object *x, const char *key)
{
    return obex_table(x, gensym(key));
}

// The object's table under key, made with the given size on first use.
t_hashtab *obex_table_enforce(t_object *x, t_symbol *key, long slots)
{
    // An existing table is returned whatever its size: slots counts only when the table is made
    // here.
    if (t_hashtab *table = obex_table(x, key))
        return table;
    t_hashtab *table = hashtab_new(slots);
    if (!table)
        return nullptr;
    // Until the store succeeds nothing else refers to the new table, so a failed store has to free
    // it here.
    if (object_obex_store(x, key, (t_object *)table)) {
        object_free(table);
        return nullptr;
    }
    return table;
}

// Own tables of class attributes are read-only, as their class's are.
inline t_object *own_attr(t_object *x, t_symbol *name)
{
    t_hashtab *table = object_obex_attributes(x);
    t_object *attr = nullptr;
    if (!table)
        return nullptr;
    // A true result settles the search, with attr as the memo left it. Only a false one goes on to
    // the full look-up, where a nonzero result means the name is absent.
    if (hashtab_memo_lookup(table, name, &attr))
        return attr;
    if (hashtab_lookup(table, name, &attr))
        return nullptr;
    return attr;
}

// A class method looked up once and remembered in the class record; the
// cache is written without a lock: a race only looks it up twice.
method cached_class_method(t_class *c, method *slot, const char *name)
{
    // The slot has three states: null is not yet asked, -1 is asked and the class has none,
    // anything else is the function. The -1 keeps a class without the method from being searched
    // on every access, and it must be turned back into null before returning, since callers call
    // whatever is not null. Once -1 is stored, this function does not search again.
    if (!*slot) {
        method fn = class_method(c, gensym(name));
        *slot = fn == fn_cast<method>(method_false) ? (method)-1 : fn;
    }
    return *slot == (method)-1 ? nullptr : *slot;
}

// The attribute's answer to a flag query ("canget", "usercanset"...): read
// from the record for the kernel's attribute classes, asked otherwise.
long attr_answer(t_object *attr, t_symbol *msg, long flag)
{
    // The record's flags say what is forbidden, so the bit is inverted: a clear bit answers 1, a
    // set bit 0. The caller must pass a msg and a flag that ask the same question, as usercanget
    // with ATTRFLAG_USER_NOGET.
    if (const t_attr *known = attr_known(attr))
        return !(known->flags & flag);
    return (long)(t_ptr_int)object_method(attr, msg);
}

// Splits a message into the attribute it names and whether it reads it:
// "getcolor" reads "color", any other selector writes the attribute of that name.
t_symbol *attr_name_of(t_symbol *s, bool *is_get)
{
    // The fourth character is read only after the first three matched, so short selectors are not
    // overrun. A bare "get" has nothing after the prefix and therefore counts as writing an
    // attribute named "get".
    const char *text = s->s_name;
    *is_get = strncmp(text, "get", 3) == 0 && text[3];
    return *is_get ? gensym(text + 3) : s;
}

// The access function of the attribute, refused when the attribute's flags
// forbid that kind of access.
method access_of(t_object *attr, bool is_get, void **out_attr, long *out_get)
{
    // Callers hand over the result of a look-up unchecked, so a missing attribute is refused here
    // in the same way as a forbidden one.
    if (!attr)
        return nullptr;
    method fn;
    // A known attribute is judged from its record without sending messages; any other kind must
    // answer "canget" or "canset" and then "getmethod" itself.
    if (const t_attr *known = attr_known(attr)) {
        if (known->flags & (is_get ? ATTRFLAG_NOGET : ATTRFLAG_NOSET))
            return nullptr;
        fn = attr_access_method(const_cast<t_attr *>(known), is_get);
    } else {
        const Names &n = names();
        if (!object_method(attr, is_get ? n.canget : n.canset))
            return nullptr;
        fn = (method)object_method(attr, n.getmethod, is_get ? n.get : n.set);
    }
    if (!fn)
        return nullptr;
    // The outputs are written only on success. Callers that expose them run clear_out first, so a
    // refusal leaves null and 0 rather than old contents.
    if (out_attr)
        *out_attr = attr;
    if (out_get)
        *out_get = is_get;
    return fn;
}

void clear_out(void **attr, long *get)
{
    if (attr)
        *attr = nullptr;
    if (get)
        *get = 0;
}

// Everything one access needs: the attribute, where its storage lives and
// the function that reaches it.
struct Access {
    t_object *attr = nullptr;
    t_object *target = nullptr;
    // Null means the access is refused; the value calls test this member alone before using the
    // other two.
    method fn = nullptr;
};

// The attribute of that name the object answers to: its own, its class's,
// or the one the class's "attr_get" method gives.
inline t_object *attr_lookup(t_object *x, t_class *c, t_symbol *attrname)
{
    // The order is the shadowing rule: an own attribute hides the class's, and the "attr_get"
    // method is asked only when both tables have nothing.
    if (t_object *attr = own_attr(x, attrname))
        return attr;
    if (t_object *attr = class_attr_find(c, attrname))
        return attr;
    if (method fn = cached_class_method(c, &c->c_attr_get, "attr_get"))
        return (t_object *)((void *(*)(t_object *, t_symbol *))fn)(x, attrname);
    return nullptr;
}

// Where the attribute's value lives: what the class's "attr_gettarget"
// method gives, else the object itself.
inline t_object *target_of(t_object *x, t_class *c, t_symbol *attrname)
{
    // The method's answer is used as it comes; x stands in only when the class has no such method.
    if (method fn = cached_class_method(c, &c->c_attr_gettarget, "attr_gettarget"))
        return (t_object *)((void *(*)(t_object *, t_symbol *))fn)(x, attrname);
    return x;
}

// Every read and write of a value comes here: the look-ups are made inline,
// not through the public calls.
Access find_access(t_object *x, t_symbol *name, bool is_get)
{
    Access a;
    if (!x || !name)
        return a;
    // The class is asked for only when the object has a message list. Without a class fn stays
    // null, and both value calls then refuse.
    t_class *c = x->o_messlist ? ob_class(x) : nullptr;
    if (!c) {
        a.target = object_attr_gettarget(x, name);
        return a;
    }
    a.attr = attr_lookup(x, c, name);
    // A null attribute may be passed on, because access_of turns it into a null function.
    a.fn = access_of(a.attr, is_get, nullptr, nullptr);
    // The target is worked out even when access was refused, so an "attr_gettarget" method can run
    // for an access that then does not happen.
    a.target = target_of(x, c, name);
    return a;
}

t_err store_method_object(t_object *x, t_object *mo, long slots)
{
    t_hashtab *table = obex_table_enforce(x, names().methods, slots);
    if (!table)
        return ERR_GENERIC;
    // The key is the method object's own name. On a nonzero result the method object has not been
    // taken over, which is why object_addmethod frees it then.
    return hashtab_store(table, method_object_getname(mo), mo);
}

t_err drop_from(t_object *x, const char *key, t_symbol *name, bool free_it)
{
    if (!x || !name)
        return ERR_INVALID_PTR;
    t_hashtab *table = obex_table(x, key);
    if (!table)
        return ERR_GENERIC;
    // Both calls take the entry out of the table; hashtab_delete also frees the value, while
    // hashtab_chuckkey leaves it to the caller.
    return free_it ? hashtab_delete(table, name) : hashtab_chuckkey(table, name);
}

bool binds(t_object *x, const char *selector)
{
    method fn = object_getmethod(x, gensym(selector));
    // An unbound selector can come back as method_false, which is not null, so a null test alone
    // would take it for a bound method.
    return fn && fn != fn_cast<method>(method_false);
}

void print_attr_level(t_hashtab_entry *e, t_object *x, int level);

struct PrintArg {
    t_object *x;
    int level;
};

void print_entry(t_hashtab_entry *e, void *arg)
{
    auto *p = (PrintArg *)arg;
    print_attr_level(e, p->x, p->level);
}

void print_attr_level(t_hashtab_entry *e, t_object *x, int level)
{
    if (!e || !e->value)
        return;
    t_object *attr = e->value;
    // Each level adds five spaces: level 0 gives 5 * 0 + 5 = 5, and an attribute of an attribute
    // at level 1 gives 10.
    std::string indent((size_t)(5 * level + 5), ' ');
    auto *type = (t_symbol *)object_method(attr, gensym("gettype"));
    std::string line = indent + "attribute: name=" + (e->key ? e->key->s_name : "") +
                       " type=" + (type && *type->s_name ? type->s_name : "undefined");
    // Without an object there is no value to read, so attr_class_print, which passes null, lists
    // names and types only.
    if (x) {
        long size = 0;
        char *text = nullptr;
        object_method(attr, gensym("gettext"), x, &size, &text, 0L, 0L, 0L);
        line += std::string(" value=") + (text ? text : "");
        // The text block filled in by "gettext" belongs to this function; line already holds a
        // copy of its characters.
        sysmem_freeptr(text);
    }
    cpost("%s\n", line.c_str());
    if (t_hashtab *own = obex_table(attr, "attributes")) {
        // For the nested entries the attribute itself becomes the object whose values are read.
        // print_entry leads back here, so nesting of any depth is followed.
        PrintArg arg{attr, level + 1};
        hashtab_funall(own, print_entry, &arg);
    }
}

} // namespace

// ---- finding attributes and accessors ----

t_object *object_attr_get(t_object *x, t_symbol *attrname)
{
    if (!x || !x->o_messlist || !attrname)
        return nullptr;
    t_class *c = ob_class(x);
    return c ? attr_lookup(x, c, attrname) : nullptr;
}

t_object *object_attr_gettarget(t_object *x, t_symbol *attrname)
{
    return x ? target_of(x, ob_class(x), attrname) : nullptr;
}

method class_attr_method(t_class *c, t_symbol *s, void **attr, long *get)
{
    // Clearing comes before the first early return, so each way of failing leaves the outputs null
    // and 0.
    clear_out(attr, get);
    if (!c || !s)
        return nullptr;
    bool is_get = false;
    t_symbol *name = attr_name_of(s, &is_get);
    return access_of(class_attr_find(c, name), is_get, attr, get);
}

// An object's own attribute wins over its class's, so that a local copy
// (with its own flags and filters) is the one messages reach.
method object_attr_method(t_object *x, t_symbol *s, void **attr, long *get)
{
    clear_out(attr, get);
    if (!x || !s || !x->o_messlist)
        return nullptr;
    t_class *c = ob_class(x);
    // A class with this flag hides even the object's own attributes from messages.
    if (!c || (c->c_flags & CLASS_FLAG_NOATTRIBUTES))
        return nullptr;
    bool is_get = false;
    t_symbol *name = attr_name_of(s, &is_get);
    // An own attribute settles the matter even when it refuses: if the object's own "color"
    // forbids reading, "getcolor" answers null although the class's "color" might allow it.
    if (t_object *own = own_attr(x, name))
        return access_of(own, is_get, attr, get);
    // The whole selector is passed, not name, because class_attr_method splits it again. Given
    // "color" in place of "getcolor", it would answer the setter. Unlike attr_lookup, this path
    // does not ask the "attr_get" method.
    return class_attr_method(c, s, attr, get);
}

long object_attr_usercanget(t_object *x, t_symbol *attrname)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? attr_answer(attr, names().usercanget, ATTRFLAG_USER_NOGET) : 0;
}

long object_attr_usercanset(t_object *x, t_symbol *attrname)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? attr_answer(attr, names().usercanset, ATTRFLAG_USER_NOSET) : 0;
}

t_err object_attr_getnames(t_object *x, long *argc, t_symbol ***argv)
{
    if (!x || !argc || !argv)
        return ERR_NONE;
    t_class *c = ob_class(x);
    if (c->c_flags & CLASS_FLAG_NOATTRIBUTES)
        return ERR_NONE;
    // From here the class's method is responsible for both outputs; the tables below are not read.
    if (method fn = cached_class_method(c, &c->c_attr_getnames, "attr_getnames"))
        return (t_err)(t_ptr_int)((void *(*)(t_object *, long *, t_symbol ***))fn)(x, argc, argv);
    long cc = 0, oc = 0;
    t_symbol **cv = nullptr, **ov = nullptr;
    if (c->c_attributes)
        hashtab_getkeys(c->c_attributes, &cc, &cv);
    if (t_hashtab *own = obex_table(x, "attributes"))
        hashtab_getkeys(own, &oc, &ov);
    *argc = 0;
    *argv = nullptr;
    long total = cc + oc;
    // The block is sized for both lists with no overlap, an upper bound. With class names "color"
    // and "size" and own names "color" and "label" it has room for 4, and *argc ends at 3. When
    // memory runs out the result is an empty list, still with ERR_NONE.
    if (total > 0 && (*argv = (t_symbol **)sysmem_newptr(total * (long)sizeof(t_symbol *)))) {
        for (long i = 0; i < cc; i++)
            (*argv)[(*argc)++] = cv[i];
        // An own attribute that shadows a class one has been listed already, so only names the
        // class does not know are added.
        for (long i = 0; i < oc; i++)
            if (!class_attr_get(c, ov[i]))
                (*argv)[(*argc)++] = ov[i];
    }
    // An empty result is handed out as null, so the caller has no block to free.
    if (*argc == 0 && *argv) {
        sysmem_freeptr(*argv);
        *argv = nullptr;
    }
    // Only the two key arrays are freed; the symbols they pointed to are interned and stay valid
    // in the result.
    sysmem_freeptr(cv);
    sysmem_freeptr(ov);
    return ERR_NONE;
}

// ---- values ----

t_err object_attr_setvalueof(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    Access a = find_access(x, attrname, false);
    if (!a.fn)
        return ERR_GENERIC;
    // The accessor gets the target, which may be another object, while the notification below goes
    // out from x, the object the caller named.
    t_err err = (fn_cast<t_attr_setter>(a.fn))(a.target, (t_attr *)a.attr, ac, av);
    object_notify(x, names().attr_modified, a.attr);
    return err;
}

// ---- attributes found once per class ----

namespace {

uint64_t table_changes(const t_hashtab *table)
{
    // The atomic acquire load lets the counter be read while another thread changes the table. A
    // class without a table counts as 0.
    return table ? __atomic_load_n(&((const HashtabRecord *)table)->changes, __ATOMIC_ACQUIRE) : 0;
}

inline bool plan_holds(const AttrPlan *plan, t_class *c)
{
    // A plan goes stale when the class has another table, when its table has changed, or when
    // class_attr_changes has moved on. That last counter takes no class, so a change made
    // elsewhere can invalidate this plan too; the cost is a look-up by name, not a wrong answer.
    return plan && c && plan->c == c && plan->table == c->c_attributes &&
           plan->table_changes == table_changes(c->c_attributes) && plan->class_changes == class_attr_changes();
}

// The plan's entry i when the look-up by name would find it for x: the
// plan holds for x's class and x has no attributes of its own (which the
// look-up would ask first). False when x must be asked by name.
inline bool planned(t_object *x, const AttrPlan *plan, long i)
{
    // The test is for the presence of an own table, not for the name in it, so one unrelated own
    // attribute is enough to send the object down the slower path.
    return x && plan && i >= 0 && i < plan->count && x->o_messlist && !object_obex_attributes(x) &&
           plan_holds(plan, ob_class(x));
}

} // namespace

bool attrplan_make(AttrPlan *plan, t_class *c, t_symbol *const *keys, long n)
{
    *plan = AttrPlan{};
    // The limit is the capacity of the plan's attribute array. On refusal the plan has already
    // been reset, so nothing of an earlier use remains.
    if (!c || !keys || n < 0 || n > (long)(sizeof plan->attrs / sizeof plan->attrs[0]))
        return false;
    // The counters are read before the look-ups. A change that lands during the loop then leaves
    // the plan with an old count, and it is treated as stale; reading them afterwards could mark
    // outdated entries as current.
    plan->class_changes = class_attr_changes();
    plan->table = c->c_attributes;
    plan->table_changes = table_changes(c->c_attributes);
    // A name the class lacks leaves a null entry. It is kept, because the planned calls take it as
    // a sign to look further.
    for (long i = 0; i < n; i++)
        plan->attrs[i] = class_attr_get(c, keys[i]);
    // The plan keeps the caller's array, not a copy, so the keys must live as long as the plan is
    // used: the fallbacks read names from it.
    plan->names = keys;
    plan->count = n;
    plan->c = c;
    return true;
}

bool attrplan_holds(const AttrPlan *plan, t_class *c)
{
    return plan_holds(plan, c);
}

t_object *object_attr_get_planned(t_object *x, const AttrPlan *plan, long i)
{
    // Two cases meet here: an index outside the plan answers null, while a stale plan or an object
    // with own attributes is looked up by name.
    if (!planned(x, plan, i))
        return plan && i >= 0 && i < plan->count ? object_attr_get(x, plan->names[i]) : nullptr;
    if (t_object *attr = plan->attrs[i])
        return attr;
    // One the class has not may come from its "attr_get" method.
    t_class *c = ob_class(x);
    if (cached_class_method(c, &c->c_attr_get, "attr_get"))
        return object_attr_get(x, plan->names[i]);
    return nullptr;
}

t_err object_attr_setvalueof_planned(t_object *x, const AttrPlan *plan, long i, long ac, t_atom *av)
{
    if (!plan || i < 0 || i >= plan->count)
        return ERR_GENERIC;
    // An unusable plan gives a null attribute, which ends in the by-name call below just as a null
    // entry does.
    t_object *attr = planned(x, plan, i) ? plan->attrs[i] : nullptr;
    const t_attr *known = attr_known(attr);
    // An attribute of another kind is asked for its setter by message, one
    // the class has not is looked for further: both by name.
    if (!known)
        return object_attr_setvalueof(x, plan->names[i], ac, av);
    // The same refusal as in access_of: a known attribute flagged against setting yields no
    // function, and the by-name path is not tried.
    method fn = known->flags & ATTRFLAG_NOSET ? nullptr : attr_access_method(const_cast<t_attr *>(known), false);
    if (!fn)
        return ERR_GENERIC;
    // The plan stores attributes but no targets, since a target depends on the object; it is
    // worked out afresh on each set.
    t_err err = (fn_cast<t_attr_setter>(fn))(target_of(x, ob_class(x), plan->names[i]), (t_attr *)attr, ac, av);
    object_notify(x, names().attr_modified, attr);
    return err;
}

t_err object_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av)
{
    Access a = find_access(x, attrname, true);
    // On refusal ac and av are left untouched, so callers that use or free them afterwards must
    // start them at 0 and null.
    if (!a.fn)
        return ERR_GENERIC;
    return (fn_cast<t_attr_getter>(a.fn))(a.target, (t_attr *)a.attr, ac, av);
}

// The "get" + name message: the value goes out through the object's dump
// method, with no atoms when it cannot be read; the read's result is answered.
t_err object_attr_getdump(t_object *x, t_symbol *s, long, t_atom *)
{
    // At least one character must follow the three that are cut off below. The prefix itself is
    // not checked here, unlike in object_attr_dumpout.
    if (!x || !s || strlen(s->s_name) <= 3)
        return ERR_GENERIC;
    // Asked before the read, so no getter runs for an object that could not send the value on.
    if (!binds(x, "dumpout"))
        return ERR_GENERIC;
    t_symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    t_atom *av = nullptr;
    t_err err = object_attr_getvalueof(x, name, &ac, &av);
    // A getter may have set a count before failing; resetting it makes the message go out with no
    // atoms.
    if (err)
        ac = 0;
    object_method(x, gensym("dumpout"), name, ac, av);
    sysmem_freeptr(av);
    return err;
}

t_err object_attr_dumpout(t_object *x, t_symbol *s, long, t_atom *)
{
    if (!x || !s || strlen(s->s_name) <= 3 || strncmp(s->s_name, "get", 3) != 0)
        return ERR_GENERIC;
    t_symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av)) {
        // A getter that failed may still have left a block, so it is freed on this path as well.
        sysmem_freeptr(av);
        return ERR_GENERIC;
    }
    object_method(x, gensym("dumpout"), name, ac, av);
    sysmem_freeptr(av);
    return ERR_NONE;
}

// ---- adding and removing ----

t_err object_addattr(t_object *x, t_object *attr)
{
    if (!x || !attr)
        return ERR_INVALID_PTR;
    t_symbol *name = attr_getname(attr);
    if (!name)
        return ERR_INVALID_PTR;
    t_hashtab *table = obex_table_enforce(x, names().attributes, k_instance_slots);
    if (!table)
        return ERR_GENERIC;
    // The object takes the attribute over only when this answers 0; on an error it is still the
    // caller's, and apply_clone frees its copy for that reason.
    return hashtab_store(table, name, attr);
}

static void apply_clone(t_object *attr, void *x)
{
    // Each object receives a copy of its own, so the table keeps its attributes and one table can
    // be applied to many objects. An attribute that cannot be cloned is skipped.
    if (auto *copy = (t_object *)object_clone(attr))
        if (object_addattr((t_object *)x, copy))
            object_free(copy);
}

t_err object_attrhash_apply(t_object *x, t_hashtab *table)
{
    // A null table is accepted so that object_addmethod can pass the result of obex_table without
    // testing it.
    if (x && table)
        hashtab_objfunall(table, apply_clone, x);
    return ERR_NONE;
}

long attr_symcompare(t_object *attr, t_symbol *name)
{
    return attr && (t_symbol *)object_method(attr, gensym("getname")) == name;
}

t_err object_chuckattr(t_object *x, t_symbol *attrname) { return drop_from(x, "attributes", attrname, false); }
t_err object_deleteattr(t_object *x, t_symbol *attrname) { return drop_from(x, "attributes", attrname, true); }
t_err object_chuckmethod(t_object *x, t_symbol *s) { return drop_from(x, "methods", s, false); }
t_err object_deletemethod(t_object *x, t_symbol *s) { return drop_from(x, "methods", s, true); }

t_err object_addmethod(t_object *x, method m, const char *name, ...)
{
    if (!x)
        return ERR_INVALID_PTR;
    t_messlist entry = {gensym(name ? name : ""), m, {0}};
    va_list ap;
    va_start(ap, name);
    // The initialiser zeroed the type bytes, so codes not given stay 0. Reading stops at the
    // caller's closing 0 or after seven codes, whichever comes first.
    for (int i = 0; i < 7; i++) {
        // Small integer arguments are promoted to int in a variadic call, so they must be read as
        // int even though they are stored as char.
        int type = va_arg(ap, int);
        if (!type)
            break;
        entry.m_type[i] = (char)type;
    }
    va_end(ap);
    t_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return ERR_NONE;
    // Attributes kept under "sticky_method" on the object are cloned onto the method object before
    // it is stored, so it carries them from the start.
    object_attrhash_apply(mo, obex_table(x, "sticky_method"));
    if (store_method_object(x, mo, HASHTAB_DEFAULT_SLOTS))
        object_free(mo);
    return ERR_NONE;
}

t_err object_addmethod_object(t_object *x, t_object *mo)
{
    if (!x || !mo)
        return ERR_INVALID_PTR;
    // Nothing is freed on failure here: the caller made the method object and keeps it unless the
    // result is 0.
    return store_method_object(x, mo, k_instance_slots);
}

// ---- the value protocol ----

t_err object_getvalueof(t_object *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_INVALID_PTR;
    return (t_err)(t_ptr_int)object_method(x, gensym("getvalueof"), ac, av);
}

t_err object_getvalueof_ext(t_object *x, long *ac, t_atom **av, void *extra)
{
    if (!ac || !av)
        return ERR_INVALID_PTR;
    // The extended method is optional: an object without it gets the plain message, and extra is
    // dropped.
    if (x && binds(x, "getvalueof_ext"))
        return (t_err)(t_ptr_int)object_method(x, gensym("getvalueof_ext"), ac, av, extra);
    return object_getvalueof(x, ac, av);
}

t_err object_setvalueof(t_object *x, long ac, t_atom *av)
{
    // Zero atoms are refused before any message is sent, so an empty set neither reaches the
    // object nor notifies its clients.
    if (ac == 0 || !av)
        return ERR_INVALID_PTR;
    auto err = (t_err)(t_ptr_int)object_method(x, gensym("setvalueof"), ac, av);
    object_notify(x, gensym("setvalueof"), nullptr);
    return err;
}

t_err object_setvalueof_ext(t_object *x, long ac, t_atom *av, void *extra)
{
    if (ac == 0 || !av)
        return ERR_INVALID_PTR;
    t_err err;
    if (x && binds(x, "setvalueof_ext"))
        err = (t_err)(t_ptr_int)object_method(x, gensym("setvalueof_ext"), ac, av, extra);
    else
        err = (t_err)(t_ptr_int)object_method(x, gensym("setvalueof"), ac, av);
    // Clients hear "setvalueof" whichever method did the work, so they need to watch for one name
    // only.
    object_notify(x, gensym("setvalueof"), nullptr);
    return err;
}

// ---- listings ----

void object_print_attr(t_hashtab_entry *e, t_object *x)
{
    print_attr_level(e, x, 0);
}

void object_print_attrs(t_object *x)
{
    // An object without a message list has no class to ask; the listing still prints, with
    // "undefined" for the class.
    t_class *c = x && x->o_messlist ? ob_class(x) : nullptr;
    cpost("OBJECT: ptr=%" PRIxPTR " class=%s\n", (uintptr_t)x, c && c->c_sym ? c->c_sym->s_name : "undefined");
    PrintArg arg{x, 0};
    if (t_hashtab *own = obex_table(x, "attributes")) {
        cpost("     OBJECT LOCAL ATTRIBUTES:\n");
        hashtab_funall(own, print_entry, &arg);
    }
    cpost("     CLASS ATTRIBUTES:\n");
    if (c && c->c_attributes)
        hashtab_funall(c->c_attributes, print_entry, &arg);
}

void attr_class_print(t_class *c)
{
    if (!c || !c->c_attributes)
        return;
    PrintArg arg{nullptr, 0};
    hashtab_funall(c->c_attributes, print_entry, &arg);
}

t_err attr_class_dumpout_wrap(t_class *c)
{
    if (!c || !c->c_attributes)
        return ERR_GENERIC;
    long n = 0;
    t_symbol **keys = nullptr;
    // The loop runs over a snapshot of the keys, so class_addmethod is not called in the middle of
    // a walk through the table.
    hashtab_getkeys(c->c_attributes, &n, &keys);
    for (long i = 0; i < n; i++) {
        t_object *attr = class_attr_get(c, keys[i]);
        // Attributes that users may not read get no message. For a readable "color" the method
        // "getcolor" is added, and object_attr_dumpout cuts the first three characters off again
        // to find "color".
        if (attr && attr_answer(attr, names().usercanget, ATTRFLAG_USER_NOGET))
            class_addmethod(c, fn_cast<method>(object_attr_dumpout), (std::string("get") + keys[i]->s_name).c_str(),
                            ATOMTYPE_GIMME, 0);
    }
    sysmem_freeptr(keys);
    return ERR_NONE;
}

const char *obex_messlist_argstring(const char *types)
{
    // One buffer per thread: the returned pointer holds until this thread's next call, so a caller
    // that needs two descriptions at once must copy the first.
    thread_local std::string text;
    text.clear();
    if (!types || !types[0])
        return text.c_str();
    std::string inner;
    // At most eight codes are read, and a 0 ends the list sooner, so a full array needs no
    // terminator.
    for (int i = 0; i < 8 && types[i]; i++) {
        const char *name = nullptr;
        switch (types[i]) {
        case ATOMTYPE_LONG: name = "int"; break;
        case ATOMTYPE_FLOAT: name = "float"; break;
        case ATOMTYPE_SYMBOL:
        case ATOMTYPE_DEFSYM: name = "symbol"; break;
        case ATOMTYPE_DEFLONG: name = "int [0]"; break;
        case ATOMTYPE_DEFFLOAT: name = "float [0.0]"; break;
        case ATOMTYPE_GIMME: name = "variable"; break;
        default: break;
        }
        // An unknown code is left out along with its separator. A long, an unknown code and a
        // float give "[int, float]"; unknown codes alone give "[]".
        if (!name)
            continue;
        if (!inner.empty())
            inner += ", ";
        inner += name;
    }
    text = "[" + inner + "]";
    return text.c_str();
}

t_symbol *attr2zuntype(t_symbol *type)
{
    // Symbols are interned, so comparing pointers compares names.
    if (type == gensym("char") || type == gensym("long"))
        return gensym("int");
    if (type == gensym("float32") || type == gensym("float64"))
        return gensym("float");
    return type;
}
