// Old-style class installation: set-up code describes a class through a
// set-up record (c_setup, setup, addmess ...) and c_install turns it into a
// class record with its method list, filed in "box" or "nobox".
// Installation runs on the main thread only; the record stack is unlocked.
#include "core/kernel/objects/legacy.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/kernel/seams/files_seam.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/class_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/liveness_runtime.h"

char g_zun_memislow = 0;

namespace {

constexpr size_t k_install_grow = 10;
constexpr int k_ctor_types_max = 6;
constexpr int k_mess_types_max = 7;
constexpr long k_setup_class_flags = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;

// One class installation in progress; installations nest, so the records
// form a stack whose top is s_util_zun_install.
struct t_install {
    std::vector<t_messlist> entries;      // methods in the order they were added
    t_class tmpl{};                       // the class record being described
    std::vector<t_symbol *> aliases;      // newest first
    t_messlist *newmess = nullptr;        // constructor entry given to c_setup
    t_symbol *filename = nullptr;         // the file being loaded, as given to c_setup
    long result = 0;
    short path = 0;                       // folder of the external, 0 for built-in
    t_messlist **ident = nullptr;         // class variable given to setup
    std::unique_ptr<t_install> below;
    method ctor = nullptr;
    char ctor_types[8] = {};
    bool refused = false;
};

std::unique_ptr<t_install> s_util_zun_install;

t_install *install_top()
{
    return s_util_zun_install.get();
}

// The class layer records the load path of classes filed while an
// installation with a path runs.
void install_publish_path()
{
    g_class_install_path = s_util_zun_install ? s_util_zun_install->path : 0;
}

t_install *install_new()
{
    auto rec = std::unique_ptr<t_install>(new (std::nothrow) t_install);
    if (!rec)
        return nullptr;
    try {
        rec->entries.reserve(k_install_grow);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    rec->below = std::move(s_util_zun_install);
    s_util_zun_install = std::move(rec);
    return install_top();
}

void alias_install(t_install *in)
{
    in->aliases.clear();
}

// Pops the top record and returns its result.
long install_free()
{
    if (!s_util_zun_install)
        return 0;
    long result = s_util_zun_install->result;
    alias_install(s_util_zun_install.get());
    s_util_zun_install = std::move(s_util_zun_install->below);
    install_publish_path();
    return result;
}

// Appends a method entry; null when the entry block cannot grow.
t_messlist *install_add(t_install *in)
{
    try {
        if (in->entries.size() == in->entries.capacity())
            in->entries.reserve(in->entries.capacity() + k_install_grow);
        in->entries.push_back(t_messlist{});
    } catch (const std::bad_alloc &) {
        debug_printf("out of memory while creating a class\n");
        return nullptr;
    }
    return &in->entries.back();
}

t_install *install_current(const char *caller)
{
    t_install *in = install_top();
    if (!in)
        bug("%s: no class installation in progress", caller);
    return in;
}

// Reads up to max type codes from a 0-terminated list into types.
void read_types(char *types, int max, int first, va_list ap)
{
    int t = first;
    for (int i = 0; i < max && t; i++) {
        types[i] = (char)t;
        t = va_arg(ap, int);
    }
}

void add_entry(const char *caller, method f, t_symbol *s, const char *types)
{
    t_install *in = install_current(caller);
    if (!in)
        return;
    t_messlist *m = install_add(in);
    if (!m)
        return;
    m->m_sym = s;
    m->m_fun = f;
    strncpy(m->m_type, types, k_mess_types_max);
    m->m_type[k_mess_types_max] = 0;
}

void add_entry1(const char *caller, method f, t_symbol *s, char type)
{
    const char types[2] = {type, 0};
    add_entry(caller, f, s, types);
}

// A file name without an external's suffix.
t_symbol *strip_suffix(t_symbol *name)
{
    t_symbol *bare = class_strip_external_suffix(name);
    return bare ? bare : name;
}

bool has_entry(const t_install *in, t_symbol *s)
{
    for (const t_messlist &m : in->entries)
        if (m.m_sym == s)
            return true;
    return false;
}

t_class *class_record_new()
{
    auto *c = (t_class *)sysmem_newptrclear(sizeof(t_class));
    if (c)
        return c;
    g_zun_memislow = 1;
    c = (t_class *)sysmem_newptrclear(sizeof(t_class));
    if (!c)
        debug_printf("out of memory while creating a class\n");
    return c;
}

// The method list: header entry, the installation's entries, terminator.
t_messlist *messlist_build(t_install *in, t_class *c)
{
    size_t n = in->entries.size();
    auto *list = (t_messlist *)sysmem_newptrclear((long)((n + 2) * sizeof(t_messlist)));
    if (!list)
        return nullptr;
    list[0].m_sym = (t_symbol *)c;
    if (n)
        memcpy(list + 1, in->entries.data(), n * sizeof(t_messlist));
    return list;
}

// When the creation object has a constructor of the class's name, the
// class is a box class and that entry makes its instances.
void adopt_creation_constructor(t_class *c)
{
    t_object *creator = gensym("#N")->s_thing;
    if (!creator || !c->c_sym || !object_isalive(creator))
        return;
    t_messlist *m = creator->o_messlist;
    for (int i = 0; m[i].m_sym; i++) {
        if (i >= 3 && m[i].m_sym == c->c_sym) {
            c->c_flags |= CLASS_FLAG_BOX;
            c->c_newmess = &m[i];
            return;
        }
    }
}

void class_file(t_class *c)
{
    if (!c->c_sym) {
        bug("c_install: class without a name is not filed");
        return;
    }
    if (c->c_flags & CLASS_FLAG_BOX)
        box_class_register(c);
    else
        class_doregister(gensym("nobox"), c);
}

// Builds the class record and its list, stores the list at addr and files
// the class. Returns the class, or null when memory ran out.
t_class *install_build(t_install *in, t_messlist **addr)
{
    t_class *c = class_record_new();
    if (!c)
        return nullptr;
    *c = in->tmpl;
    if ((c->c_flags & CLASS_FLAG_BOX) || in->path) {
        t_symbol *sendbox = gensym("sendbox");
        if (!has_entry(in, sendbox))
            add_entry1("c_install", as_method(object_sendbox), sendbox, ATOMTYPE_GIMME);
    }
    t_messlist *list = messlist_build(in, c);
    if (!list) {
        debug_printf("out of memory while creating a class\n");
        sysmem_freeptr(c);
        return nullptr;
    }
    t_messlist *old = *addr;
    *addr = list;
    if (old) {
        // Installed before: instances of the old list keep working, and the
        // class record they know stays the class.
        list[0] = old[0];
        sysmem_freeptr(c);
        class_markselectors((t_class *)old[0].m_sym, list);
        return (t_class *)old[0].m_sym;
    }
    c->c_messcount = (long)in->entries.size() + 2;
    class_markselectors(c, list);
    c->c_messlist = list;
    if (!c->c_newmess)
        c->c_newmess = list;
    if (in->path) {
        class_setpath(c, in->path);
        c->c_flags |= CLASS_FLAG_BOX;
        // Set-up code renames the file name to the class name; the alias
        // comes from the file the class was loaded from.
        check_alias(in->filename ? in->filename : c->c_filename, c->c_sym);
    } else {
        adopt_creation_constructor(c);
    }
    class_file(c);
    return c;
}

void install_aliases(t_install *in, t_class *c)
{
    for (t_symbol *name : in->aliases) {
        auto *copy = (t_class *)sysmem_newptr(sizeof(t_class));
        if (!copy)
            return;
        *copy = *c;
        copy->c_sym = name;
        copy->c_flags |= CLASS_FLAG_ALIAS;
        t_symbol *space = gensym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox");
        if (class_doregister(space, copy) != ERR_NONE)
            sysmem_freeptr(copy);
    }
}

} // namespace

// ---- starting and describing an installation ----

void c_setup(t_messlist *newmess, t_symbol *name, short path, t_symbol *filename)
{
    t_install *in = install_new();
    if (!in) {
        debug_printf("out of memory while creating a class\n");
        return;
    }
    in->newmess = newmess;
    in->path = path;
    in->tmpl.c_sym = name;
    in->tmpl.c_filename = filename;
    in->filename = filename;
    install_publish_path();
}

void c_new(t_symbol *name, method freefun, short size, short tiny, short noinlet)
{
    t_install *in = install_current("c_new");
    if (!in)
        return;
    t_messlist *keep_newmess = in->tmpl.c_newmess;
    t_class &t = in->tmpl;
    t = t_class{};
    t.c_sym = name;
    t.c_filename = name;
    t.c_freefun = freefun;
    t.c_size = size;
    t.c_tiny = (char)tiny;
    t.c_noinlet = (char)noinlet;
    t.c_newmess = keep_newmess;
}

// setup, addmess and c_addmess: their type codes all come as variable
// arguments (class_internal.h says why).
extern "C" void setup_codes(t_messlist **ident, method makefun, method freefun, short size, method menufun, ...)
{
    t_install *in = install_current("setup");
    if (!in)
        return;
    if (menufun) {
        zun::error("%s: old user interface objects not supported",
                   in->tmpl.c_sym ? in->tmpl.c_sym->s_name : "");
        in->refused = true;
        return;
    }
    if (!in->newmess) {
        bug("extern class install: no newmess defined");
        return;
    }
    va_list ap;
    va_start(ap, menufun);
    memset(in->ctor_types, 0, sizeof in->ctor_types);
    read_types(in->ctor_types, k_ctor_types_max, (short)va_arg(ap, int), ap);
    va_end(ap);
    in->ctor = makefun;
    in->newmess->m_sym = in->tmpl.c_sym;
    in->newmess->m_fun = makefun;
    memcpy(in->newmess->m_type, in->ctor_types, sizeof in->ctor_types);

    c_new(in->tmpl.c_sym, freefun, size, 0, 0);
    auto *copy = (t_messlist *)sysmem_newptr(sizeof(t_messlist));
    if (copy)
        *copy = *in->newmess;
    in->tmpl.c_flags = k_setup_class_flags;
    in->tmpl.c_newmess = copy;
    in->ident = ident;
}
ZUN_SECOND_NAME(setup, setup_codes);

void class_setname(const char *name, const char *filename)
{
    t_install *in = install_current("class_setname");
    if (!in)
        return;
    in->tmpl.c_sym = name ? gensym(name) : nullptr;
    in->tmpl.c_filename = filename ? gensym(filename) : nullptr;
}

void class_noinlet(t_class **c)
{
    if (c && *c)
        (*c)->c_noinlet = 1;
}

short install_loadingpath(void)
{
    t_install *in = install_top();
    return in ? in->path : 0;
}

// ---- methods ----

extern "C" void addmess_codes(method f, const char *s, ...)
{
    char types[8] = {};
    va_list ap;
    va_start(ap, s);
    read_types(types, k_mess_types_max, (short)va_arg(ap, int), ap);
    va_end(ap);
    add_entry("addmess", f, gensym(s ? s : ""), types);
}
ZUN_SECOND_NAME(addmess, addmess_codes);

extern "C" void c_addmess_codes(method f, t_symbol *s, ...)
{
    char types[8] = {};
    va_list ap;
    va_start(ap, s);
    read_types(types, k_mess_types_max, (short)va_arg(ap, int), ap);
    va_end(ap);
    add_entry("c_addmess", f, s ? s : gensym(""), types);
}
ZUN_SECOND_NAME(c_addmess, c_addmess_codes);

void addbang(method f)
{
    add_entry("addbang", f, gensym("bang"), "");
}

void addint(method f)
{
    add_entry1("addint", f, gensym("int"), ATOMTYPE_LONG);
}

void addfloat(method f)
{
    add_entry1("addfloat", f, gensym("float"), ATOMTYPE_FLOAT);
}

void addlist(method f)
{
    add_entry1("addlist", f, gensym("list"), ATOMTYPE_GIMME);
}

void addanything(method f)
{
    add_entry1("addanything", f, gensym("anything"), ATOMTYPE_GIMME);
}

static short numbered_method(short n)
{
    if (n >= 1 && n <= 9)
        return n;
    zun::error("inlet method out of range");
    return 1;
}

void addinx(method f, short n)
{
    char name[4] = {'i', 'n', (char)('0' + numbered_method(n)), 0};
    add_entry1("addinx", f, gensym(name), ATOMTYPE_LONG);
}

void addftx(method f, short n)
{
    char name[4] = {'f', 't', (char)('0' + numbered_method(n)), 0};
    add_entry1("addftx", f, gensym(name), ATOMTYPE_FLOAT);
}

// ---- aliases ----

void alias(const char *name)
{
    t_install *in = install_current("alias");
    if (!in || !name)
        return;
    in->aliases.insert(in->aliases.begin(), gensym(name));
}

void check_alias(t_symbol *filename, t_symbol *classname)
{
    if (!filename || !classname || filename == classname)
        return;
    t_symbol *bare = strip_suffix(filename);
    if (bare != classname)
        alias(bare->s_name);
}

// ---- finishing ----

long c_install(t_messlist **ident)
{
    t_install *in = install_current("c_install");
    if (!in)
        return 0;
    if (in->refused)
        return install_free();
    t_messlist **addr = ident ? ident : in->ident;
    t_class *c = nullptr;
    if (addr) {
        c = install_build(in, addr);
    } else if (t_symbol *file = in->filename ? in->filename : in->tmpl.c_filename) {
        // No class variable: the class was filed by its own set-up code.
        c = class_getifloaded(gensym("box"), strip_suffix(file));
    }
    if (c) {
        if (auto names = files_seam().makealiases)
            names(in->filename ? in->filename : c->c_filename);
        install_aliases(in, c);
    }
    return install_free();
}

long legacy_classload(t_symbol *classname)
{
    auto load = files_seam().classload;
    return load && classname ? load(classname) : -1;
}

// ---- instances ----

static void *obj_new_imp(t_messlist **ident, method setupfn, bool box)
{
    if (!ident)
        return nullptr;
    if (!*ident && setupfn) {
        t_messlist newmess{};
        c_setup(&newmess, nullptr, 0, nullptr);
        if (!install_top())
            return nullptr;
        reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)(void)>(setupfn))(nullptr);
        if (box)
            install_top()->tmpl.c_flags |= CLASS_FLAG_BOX;
        c_install(ident);
    }
    return *ident ? c_newobject(*ident) : nullptr;
}

void *obj_new(t_messlist **ident, method setupfn)
{
    return obj_new_imp(ident, setupfn, false);
}

void *box_obj_new(t_messlist **ident, method setupfn)
{
    return obj_new_imp(ident, setupfn, true);
}

void *c_newobject(t_messlist *ml)
{
    if (!ml || !ml[0].m_sym)
        return nullptr;
    auto *c = (t_class *)ml[0].m_sym;
    // Written once: other threads read it while they send to the class's
    // objects, so making one more object must not write it again.
    if (c->c_messlist != ml) {
        class_markselectors(c, ml);
        c->c_messlist = ml;
    }
    return object_alloc(c);
}

void *newobject(t_messlist *ml)
{
    return c_newobject(ml);
}

void obj_header(t_object *x, t_messlist *ml)
{
    if (!x || !ml)
        return;
    x->o_messlist = ml;
    x->o_magic = OBJECT_MAGIC;
    if (!ob_class(x)->c_tiny) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    liveness_add(x);
}

void *newinstance(t_symbol *s, short ac, t_atom *av)
{
    t_object *creator = gensym("#N")->s_thing;
    if (!s || !creator)
        return nullptr;
    return typedmess(creator, s, ac, av);
}
