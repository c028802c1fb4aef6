// The object defaults' class and entries: the Object Defaults object, entries
// defined, registered by classes and updated, their getter and setter (which
// tell the patchers), and the look-ups that patchers, boxes and object
// creation make. Main thread only. The files (start-up, shutdown, skins,
// definitions) are in defaults_files.cpp.
#include "core/shell/settings/defaults.h"
#include "core/shell/settings/defaults_internal.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/files/paths/path.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/defaults_seam.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"

// Patchers read the change record as their own notification record.
static_assert(sizeof(t_defaults_change) == sizeof(t_jpatcher_defaultchange) &&
                  offsetof(t_defaults_change, c_entryname) == offsetof(t_jpatcher_defaultchange, c_entryname),
              "the change record is the patchers' defaultvaluechanged record");

// Declared ahead because from_class and update need it before its definition. It stands outside
// the unnamed namespace, since a declaration inside would name a different function.
static t_symbol *category_for(t_symbol *classname, bool loaded);

namespace {

// A defaults object: the header and the extension that holds its entries.
struct t_defaults {
    // The header comes first, so that a t_defaults pointer can be used as a t_object pointer.
    t_object d_ob;
    void *d_obex;
};

t_class *s_class = nullptr;
// The Object Defaults themselves, made on demand by defaults_getinstance. Patchers and boxes may
// carry a local defaults object of the same class, so entry_set and defaults_getatom compare with
// this pointer to tell the two apart.
t_object *s_instance = nullptr;

t_symbol *sym_value()
{
    static t_symbol *s = gensym("value");
    return s;
}

// The symbols the look-ups use, made once.
struct Names {
    t_symbol *defaults = gensym("defaults");
    t_symbol *patcher = gensym("#P");
    t_symbol *newex = gensym("newex");
    t_symbol *newobj = gensym("newobj");
    t_symbol *atom = gensym("atom");
};

const Names &names()
{
    static const Names n;
    return n;
}

// The standard library has no hash for a pair. Symbols are unique, so hashing and comparing their
// addresses is enough, and the factor 31 makes the order of class and attribute count.
struct PairHash {
    size_t operator()(const std::pair<t_symbol *, t_symbol *> &p) const
    {
        return std::hash<t_symbol *>()(p.first) * 31 + std::hash<t_symbol *>()(p.second);
    }
};

// "CLASS_ATTR", remembered: every box drawn or saved asks for its defaults.
t_symbol *entry_name(t_symbol *classname, t_symbol *attrname)
{
    // The defaults are the main thread's, but a patcher saved or read on
    // another thread asks too: the remembered names are shared under a lock.
    static std::mutex lock;
    static std::unordered_map<std::pair<t_symbol *, t_symbol *>, t_symbol *, PairHash> known;
    auto key = std::make_pair(classname, attrname);
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = known.find(key); it != known.end())
        return it->second;
    // Class "toggle" and attribute "color" give the symbol "toggle_color". The string is built
    // once for each pair and later calls find it by the two pointers.
    std::string name = std::string(classname->s_name) + "_" + attrname->s_name;
    return known[key] = gensym(name.c_str());
}

// Counts the changes to the Object Defaults' entries and values: what a
// look-up remembered under an older count is looked up again.
std::atomic<uint64_t> s_generation{1};

void entries_changed()
{
    // The increment is atomic because other threads read the count in global_value. It orders no
    // other memory, as relaxed says.
    s_generation.fetch_add(1, std::memory_order_relaxed);
}

// The atoms a value atom stands for: an atom array's own atoms, else itself.
void value_atoms(t_atom *value, long *ac, t_atom **av)
{
    // Nothing is copied: the result points into the atom array or at the caller's own atom, so it
    // lasts no longer than either of them.
    if (atom_gettype(value) == ATOMTYPE_OBJECT && atomisatomarray(value)) {
        atomarray_getatoms((t_atomarray *)atom_getobj(value), ac, av);
        return;
    }
    *ac = 1;
    *av = value;
}

// A value atom that shares nothing with the one given: an object is cloned.
t_atom cloned(const t_atom *value)
{
    // Longs, floats and symbols are complete in the atom itself; an object atom is just a pointer,
    // which two owners would otherwise both free.
    t_atom copy = *value;
    if (atom_gettype(value) == ATOMTYPE_OBJECT)
        atom_setobj(&copy, object_clone((t_object *)atom_getobj(value)));
    return copy;
}

