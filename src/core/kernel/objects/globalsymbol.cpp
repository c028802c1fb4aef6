// Global symbol bindings and the symbol object. A binding lives while it has
// references or a bound object; the table maps "NAME_CLASS" to it. Plug-ins
// that share a server object (a buffer, a context) by name use it.
#include "core/kernel/objects/globalsymbol.h"

#include <cstddef>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

namespace {

// What the start-up makes once; the table lives for the whole run.
struct GlobalSymbols {
    t_class *binding_class = nullptr;
    t_class *symobject_class = nullptr;
    t_hashtab *table = nullptr;
    t_symbol *binding = nullptr;
    t_symbol *unbinding = nullptr;
};

// The static is built on the first call, so nothing here depends on the order in which files
// initialise their globals.
GlobalSymbols &state()
{
    static GlobalSymbols s;
    return s;
}

// The joined string is interned, so equal pairs give the same symbol pointer. The join can be
// ambiguous: name "a_b" with class "c" and name "a" with class "b_c" both give "a_b_c", which is
// why callers compare s_classname after a look-up.
t_symbol *key_of(const char *name, t_symbol *classname)
{
    return gensym((std::string(name) + "_" + classname->s_name).c_str());
}

t_globalsymbol *find(t_symbol *key)
{
    t_object *found = nullptr;
    // Before the classes are made there is no table, and that counts as not found, so
    // globalsymbol_reference and globalsymbol_bind go on to globalsymbol_new, which makes it.
    if (!state().table || hashtab_lookup(state().table, key, &found) != ERR_NONE)
        return nullptr;
    // The table stores the address of s_ob; as the first member it has the same address as the
    // binding, so the cast gets the binding back.
    return (t_globalsymbol *)found;
}

bool empty(const char *name)
{
    return !name || !*name;
}

// Free method of the binding class. It rebuilds the key from the binding's own fields, so s_name
// and s_classname must stay as they were when it was filed.
void globalsymbol_free(t_globalsymbol *x)
{
    if (state().table)
        hashtab_chuckkey(state().table, key_of(x->s_name->s_name, x->s_classname));
}

void symobject_init(t_symobject *x, t_symbol *s)
{
    x->sym = s ? s : gensym("");
    x->flags = 0;
    x->thing = nullptr;
}

// Serves both as the class's constructor and as the body of symobject_new.
void *symobject_construct(t_symbol *s)
{
    if (!state().symobject_class)
        return nullptr;
    auto *x = (t_symobject *)object_alloc(state().symobject_class);
    if (x)
        symobject_init(x, s);
    return x;
}

void make_classes()
{
    GlobalSymbols &s = state();
    s.binding_class = class_new("globalsymbol", (method)globalsymbol_new, (method)globalsymbol_free,
                                sizeof(t_globalsymbol), nullptr, 0);
    if (s.binding_class) {
        class_obexoffset_set(s.binding_class, offsetof(t_globalsymbol, s_obex));
        class_addmethod(s.binding_class, (method)globalsymbol_getname, "getname", ATOMTYPE_CANT, 0);
    }
    s.symobject_class = class_new("symobject", (method)symobject_construct, nullptr, sizeof(t_symobject),
                                  nullptr, ATOMTYPE_DEFSYM, 0);
    if (s.symobject_class)
        class_register(gensym("nobox"), s.symobject_class);
    s.table = hashtab_new(0);
    if (s.table)
        hashtab_flags(s.table, ITEMFLAG_DATA);   // the bindings free themselves
    s.binding = gensym("globalsymbol_binding");
    s.unbinding = gensym("globalsymbol_unbinding");
}

// Frees a binding that has neither references nor a bound object.
void drop_if_unused(t_globalsymbol *g)
{
    // A count of 0 alone is not enough: a server with no clients keeps its binding, and so do
    // clients waiting for a server.
    if (g->s_refcount <= 0 && !g->s_thing)
        object_free(g);
}

} // namespace

void globalsymbol_initclass(void)
{
    // The binding class is the guard, so if making it failed the next call tries again.
    if (!state().binding_class)
        make_classes();
}