bool same_atoms(long ac, const t_atom *av, long bc, const t_atom *bv)
{
    // The counts are compared first, so that the loop stays inside both arrays. Two empty lists
    // are equal.
    if (ac != bc)
        return false;
    for (long i = 0; i < ac; i++)
        if (!atom_equal(av + i, bv + i))
            return false;
    return true;
}

// ---- entry accessors ----

t_err entry_get(t_object *, t_attr *attr, long *ac, t_atom **av)
{
    // For a single value the atoms handed to copyatoms are this local variable, so they have to be
    // passed on before the function returns.
    t_atom value;
    if (!defaults::entry_value((t_object *)attr, &value))
        return ERR_GENERIC;
    long count = 0;
    t_atom *atoms = nullptr;
    value_atoms(&value, &count, &atoms);
    return copyatoms(count, atoms, ac, av);
}

// The setter of an entry: collects the old and new atoms in a change record, tells the owner's
// listeners and then stores. An entry without a value is left alone, with no notification, and
// still answers ERR_NONE.
t_err entry_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    auto *e = (t_object *)attr;
    t_atom current;
    if (!defaults::entry_value(e, &current))
        return ERR_NONE;
    t_defaults_change change{};
    change.c_defaults = owner;
    // The old atoms are not copied: they point at the local atom or into the entry's atom array.
    // The record is valid during the notification and no longer.
    value_atoms(&current, &change.c_oldcount, &change.c_oldvalue);
    change.c_attrname = object_attr_getsym(e, gensym("attrname"));
    change.c_classname = object_attr_getsym(e, gensym("classname"));
    change.c_newcount = ac;
    change.c_newvalue = av;
    change.c_entryname = attr->name;
    // The notification has to come before the store. entry_store refills an existing atom array in
    // place, so afterwards c_oldvalue would show the new atoms, and defaults_setdefaultvalue could
    // not tell which objects still stand at the old default.
    object_notify(owner, gensym("defaultvaluechanged"), &change);
    defaults::entry_store(e, ac, av);
    // A local defaults object does not mark the Object Defaults changed, and neither does a value
    // set while g_restoring is on.
    if (owner == s_instance && !defaults::g_restoring)
        defaults::g_dirty = true;
    return ERR_NONE;
}

// Attaches an attribute of the entry holding the atoms.
void attach(t_object *e, const char *key, t_symbol *type, long ac, t_atom *av)
{
    // The new attribute belongs to the entry once it is added; when adding fails it is still ours
    // and is freed here.
    if (t_object *a = attribute_new_atoms(key, type, 0, ac, av))
        if (object_addattr(e, a) != ERR_NONE)
            object_free(a);
}

void attach_sym(t_object *e, const char *key, t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s ? s : gensym(""));
    attach(e, key, gensym("symbol"), 1, &a);
}

// An entry is itself an attribute of the defaults object, named "class_attribute", and carries
// attributes of its own: "value", "label", "style" and so on. Setting the entry runs entry_set and
// tells the listeners; setting its "value" attribute directly, as entry_store does, does not go
// through entry_set.
t_object *new_entry(t_symbol *name)
{
    return (t_object *)attribute_new(name->s_name, gensym("atom"), 0, (method)entry_get, (method)entry_set);
}

// Works on a new entry, where the attribute is attached, and on an existing one, where it is set,
// so that defaults_define and update can share it.
void set_category(t_object *e, t_symbol *category)
{
    if (object_attr_get(e, gensym("category")))
        object_attr_setsym(e, gensym("category"), category);
    else
        attach_sym(e, "category", category);
    // The mark is attached once and is not taken away here if the category changes later.
    if (category == gensym("Patcher") && !object_attr_get(e, gensym("category_first"))) {
        t_atom one;
        atom_setlong(&one, 1);
        attach(e, "category_first", gensym("atom"), 1, &one);
    }
}

// Label "Color" of class "toggle" gives "Color (toggle)". A null or empty label gives the empty
// symbol, which update takes as a label still to be filled in.
t_symbol *label_of(t_symbol *label, t_symbol *classname)
{
    if (!label || !*label->s_name)
        return gensym("");
    std::string text = std::string(label->s_name) + " (" + classname->s_name + ")";
    return gensym(text.c_str());
}

// The value the class's prototype holds for the attribute (an object
// cloned), or the long 0.
t_atom prototype_value(t_class *c, t_symbol *attrname)
{
    // The long 0 stands in when the class has no prototype dictionary or the dictionary lacks the
    // attribute. The caller owns an object in the result, because the dictionary keeps its own.
    t_atom value;
    atom_setlong(&value, 0);
    auto *proto = (t_dictionary *)class_extra_lookup(c, gensym("prototype"));
    t_atom found;
    if (proto && dictionary_getatom(proto, attrname, &found) == ERR_NONE)
        value = cloned(&found);
    return value;
}

// A colour held as an atom array of four counts 4; any other atom counts 1, an object that is not
// an atom array included.
long value_size(const t_atom *value)
{
    if (atom_gettype(value) == ATOMTYPE_OBJECT && atomisatomarray(value))
        return atomarray_getsize((t_atomarray *)atom_getobj(value));
    return 1;
}

// Describes a new entry from the class's attribute: label, style, enum values and the prototype's
// value. An attribute marked "nodefaultname" gets no entry, and the answer is null. The entry is
// not yet part of a defaults object; defaults_register adds it.
t_object *from_class(t_class *c, t_object *attr, t_symbol *classname, t_symbol *attrname)
{
    if (object_attr_getlong(attr, gensym("nodefaultname")))
        return nullptr;
    long ec = 0;
    t_atom *ev = nullptr;
    if (object_attr_get(attr, gensym("enumvals")))
        object_attr_getvalueof(attr, gensym("enumvals"), &ec, &ev);
    // The cloned value passes to the entry, whose "value" attribute holds it from then on.
    t_atom value = prototype_value(c, attrname);
    // The class counts as loaded because it is registering now, so without an icon its own name
    // becomes the category.
    t_object *e = defaults_define(classname, attrname, object_attr_getsym(attr, gensym("label")),
                                  object_attr_getsym(attr, gensym("style")), category_for(classname, true), ec, ev,
                                  &value);
    sysmem_freeptr(ev);
    return e;
}

// Brings an existing entry in line with the class that registers. An existing label stays, the
// class's style replaces the entry's when it has one, and the stored value survives as long as it
// has the size of the prototype's value.
void update(t_class *c, t_object *attr, t_object *e, t_symbol *classname, t_symbol *attrname)
{
    t_symbol *label = object_attr_getsym(e, gensym("label"));
    if (!label || !*label->s_name)
        object_attr_setsym(e, gensym("label"), label_of(object_attr_getsym(attr, gensym("label")), classname));
    t_symbol *style = object_attr_getsym(attr, gensym("style"));
    if (style && *style->s_name)
        object_attr_setsym(e, gensym("style"), style);
    set_category(e, category_for(classname, true));
    t_atom proto = prototype_value(c, attrname);
    t_atom current;
    // The size decides: a stored colour of four atoms stays beside a prototype of four, even with
    // other numbers, but is replaced when the prototype now holds one atom. The contents are not
    // compared.
    if (!defaults::entry_value(e, &current) || value_size(&current) != value_size(&proto)) {
        entries_changed();
        // The entry owns its value object, so the old one is freed before the prototype's clone
        // takes its place.
        if (defaults::entry_value(e, &current) && atom_gettype(&current) == ATOMTYPE_OBJECT)
            object_free((t_object *)atom_getobj(&current));
        object_attr_setvalueof(e, sym_value(), 1, &proto);
    } else if (atom_gettype(&proto) == ATOMTYPE_OBJECT) {
        // The stored value was kept, so the clone made by prototype_value has no owner and is
        // freed.
        object_free((t_object *)atom_getobj(&proto));
    }
}

// Frees the atom arrays the entries hold: a local defaults object goes with
// its patcher.
void defaults_free(t_defaults *x)
{
    // The entries are found through the "attributes" table in the object's extension. An object
    // that was given no entries may have no table, and then there is nothing to free.
    t_object *table = nullptr;
    if (object_obex_lookup(x, gensym("attributes"), &table) != ERR_NONE || !table)
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    if (hashtab_getkeys((t_hashtab *)table, &count, &keys) != ERR_NONE)
        return;
    // Keys that are not entries, or entries without a value, are skipped: entry_value fails for
    // them. The entry is looked up by name again because the table hands out just the keys.
    for (long i = 0; i < count; i++) {
        t_atom v;
        t_object *e = defaults::entry((t_object *)x, keys[i]);
        if (e && defaults::entry_value(e, &v) && atom_gettype(&v) == ATOMTYPE_OBJECT)
            object_free((t_object *)atom_getobj(&v));
    }
    sysmem_freeptr(keys);
}