// Does not look for an existing binding; globalsymbol_reference and globalsymbol_bind call it only
// after find came back empty. The count starts at 0, and the referencing caller adds its own.
t_globalsymbol *globalsymbol_new(t_symbol *name, t_symbol *classname, t_object *thing, long)
{
    globalsymbol_initclass();
    if (!state().binding_class || !state().table || !name || !classname)
        return nullptr;
    auto *x = (t_globalsymbol *)object_alloc(state().binding_class);
    if (!x)
        return nullptr;
    x->s_name = name;
    x->s_classname = classname;
    x->s_refcount = 0;
    x->s_spare = 0;
    x->s_thing = thing;
    // The unique name keeps bindings of equal names apart in the name space; look-ups by name go
    // through the table instead.
    object_register(gensym("nobox"), symbol_unique(), x);
    hashtab_store(state().table, key_of(name->s_name, classname), &x->s_ob);
    return x;
}

t_symbol *globalsymbol_getname(t_globalsymbol *x)
{
    return x ? x->s_name : nullptr;
}

void *globalsymbol_reference(t_object *client, const char *name, const char *classname)
{
    if (empty(name) || !classname)
        return nullptr;
    t_symbol *cls = gensym(classname);
    t_globalsymbol *g = find(key_of(name, cls));
    if (!g && !(g = globalsymbol_new(gensym(name), cls, nullptr, 0)))
        return nullptr;
    // Counted even without a client, so such a reference also needs its matching dereference; it
    // just gets no notifications.
    g->s_refcount++;
    if (client)
        object_attach_byptr(client, g);
    return g->s_thing;
}

void globalsymbol_dereference(t_object *client, const char *name, const char *classname)
{
    if (empty(name) || !classname)
        return;
    t_symbol *cls = gensym(classname);
    t_globalsymbol *g = find(key_of(name, cls));
    // Another class can share the key, and its count must not be touched.
    if (!g || g->s_classname != cls)
        return;
    if (client)
        object_detach_byptr(client, g);
    g->s_refcount--;
    drop_if_unused(g);
}

t_err globalsymbol_bind(t_object *x, const char *name)
{
    if (empty(name) || !x)
        return -1;
    t_symbol *cls = object_classname(x);
    t_globalsymbol *g = find(key_of(name, cls));
    // A fresh binding has no clients yet, so nobody is notified.
    if (!g)
        return globalsymbol_new(gensym(name), cls, x, 0) ? (t_err)ERR_NONE : (t_err)-1;
    if (g->s_classname != cls) {
        object_error(x, "%s: already bound to a %s", name, g->s_classname->s_name);
        return -1;
    }
    // Stored before the notification, so a client that looks the name up in response already gets
    // the new object.
    g->s_thing = x;
    object_notify(g, state().binding, x);
    return ERR_NONE;
}

void globalsymbol_unbind(t_object *x, const char *name)
{
    if (empty(name) || !x)
        return;
    t_symbol *cls = object_classname(x);
    t_globalsymbol *g = find(key_of(name, cls));
    if (!g || g->s_classname != cls)
        return;
    // Sent while s_thing is still set: a client that dereferences in response cannot make
    // drop_if_unused free the binding in the middle of the notification. Only afterwards is the
    // object cleared and the count tested.
    object_notify(g, state().unbinding, x);
    g->s_thing = nullptr;
    drop_if_unused(g);
}

void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data)
{
    if (empty(name) || !x)
        return;
    if (t_globalsymbol *g = find(key_of(name, object_classname(x))))
        object_notify(g, msg, data);
}

t_symobject *symobject_new(t_symbol *s)
{
    globalsymbol_initclass();
    return (t_symobject *)symobject_construct(s);
}

long symobject_linklist_match(void *a, void *b)
{
    // Symbols are interned, so comparing pointers compares names. The list item comes first, the
    // symbol sought second; a null item never matches.
    return a && ((t_symobject *)a)->sym == (t_symbol *)b ? 1 : 0;
}