void *defaults_new(t_symbol *, long, t_atom *)
{
    // Allocates from s_class, so defaults_class must have run; defaults_getinstance sees to that
    // before it calls this directly.
    auto *x = (t_defaults *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // The unique name lets several defaults objects be registered at once, the Object Defaults and
    // the local ones.
    object_register(gensym("nobox"), symbol_unique(), x);
    // The object listens to itself, so the notifications it sends also arrive at its own "notify"
    // method, which is empty.
    object_attach_byptr(x, x);
    return x;
}

void defaults_notify(t_object *, t_symbol *, t_symbol *, void *, void *)
{
}

long defaults_command_enable(t_object *, t_symbol *)
{
    return 1;
}

t_err defaults_loadskin_msg(t_object *x, t_symbol *, long ac, t_atom *av)
{
    // The count is tested before the atom is read, since a message without arguments has no first
    // atom. Anything but a symbol answers ERR_GENERIC.
    return ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL ? defaults_loadskin(x, atom_getsym(av)) : ERR_GENERIC;
}

void defaults_saveskin_msg(t_object *x, t_symbol *, long, t_atom *)
{
    defaults_saveskin(x);
}

void defaults_defaultdefaults_msg(t_object *x, t_symbol *, long, t_atom *)
{
    defaults_defaultdefaults(x);
}

void defaults_dumpclass_msg(t_object *x, t_symbol *classname, t_symbol *name_space)
{
    defaults_dumpclass(x, classname, name_space);
}

// The Object Defaults window (an inspector over the defaults object) asks
// the class for its title, colour, size, tabs, clue class and toolbar.
const char *inspector_title(t_object *)
{
    return "Object Defaults";
}

long inspector_color(t_object *, t_jrgba *color)
{
    if (color)
        *color = {0.9, 0.9, 0.9, 1.0};
    return 0;
}

long inspector_rect(t_object *, double *rect)
{
    if (rect) {
        // The width and height are filled in; the first two numbers stay as the caller set them.
        rect[2] = 500;
        rect[3] = 400;
    }
    return 0;
}

long inspector_tabheight(t_object *)
{
    return 30;
}

const char *inspector_tabextras(t_object *)
{
    return "@scrollmode 1 @tabcolor 0.9 0.9 0.9 1.";
}

t_symbol *inspector_clueclass(t_object *)
{
    return gensym("defaults");
}

t_symbol *inspector_toolbarid(t_object *)
{
    return gensym("defaultswindow");
}

long inspector_customize(t_object *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, gensym("name_width"), 240);
    return 0;
}

void add_inspector_messages(t_class *c)
{
    // ATOMTYPE_CANT keeps these from being called by typed messages: their arguments are C
    // pointers, not atoms.
    class_addmethod(c, (method)inspector_title, "inspector_title", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_color, "inspector_color", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_rect, "inspector_rect", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_tabheight, "inspector_tabheight", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_tabextras, "inspector_tabextras", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_clueclass, "inspector_clueclass", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_toolbarid, "inspector_toolbarid", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)inspector_customize, "inspector_customize", ATOMTYPE_CANT, 0);
}

} // namespace

// ---- shared with the files ----

namespace defaults {

// While this is on, entry_set stores and notifies as usual but does not set g_dirty, so that
// reading values back does not count as a change by the user.
bool g_restoring = false;
bool g_dirty = false;

// Makes and registers the class on the first call and returns the same one afterwards. A failed
// class_new leaves s_class null, so the next call tries again.
t_class *defaults_class(void)
{
    if (s_class)
        return s_class;
    t_class *c = class_new("defaults", (method)defaults_new, (method)defaults_free, sizeof(t_defaults), nullptr,
                           ATOMTYPE_GIMME, 0);
    if (!c)
        return nullptr;
    // Entries are attributes added to each object, and they are kept in the field at this offset.
    // It has to be known before the first object is made.
    class_obexoffset_set(c, offsetof(t_defaults, d_obex));
    class_addmethod(c, (method)defaults_loadskin_msg, "loadskin", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)defaults_saveskin_msg, "saveskin", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)defaults_defaultdefaults_msg, "defaultdefaults", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)defaults_dumpclass_msg, "dumpclass", ATOMTYPE_SYMBOL, ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)defaults_initnameddefault, "initnameddefault", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)defaults_createoverridenprototype, "createoverridenprototype", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)defaults_command_enable, "command_enable", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)defaults_notify, "notify", ATOMTYPE_CANT, 0);
    add_inspector_messages(c);
    class_register(gensym("nobox"), c);
    s_class = c;
    return c;
}

t_dictionary *registered(void)
{
    t_class *c = defaults_class();
    return c ? dictionary_prototypefromclass(c) : nullptr;
}

t_object *entry(t_object *x, t_symbol *entryname)
{
    // Null arguments answer null, so that callers can pass the result of defaults_getinstance or
    // of another look-up unchecked.
    return x && entryname ? object_attr_get(x, entryname) : nullptr;
}

// Gives the atom as stored: an object in it still belongs to the entry and must not be freed or
// changed by a caller that merely reads. False means a null entry, one without a "value"
// attribute, or an empty value.
bool entry_value(t_object *e, t_atom *value)
{
    auto *v = e ? (t_attr *)object_attr_get(e, sym_value()) : nullptr;
    if (!v)
        return false;
    // The value's own storage, read at once when it is the plain kind.
    if (v->type == names().atom && v->get == (method)attribute_method_get) {
        // The cast holds because the plain getter works on this record; an attribute of another
        // type or with its own getter goes the longer way below.
        auto *stored = (_attr_attribute *)v;
        if (stored->size < 1 || !stored->data)
            return false;
        *value = *(t_atom *)stored->data;
        return true;
    }
    // The getter is offered the caller's atom as storage for one atom. If it returns memory of its
    // own instead, the first atom is copied out and that memory is freed.
    long ac = 1;
    t_atom *av = value;
    if (object_attr_getvalueof(e, sym_value(), &ac, &av) != ERR_NONE || ac < 1)
        return false;
    if (av != value) {
        *value = *av;
        sysmem_freeptr(av);
    }
    return true;
}

// Stores without telling anyone, which is why entry_set notifies first and defaults_register can
// restore a kept value silently. An empty list, or an entry without a value, changes nothing.
void entry_store(t_object *e, long ac, t_atom *av)
{
    t_atom current;
    if (!entry_value(e, &current) || ac < 1)
        return;
    entries_changed();
    if (atom_gettype(&current) == ATOMTYPE_OBJECT && atomisatomarray(&current)) {
        // The array object stays and its contents change, so an array entry remains one even for a
        // single atom: four atoms overwritten by one leave an array of size 1.
        atomarray_setatoms((t_atomarray *)atom_getobj(&current), ac, av);
        return;
    }
    if (ac == 1) {
        object_attr_setvalueof(e, sym_value(), 1, av);
        return;
    }
    // Several atoms do not fit in one value atom: storing three over a plain number makes an atom
    // array of three, which the entry then owns.
    t_atom array;
    atom_setobj(&array, (t_object *)atomarray_new(ac, av));
    object_attr_setvalueof(e, sym_value(), 1, &array);
}

// Takes ownership of the entry and replaces one of the same name. If adding fails the entry is
// freed, so the caller must not use it without looking it up again. With a null defaults object it
// stays the caller's.
void add_entry(t_object *x, t_object *e)
{
    if (!x || !e)
        return;
    entries_changed();
    t_symbol *name = ((t_attr *)e)->name;
    if (t_object *old = object_attr_get(x, name)) {
        t_atom v;
        // The value is read and its object freed while the old entry still exists; after
        // object_deleteattr it could not be reached.
        if (entry_value(old, &v) && atom_gettype(&v) == ATOMTYPE_OBJECT)
            object_free((t_object *)atom_getobj(&v));   // the entry's own atom array
        object_deleteattr(x, name);
    }
    if (object_addattr(x, e) != ERR_NONE)
        object_free(e);
}

} // namespace defaults

// ---- services ----

t_object *defaults_getinstance(void)
{
    // Made at the first request and kept. The symbol "defs" is bound to it, so it can also be
    // reached by that name.
    if (s_instance)
        return s_instance;
    if (!defaults::defaults_class())
        return nullptr;
    s_instance = (t_object *)defaults_new(nullptr, 0, nullptr);
    if (s_instance)
        gensym("defs")->s_thing = s_instance;
    return s_instance;
}

// The category of the class; loaded says the class is there (or registering
// now, when it cannot be found by name yet).
static t_symbol *category_for(t_symbol *classname, bool loaded)
{
    if (!classname)
        return gensym("");
    // Patchers have a fixed category, decided before any search for an icon.
    if (classname == gensym("jpatcher"))
        return gensym("Patcher");
    // A class's category does not change once it is known: every attribute
    // of a class registering would otherwise search for its icon again.
    static std::mutex lock;
    static std::unordered_map<t_symbol *, t_symbol *> known;
    {
        // The lock covers just the table, not the file search below. Two threads asking for the
        // same class may both search, and then both store their result.
        std::lock_guard<std::mutex> guard(lock);
        if (auto it = known.find(classname); it != known.end())
            return it->second;
    }
    t_symbol *category = gensym("");
    char name[MAX_PATH_CHARS];
    snprintf(name, sizeof name, "%s.svg", classname->s_name);
    short path = 0;
    t_fourcc type = 0;
    // If "toggle.svg" is found, the category is the symbol "toggle.svg"; otherwise a loaded class
    // gives "toggle", and a class not loaded gives the empty symbol.
    if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
        category = gensym(name);
    else if (loaded)
        category = classname;
    // An empty category is not remembered, because the class may be loaded later and then has one.
    if (*category->s_name) {
        std::lock_guard<std::mutex> guard(lock);
        known[classname] = category;
    }
    return category;
}

t_symbol *defaults_category(t_symbol *classname)
{
    return category_for(classname, classname && (class_findbyname(gensym("box"), classname) ||
                                                 class_findbyname(gensym("nobox"), classname)));
}

// Makes an entry and records its value as the registered default. The entry belongs to the caller,
// who adds it to a defaults object with add_entry. An object in the value passes to the entry.
t_object *defaults_define(t_symbol *classname, t_symbol *attrname, t_symbol *label, t_symbol *style,
                          t_symbol *category, long enumcount, t_atom *enumvals, t_atom *value)
{
    if (!classname || !attrname || !value)
        return nullptr;
    t_symbol *name = entry_name(classname, attrname);
    t_object *e = new_entry(name);
    if (!e)
        return nullptr;
    attach(e, "value", gensym("atom"), 1, value);
    attach_sym(e, "label", label_of(label, classname));
    attach_sym(e, "style", style);
    attach_sym(e, "classname", classname);
    attach_sym(e, "attrname", attrname);
    if (enumcount > 0 && enumvals)
        attach(e, "enumvals", gensym("atom"), enumcount, enumvals);
    // A category given by the caller wins; a null or empty one is looked up from the class.
    set_category(e, category && *category->s_name ? category : defaults_category(classname));
    if (t_dictionary *reg = defaults::registered()) {
        // The registered dictionary gets its own clone. With a shared atom array, entry_store
        // would overwrite the registered default each time the entry is set.
        t_atom copy = cloned(value);
        if (atom_gettype(&copy) == ATOMTYPE_OBJECT)
            dictionary_appendatomarray(reg, name, (t_object *)atom_getobj(&copy));
        else
            dictionary_appendatom(reg, name, &copy);
    }
    return e;
}

// As defaults_define, with the value as text: "0.9 0.9 0.9 1." becomes an atom array of four, "12"
// the single number, and null or empty text the long 0.
t_object *defaults_define_parse(const char *classname, const char *attrname, const char *label, const char *style,
                                const char *category, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text ? text : "");
    t_atom value;
    if (ac == 0)
        atom_setlong(&value, 0);
    else if (ac == 1)
        value = av[0];
    else
        atom_setobj(&value, (t_object *)atomarray_new(ac, av));
    // Null strings become the empty symbol, which passes the null checks of defaults_define.
    auto sym = [](const char *s) { return gensym(s ? s : ""); };
    t_object *e = defaults_define(sym(classname), sym(attrname), sym(label), sym(style), sym(category), 0,
                                  nullptr, &value);
    sysmem_freeptr(av);
    return e;
}

// Called with each attribute a class registers. An entry that already has a value is updated, a
// bare one left by the defaults file is rebuilt around its value, and a missing one is made from
// the class.
void defaults_register(t_class *c, t_object *attr)
{
    t_object *x = defaults_getinstance();
    if (!x || !c || !attr)
        return;
    t_symbol *classname = class_nameget(c);
    t_symbol *attrname = ((t_attr *)attr)->name;
    t_symbol *name = entry_name(classname, attrname);
    t_object *e = defaults::entry(x, name);
    t_atom v;
    // A bare entry from the file is a plain attribute without a "value" of its own, so entry_value
    // fails and the rebuilding below takes over.
    if (e && defaults::entry_value(e, &v)) {
        update(c, attr, e, classname, attrname);
        return;
    }
    // An entry kept from the defaults file for a class not loaded then: its
    // value stays, now under the entry the class describes.
    long kc = 0;
    t_atom *kv = nullptr;
    if (e) {
        // The atoms are fetched before the bare entry is deleted, as they go with it.
        object_attr_getvalueof(x, name, &kc, &kv);
        object_deleteattr(x, name);
        entries_changed();
    }
    // Null for an attribute marked "nodefaultname": a bare entry deleted above is then not
    // replaced.
    t_object *made = from_class(c, attr, classname, attrname);
    if (made) {
        defaults::add_entry(x, made);
        // The kept atoms go over the prototype's value through entry_store, so patchers are not
        // notified and g_dirty stays as it is.
        if (kc > 0)
            defaults::entry_store(made, kc, kv);
    }
    sysmem_freeptr(kv);
}

// The value atom of the Object Defaults' entry of the class attribute,
// remembered (found or not) until an entry changes: every box made asks for
// several. Each thread remembers its own, so that a look-up takes no lock.
static bool global_value(t_symbol *classname, t_symbol *attrname, t_atom *value)
{
    struct t_seen {
        t_symbol *name = nullptr;
        bool found = false;
        // The count starts at 1, so 0 matches no generation.
        uint64_t generation = 0;
        t_atom value{};
    };
    thread_local std::unordered_map<std::pair<t_symbol *, t_symbol *>, t_seen, PairHash> seen;
    // Read before the look-up, so that the remembered result is not filed under a count newer than
    // itself.
    uint64_t generation = s_generation.load(std::memory_order_relaxed);
    t_seen &k = seen[std::make_pair(classname, attrname)];
    if (k.name && k.generation == generation) {
        if (k.found)
            *value = k.value;
        return k.found;
    }
    if (!k.name)
        k.name = entry_name(classname, attrname);
    // Goes to the entry itself when the pair is new or the count has moved; the name is kept,
    // since it does not depend on the entries.
    k.found = defaults::entry_value(defaults::entry(defaults_getinstance(), k.name), value);
    // The remembered atom shares its object with the entry. update and add_entry count a change
    // whenever they free such an object, so a new one that frees a value must call entries_changed
    // too.
    if (k.found)
        k.value = *value;
    k.generation = generation;   // a change meanwhile leaves it out of date
    return k.found;
}

t_err defaults_getatom(t_object *defaults, t_symbol *classname, t_symbol *attrname, t_atom *value)
{
    if (!defaults || !classname || !attrname || !value)
        return ERR_GENERIC;
    // Both names share the defaults entered under "newobj".
    if (classname == names().newex)
        classname = names().newobj;
    // The remembered values belong to the Object Defaults alone; a local object is looked up
    // directly each time.
    if (defaults == s_instance)
        return global_value(classname, attrname, value) ? ERR_NONE : ERR_GENERIC;
    return defaults::entry_value(defaults::entry(defaults, entry_name(classname, attrname)), value) ? ERR_NONE
                                                                                                      : ERR_GENERIC;
}

// Finds the default for an attribute of x: first in a defaults object attached to x, else in the
// one of the patcher bound to "#P", and in the Object Defaults when neither offers an entry. On
// ERR_GENERIC the outputs must not be used.
t_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *ac, t_atom **av, char *mustfree)
{
    if (!x || !attrname || !ac || !av || !mustfree)
        return ERR_GENERIC;
    t_symbol *classname = object_classname(x);
    t_object *local = nullptr;
    if (object_obex_lookup(x, names().defaults, &local) != ERR_NONE || !local)
        if (t_object *patcher = names().patcher->s_thing)
            object_obex_lookup(patcher, names().defaults, &local);
    t_object *e = local ? defaults::entry(local, entry_name(classname, attrname)) : nullptr;
    t_atom value;
    // A local defaults object without this entry falls back to the Object Defaults. A local entry
    // that exists but has no value is an error and does not fall back.
    if (e ? !defaults::entry_value(e, &value) : !global_value(classname, attrname, &value))
        return ERR_GENERIC;
    if (atom_gettype(&value) == ATOMTYPE_OBJECT && atomisatomarray(&value)) {
        *mustfree = 0;
        // The atoms are the entry's own array: the caller must neither free nor change them. A
        // single value comes as a copy instead, with mustfree 1.
        return atomarray_getatoms((t_atomarray *)atom_getobj(&value), ac, av);
    }
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av)
        return ERR_GENERIC;
    **av = value;
    *ac = 1;
    *mustfree = 1;
    return ERR_NONE;
}

// The default's atoms handed to fn; false when there is none.
template <class Fn>
static bool with_default(t_object *x, t_symbol *attrname, Fn fn)
{
    long dc = 0;
    t_atom *dv = nullptr;
    char mustfree = 0;
    if (defaults_attr_getvalueof(x, attrname, &dc, &dv, &mustfree) != ERR_NONE)
        return false;
    // The atoms may be freed right after the call, so fn must not keep the pointer.
    bool result = fn(dc, dv);
    if (mustfree)
        sysmem_freeptr(dv);
    return result;
}

long defaults_compareatoms(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    // Without a default the answer is 0, the same as for a different value.
    return with_default(x, attrname, [&](long dc, t_atom *dv) { return same_atoms(ac, av, dc, dv); }) ? 1 : 0;
}

long defaults_comparevalue(t_object *x, t_symbol *attrname)
{
    // A zero count and a null pointer ask the getter to allocate the atoms, which are freed after
    // the comparison.
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || object_attr_getvalueof(x, attrname, &ac, &av) != ERR_NONE)
        return 0;
    long result = defaults_compareatoms(x, attrname, ac, av);
    sysmem_freeptr(av);
    return result;
}

long defaults_comparecolor(t_object *x, t_symbol *attrname, const t_jrgba *color)
{
    if (!color)
        return 0;
    return with_default(x, attrname, [&](long dc, t_atom *dv) {
               const double rgba[4] = {color->red, color->green, color->blue, color->alpha};
               if (dc != 4)
                   return false;
               for (int i = 0; i < 4; i++)
                   if ((float)rgba[i] != (float)atom_getfloat(dv + i))
                       return false;
               return true;
           })
               ? 1
               : 0;
}

// Moves an object along with its default if it still stands at the old one. When a default goes
// from 12 to 14, a box at 12 becomes 14 and a box set to 10 keeps its 10.
void defaults_setdefaultvalue(t_object *x, const t_defaults_change *change)
{
    if (!x || !change || !change->c_attrname)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, change->c_attrname, &ac, &av) != ERR_NONE)
        return;
    bool at_old = same_atoms(ac, av, change->c_oldcount, change->c_oldvalue);
    sysmem_freeptr(av);
    if (at_old)
        object_attr_setvalueof(x, change->c_attrname, change->c_newcount, change->c_newvalue);
}

// ---- the answers to the seams ----

namespace defaults {

const t_defaults_seam *kernel_answers(void)
{
    // The last answer gives out the change count, so that a caller can remember values by it as
    // global_value does. The table is static, so the pointer stays valid.
    static const t_defaults_seam table = {defaults_register, defaults_getinstance, defaults_getatom,
                                          [] { return s_generation.load(std::memory_order_relaxed); }};
    return &table;
}

void shell_setdefaultvalue(t_object *x, void *change)
{
    // The pointer must be a t_defaults_change; the untyped parameter leaves nothing for the
    // compiler to check.
    defaults_setdefaultvalue(x, (const t_defaults_change *)change);
}

bool shell_comparevalue(t_object *x, t_symbol *attrname, long ac, t_atom *av)
{
    return defaults_compareatoms(x, attrname, ac, av) != 0;
}

} // namespace defaults
