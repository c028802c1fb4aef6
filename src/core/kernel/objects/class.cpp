// Classes: the class record, its method list and its table of extras, and
// the filing of classes in name spaces. Dispatch finds methods here; object
// creation finds constructors here.
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/class_internal.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_lookupmemo_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/obex_internal.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/seams/defaults_seam.h"

t_messlist g_mess_nonmethod;
t_messlist g_mess_free;
t_messlist g_mess_attr_getdump;
t_messlist g_mess_attr_set;

short g_class_install_path = 0;

static t_hashtab *s_namespaces = nullptr;   // name-space symbol -> table of classes

void *method_true(void *)
{
    return (void *)1;
}

void *method_false(void *)
{
    return nullptr;
}

// Reads up to max 0-terminated type codes from a va_list into types.
static void read_types(char *types, int max, int first, va_list ap)
{
    int t = first;
    for (int i = 0; i < max && t; i++) {
        types[i] = (char)t;
        t = va_arg(ap, int);
    }
}

static void messlist_set(t_messlist *m, t_symbol *s, method fn, const char *types)
{
    m->m_sym = s;
    m->m_fun = fn;
    memset(m->m_type, 0, sizeof(m->m_type));
    for (int i = 0; types && i < 7 && types[i]; i++)
        m->m_type[i] = types[i];
}

// class_new: its constructor's type codes all come as variable arguments
// (class_internal.h says why).
extern "C" t_class *class_new_codes(const char *name, method mnew, method mfree, long size, method mmenu, ...)
{
    auto *c = (t_class *)sysmem_newptrclear(sizeof(t_class));
    auto *ctor = (t_messlist *)sysmem_newptrclear(sizeof(t_messlist));
    auto *list = (t_messlist *)sysmem_newptrclear(3 * sizeof(t_messlist));
    if (!c || !ctor || !list) {
        post("class_new: could not allocate messlist handle");
        sysmem_freeptr(c);
        sysmem_freeptr(ctor);
        sysmem_freeptr(list);
        return nullptr;
    }
    c->c_sym = gensym(name ? name : "");
    c->c_filename = c->c_sym;
    c->c_freefun = mfree;
    c->c_size = size;
    c->c_menufun = mmenu;

    char types[8] = {};
    va_list ap;
    va_start(ap, mmenu);
    read_types(types, 6, (short)va_arg(ap, int), ap);
    va_end(ap);
    messlist_set(ctor, c->c_sym, mnew, types);
    c->c_newmess = ctor;

    // Entry 0 holds the class itself, so that an instance finds its class
    // one entry before the method-list pointer it carries.
    list[0].m_sym = (t_symbol *)c;
    uint32_t tag = MESSLIST_OBEX_TAG;
    memcpy(list[0].m_type, &tag, sizeof(tag));
    const char classname_types[] = {ATOMTYPE_CANT, 0};
    messlist_set(&list[1], gensym("classname"), (method)object_classname, classname_types);
    c->c_messlist = list;
    c->c_messcount = 3;
    class_markselectors(c, list);
    return c;
}
ZUN_SECOND_NAME(class_new, class_new_codes);

// The bit a selector takes in a class's selector mask.
static uint64_t selector_bit(const t_symbol *s)
{
    return uint64_t(1) << (((uint64_t)(uintptr_t)s * 0x9E3779B97F4A7C15ull) >> 58);
}

void class_markselectors(t_class *c, const t_messlist *list)
{
    uint64_t bits = 0;
    for (const t_messlist *m = list + 1; m->m_sym; m++)
        bits |= selector_bit(m->m_sym);
    std::atomic_ref<uint64_t>(c->c_messmask).fetch_or(bits, std::memory_order_relaxed);
}

// The entry of the list (not the methods table) bound to the selector. Most
// look-ups ask for a method the class lacks; the mask answers those without
// a walk. An alias shares its list with the class it copies, which may add
// methods the alias's own mask never saw: its list is always walked.
static t_messlist *messlist_find(t_class *c, t_symbol *s)
{
    // Read as a shared word: another thread may be setting the class's
    // purge mark in the same flags.
    const long flags = std::atomic_ref<long>(c->c_flags).load(std::memory_order_relaxed);
    if (!(flags & CLASS_FLAG_ALIAS) &&
        !(std::atomic_ref<uint64_t>(c->c_messmask).load(std::memory_order_relaxed) & selector_bit(s)))
        return nullptr;
    for (t_messlist *m = c->c_messlist + 1; m->m_sym; m++)
        if (m->m_sym == s)
            return m;
    return nullptr;
}

t_messlist messlist_entry_v(const char *name, method m, va_list ap)
{
    char types[8] = {};
    read_types(types, 7, va_arg(ap, int), ap);
    t_messlist entry;
    messlist_set(&entry, gensym(name ? name : ""), m, types);
    return entry;
}

// Method lists a class has outgrown. Instances made before a list moved
// still point into the old one and find their class through its entry 0,
// so the old list stays until the class itself is freed.
namespace {

std::mutex s_retired_lock;
std::unordered_multimap<const t_class *, t_messlist *> s_retired;

void messlist_retire(const t_class *c, t_messlist *list)
{
    std::lock_guard<std::mutex> guard(s_retired_lock);
    s_retired.emplace(c, list);
}

// Frees the lists the class has outgrown; true when the entry lies in one.
bool messlist_free_retired(const t_class *c, const t_messlist *entry)
{
    std::lock_guard<std::mutex> guard(s_retired_lock);
    auto [first, last] = s_retired.equal_range(c);
    bool inside = false;
    for (auto it = first; it != last; ++it) {
        long count = sysmem_ptrsize(it->second) / (long)sizeof(t_messlist);
        inside = inside || (entry >= it->second && entry < it->second + count);
        sysmem_freeptr(it->second);
    }
    s_retired.erase(first, last);
    return inside;
}

} // namespace

// Appends an entry before the terminator. A full list moves to one twice
// its size, so that a class with many methods moves only a few times.
static t_err messlist_append(t_class *c, const t_messlist *entry)
{
    long room = sysmem_ptrsize(c->c_messlist) / (long)sizeof(t_messlist);
    t_messlist *list = c->c_messlist;
    if (c->c_messcount + 1 > room) {
        list = (t_messlist *)sysmem_newptr(2 * (c->c_messcount + 1) * (long)sizeof(t_messlist));
        if (!list)
            return ERR_OUT_OF_MEM;
        memcpy(list, c->c_messlist, c->c_messcount * sizeof(t_messlist));
    }
    list[c->c_messcount - 1] = *entry;
    memset(&list[c->c_messcount], 0, sizeof(t_messlist));
    std::atomic_ref<uint64_t>(c->c_messmask).fetch_or(selector_bit(entry->m_sym), std::memory_order_relaxed);
    if (list != c->c_messlist) {
        messlist_retire(c, c->c_messlist);
        c->c_messlist = list;
    }
    c->c_messcount++;
    return ERR_NONE;
}

t_err class_addmethod(t_class *c, method m, const char *name, ...)
{
    if (!c || !name)
        return ERR_INVALID_PTR;
    va_list ap;
    va_start(ap, name);
    t_messlist entry = messlist_entry_v(name, m, ap);
    va_end(ap);

    attr_class_methods_changed(c);
    // The attribute calls remember whether the class has these methods.
    c->c_attr_get = c->c_attr_gettarget = c->c_attr_getnames = nullptr;
    if (!(c->c_flags & CLASS_FLAG_METHODS_ONLY)) {
        if (t_messlist *old = messlist_find(c, entry.m_sym))
            *old = entry;
        else if (t_err err = messlist_append(c, &entry))
            return err;
    }
    // Kernel classes made before method objects exist keep their methods
    // in the list alone.
    if (!method_object_ready())
        return ERR_NONE;
    t_object *mo = method_object_new_messlist(&entry);
    if (!mo)
        return ERR_OUT_OF_MEM;
    static t_symbol *const methods = gensym("methods");
    return class_sticky(c, methods, entry.m_sym, mo);
}

t_err class_addtypedwrapper(t_class *c, method m, const char *name, ...)
{
    if (!c || !name)
        return ERR_INVALID_PTR;
    auto *entry = (t_messlist *)sysmem_newptr(sizeof(t_messlist));
    if (!entry)
        return ERR_INVALID_PTR;
    va_list ap;
    va_start(ap, name);
    *entry = messlist_entry_v(name, m, ap);
    va_end(ap);
    // The wrappers table owns the entries as memory blocks.
    t_symbol *kind = gensym("typedwrapper");
    auto *table = (t_hashtab *)class_extra_lookup(c, kind);
    if (!table) {
        table = hashtab_new(0);
        if (!table || class_extra_store(c, kind, (t_object *)table)) {
            sysmem_freeptr(entry);
            if (table)
                object_free(table);
            return ERR_INVALID_PTR;
        }
    }
    return hashtab_storeflags(table, entry->m_sym, (t_object *)entry, ITEMFLAG_MEMORY);
}

t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s)
{
    auto *table = (t_hashtab *)class_extra_lookup(c, gensym("typedwrapper"));
    t_object *entry = nullptr;
    if (!table || hashtab_lookup(table, s, &entry))
        return nullptr;
    return (t_messlist *)entry;
}

void class_obexoffset_set(t_class *c, long offset)
{
    if (c)
        c->c_obexoffset = offset;
}

long class_obexoffset_get(t_class *c)
{
    return c ? c->c_obexoffset : 0;
}

t_err class_setpath(t_class *c, short vol)
{
    if (!c)
        return ERR_GENERIC;
    return class_extra_storeflags(c, gensym("filevolume"), (t_object *)(t_ptr_int)vol, ITEMFLAG_DATA);
}

short class_getpath(t_class *c)
{
    return c ? (short)(t_ptr_int)class_extra_lookup(c, gensym("filevolume")) : 0;
}

long class_isexternal(t_class *c)
{
    return class_getpath(c) != 0;
}

t_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *val, long flags)
{
    if (!c || !key || !val)
        return ERR_INVALID_PTR;
    if (!c->c_extra && !(c->c_extra = hashtab_new(0)))
        return ERR_GENERIC;
    return hashtab_storeflags(c->c_extra, key, val, flags);
}

t_err class_extra_store(t_class *c, t_symbol *key, t_object *val)
{
    return class_extra_storeflags(c, key, val, 0);
}

t_object *class_extra_lookup(t_class *c, t_symbol *key)
{
    t_object *val = nullptr;
    if (!c || !c->c_extra)
        return nullptr;
    if (hashtab_memo_lookup(c->c_extra, key, &val))
        return val;
    if (hashtab_lookup(c->c_extra, key, &val))
        return nullptr;
    return val;
}

t_err class_sticky(t_class *c, t_symbol *kind, t_symbol *key, t_object *val)
{
    if (!c || !kind || !key || !val)
        return ERR_INVALID_PTR;
    auto *table = (t_hashtab *)class_extra_lookup(c, kind);
    if (!table) {
        table = hashtab_new(0);
        if (!table)
            return ERR_GENERIC;
        if (class_extra_store(c, kind, (t_object *)table)) {
            object_free(table);
            return ERR_GENERIC;
        }
    }
    return hashtab_store(table, key, val);
}

t_err class_sticky_clear(t_class *c, t_symbol *kind, t_symbol *key)
{
    if (!c || !kind)
        return ERR_INVALID_PTR;
    auto *table = (t_hashtab *)class_extra_lookup(c, kind);
    if (!table)
        return ERR_GENERIC;
    if (!key || key == gensym("all"))
        return hashtab_delete(c->c_extra, kind);
    return hashtab_delete(table, key);
}

t_err class_addadornment(t_class *c, t_object *o)
{
    if (!c || !o)
        return ERR_INVALID_PTR;
    if (class_sticky(c, gensym("adornments"), object_classname(o), o))
        return ERR_INVALID_PTR;
    return ERR_NONE;
}

t_object *class_adornment_get(t_class *c, t_symbol *classname)
{
    auto *table = (t_hashtab *)class_extra_lookup(c, gensym("adornments"));
    t_object *o = nullptr;
    if (!table || hashtab_lookup(table, classname, &o))
        return nullptr;
    return o;
}

t_err class_free(t_class *c)
{
    if (!c)
        return ERR_INVALID_PTR;
    // An alias shares the list and tables of the class it copies: only the
    // class itself releases them, so nothing is freed twice.
    if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
        if (c->c_attributes)
            object_free(c->c_attributes);
        if (c->c_extra)
            object_free(c->c_extra);
        // Old-style classes keep their constructor entry inside the list.
        bool in_list = c->c_newmess >= c->c_messlist && c->c_newmess < c->c_messlist + c->c_messcount;
        in_list = messlist_free_retired(c, c->c_newmess) || in_list;
        sysmem_freeptr(c->c_messlist);
        if (!in_list)
            sysmem_freeptr(c->c_newmess);
    }
    sysmem_freeptr(c);
    return ERR_NONE;
}

// ---- method look-up ----

t_messlist *class_fastmess(t_class *c, t_symbol *s)
{
    if (!c || !c->c_messlist)
        return nullptr;
    if (c->c_methods && c->c_messcount > 20) {
        t_object *mo = nullptr;
        if (!hashtab_memo_lookup(c->c_methods, s, &mo) && hashtab_lookup(c->c_methods, s, &mo))
            return nullptr;
        return mo ? method_object_getmesslist(mo) : nullptr;
    }
    return messlist_find(c, s);
}

t_messlist *class_mess(t_class *c, t_symbol *s)
{
    if (!c || !c->c_messlist)
        return &g_mess_nonmethod;
    if (s == g_mess_free.m_sym)
        return &g_mess_free;
    return class_fastmess(c, s);
}

method class_method(t_class *c, t_symbol *s)
{
    if (!c || !c->c_messlist)
        return (method)method_false;
    if (s == g_mess_free.m_sym)
        return (method)object_free;
    t_messlist *m = class_fastmess(c, s);
    return m ? m->m_fun : (method)method_false;
}

t_object *class_getmethod_object(t_class *c, t_symbol *s)
{
    t_object *mo = nullptr;
    if (!c || !c->c_methods || hashtab_lookup(c->c_methods, s, &mo))
        return nullptr;
    return mo;
}

t_object *class_attr_get(t_class *c, t_symbol *attrname)
{
    return class_attr_find(c, attrname);
}

// ---- names and name spaces ----

t_symbol *class_nameget(t_class *c)
{
    return c ? c->c_sym : nullptr;
}

t_class *object_class(void *x)
{
    if (!x || !((t_object *)x)->o_messlist)
        return nullptr;
    return ob_class(x);
}

t_symbol *object_classname(void *x)
{
    t_class *c = object_class(x);
    return c && c->c_sym ? c->c_sym : ps_nothing;
}

long object_classname_compare(void *x, t_symbol *name)
{
    return object_classname(x) == name;
}

long class_symcompare(t_class *c, t_symbol *name)
{
    return c && c->c_sym == name;
}

long class_symcompare_casefree(t_class *c, t_symbol *name)
{
    return c && name && strcasecmp(c->c_sym->s_name, name->s_name) == 0;
}

t_symbol *class_namespace(t_class *c)
{
    if (!c || (c->c_flags & CLASS_FLAG_ALIAS))
        return ps_nothing;
    auto *ns = (t_symbol *)class_extra_lookup(c, gensym("namespace"));
    return ns ? ns : ps_nothing;
}

t_symbol *object_namespace(t_object *x)
{
    return class_namespace(object_class(x));
}

t_hashtab *class_namespace_fromsym(t_symbol *name_space)
{
    if (!s_namespaces || !name_space)
        return nullptr;
    t_object *table = nullptr;
    if (hashtab_lookup(s_namespaces, name_space, &table) == 0)
        return (t_hashtab *)table;
    table = (t_object *)hashtab_new(0);
    if (table && hashtab_storeflags(s_namespaces, name_space, table, ITEMFLAG_KEEP)) {
        object_free(table);
        return nullptr;
    }
    return (t_hashtab *)table;
}

t_err class_namespace_getclassnames(t_symbol *name_space, long *kc, t_symbol ***kv)
{
    if (!kc || !kv)
        return ERR_INVALID_PTR;
    *kc = 0;
    *kv = nullptr;
    t_hashtab *table = class_namespace_fromsym(name_space ? name_space : gensym("nobox"));
    return table ? hashtab_getkeys(table, kc, kv) : ERR_GENERIC;
}

static t_class *namespace_lookup(t_hashtab *table, t_symbol *name)
{
    t_object *c = nullptr;
    if (!table || !name || hashtab_lookup(table, name, &c))
        return nullptr;
    return (t_class *)c;
}

// The class name without an external's file suffix, or null when it has none.
t_symbol *class_strip_external_suffix(t_symbol *name)
{
    static const char *const suffixes[] = {".zno"};
    size_t len = strlen(name->s_name);
    for (const char *suffix : suffixes) {
        size_t sl = strlen(suffix);
        if (len > sl && strcasecmp(name->s_name + len - sl, suffix) == 0)
            return gensym(std::string(name->s_name, len - sl).c_str());
    }
    return nullptr;
}

static t_symbol *sym_nobox()
{
    static t_symbol *const s = gensym("nobox");
    return s;
}

// Every box finds its class by name, but the name-space tables stay
// writable (a bundle may file classes at any time) and are read under their
// slot locks. What a look-up found (or that it found nothing) is remembered
// with the change counts of the table of name spaces and of the name
// space's own table: any store into or removal from either ends it. Cells
// are filled side by side from any thread, each under its own sequence
// count, as the look-up memo of read-only tables does.
namespace {

struct ClassMemoCell {
    std::atomic<uint32_t> seq{0};   // odd while a thread fills the cell
    std::atomic<t_symbol *> name_space{nullptr};
    std::atomic<t_symbol *> classname{nullptr};
    std::atomic<t_hashtab *> table{nullptr};
    std::atomic<t_class *> found{nullptr};
    std::atomic<uint64_t> outer{0};   // a table's count starts at 1: 0 never answers
    std::atomic<uint64_t> inner{0};
};

constexpr size_t k_class_memo_cells = 256;
ClassMemoCell s_class_memo[k_class_memo_cells];

uint64_t changes_of(const t_hashtab *x)
{
    return __atomic_load_n(&((const HashtabRecord *)x)->changes, __ATOMIC_ACQUIRE);
}

ClassMemoCell &class_memo_cell(const t_symbol *name_space, const t_symbol *classname)
{
    uint64_t h = ((uint64_t)(uintptr_t)classname ^ ((uint64_t)(uintptr_t)name_space << 7)) * 0x9E3779B97F4A7C15ull;
    return s_class_memo[(h >> 40) & (k_class_memo_cells - 1)];
}

bool class_memo_find(t_symbol *name_space, t_symbol *classname, t_class **found)
{
    const ClassMemoCell &c = class_memo_cell(name_space, classname);
    uint64_t outer = changes_of(s_namespaces);
    // Fields read with acquire and written with release, as in the look-up
    // memo of read-only tables.
    uint32_t before = c.seq.load(std::memory_order_acquire);
    t_symbol *ns = c.name_space.load(std::memory_order_acquire);
    t_symbol *name = c.classname.load(std::memory_order_acquire);
    t_hashtab *table = c.table.load(std::memory_order_acquire);
    t_class *cls = c.found.load(std::memory_order_acquire);
    uint64_t at_outer = c.outer.load(std::memory_order_acquire);
    uint64_t at_inner = c.inner.load(std::memory_order_acquire);
    if ((before & 1) || c.seq.load(std::memory_order_relaxed) != before || ns != name_space ||
        name != classname || at_outer != outer)
        return false;
    // The name space's table is kept by the table of name spaces, never
    // freed: with that table unchanged it is still the one of this name.
    if (changes_of(table) != at_inner)
        return false;
    *found = cls;
    return true;
}

void class_memo_fill(t_symbol *name_space, t_symbol *classname, t_hashtab *table, uint64_t outer, uint64_t inner,
                     t_class *found)
{
    ClassMemoCell &c = class_memo_cell(name_space, classname);
    uint32_t seq = c.seq.load(std::memory_order_relaxed);
    if ((seq & 1) || !c.seq.compare_exchange_strong(seq, seq + 1, std::memory_order_relaxed))
        return;
    c.name_space.store(name_space, std::memory_order_release);
    c.classname.store(classname, std::memory_order_release);
    c.table.store(table, std::memory_order_release);
    c.found.store(found, std::memory_order_release);
    c.outer.store(outer, std::memory_order_release);
    c.inner.store(inner, std::memory_order_release);
    c.seq.store(seq + 2, std::memory_order_release);
}

} // namespace

t_class *class_getifloaded(t_symbol *name_space, t_symbol *classname)
{
    if (!classname || !s_namespaces)
        return nullptr;
    if (!name_space)
        name_space = sym_nobox();
    t_class *c = nullptr;
    if (class_memo_find(name_space, classname, &c))
        return c;
    // The counts are read before the tables, so that a change made
    // meanwhile leaves what is remembered stale.
    uint64_t outer = changes_of(s_namespaces);
    t_hashtab *table = class_namespace_fromsym(name_space);
    if (!table)
        return nullptr;
    uint64_t inner = changes_of(table);
    c = namespace_lookup(table, classname);
    if (!c) {
        if (t_symbol *bare = class_strip_external_suffix(classname))
            c = namespace_lookup(table, bare);
    }
    class_memo_fill(name_space, classname, table, outer, inner, c);
    return c;
}

static t_class *namespace_lookup_casefree(t_hashtab *table, t_symbol *name)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (!table || hashtab_getkeys(table, &count, &keys))
        return nullptr;
    t_class *found = nullptr;
    for (long i = 0; i < count && !found; i++)
        if (strcasecmp(keys[i]->s_name, name->s_name) == 0)
            found = namespace_lookup(table, keys[i]);
    sysmem_freeptr(keys);
    return found;
}

t_class *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    if (t_class *c = class_getifloaded(name_space, classname))
        return c;
    t_hashtab *table = class_namespace_fromsym(name_space ? name_space : gensym("nobox"));
    if (t_class *c = namespace_lookup_casefree(table, classname))
        return c;
    t_symbol *bare = class_strip_external_suffix(classname);
    return bare ? namespace_lookup_casefree(table, bare) : nullptr;
}

// Whether a missing class of this name may be loaded from a file.
static bool may_load(t_symbol *name_space, t_symbol *classname)
{
    if (name_space && name_space != gensym("box"))
        return true;
    if (classname == gensym("patcher") || classname == gensym("p"))
        return false;
    t_object *creator = gensym("#N")->s_thing;
    return !(creator && object_isalive(creator) && class_fastmess(ob_class(creator), classname));
}

static t_class *findbyname(t_symbol *name_space, t_symbol *classname,
                           t_class *(*getifloaded)(t_symbol *, t_symbol *))
{
    if (!classname)
        return nullptr;
    if (t_class *c = getifloaded(name_space, classname))
        return c;
    if (may_load(name_space, classname) && class_load(classname) == ERR_NONE)
        return getifloaded(name_space, classname);
    return nullptr;
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *classname)
{
    return findbyname(name_space, classname, class_getifloaded);
}

t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname)
{
    return findbyname(name_space, classname, class_getifloaded_casefree);
}

long classname_isexternal(t_symbol *classname)
{
    return class_isexternal(class_getifloaded(gensym("box"), classname));
}

short classname_getpath(t_symbol *classname)
{
    return class_getpath(class_getifloaded(gensym("box"), classname));
}

// Loading a class from its plug-in file needs the search path and the
// bundle loader of the file layer, which installs itself as a hook.
t_err class_load(t_symbol *classname)
{
    return legacy_classload(classname) == 0 ? ERR_NONE : ERR_GENERIC;
}

// ---- filing ----

t_err class_doregister(t_symbol *name_space, t_class *c)
{
    if (g_zun_debug)
        post("registering class %s in %s", c->c_sym->s_name, name_space->s_name);
    t_hashtab *table = class_namespace_fromsym(name_space);
    if (!table)
        return ERR_GENERIC;
    if (namespace_lookup(table, c->c_sym))
        return ERR_DUPLICATE;
    if (t_err err = hashtab_storeflags(table, c->c_sym, (t_object *)c, ITEMFLAG_KEEP))
        return err;
    if (c->c_flags & CLASS_FLAG_ALIAS)
        return ERR_NONE;
    t_symbol *ns_key = gensym("namespace");
    if (auto *old = (t_symbol *)class_extra_lookup(c, ns_key)) {
        post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
             old->s_name, name_space->s_name);
        hashtab_chuckkey(c->c_extra, ns_key);
    }
    class_extra_storeflags(c, ns_key, (t_object *)name_space, ITEMFLAG_DATA);
    if (g_class_install_path)
        class_setpath(c, g_class_install_path);
    return ERR_NONE;
}

// Files a box class in "box". Unlike the filing of other classes, a name
// that is taken is reported to the caller.
t_err box_class_register(t_class *c)
{
    return class_doregister(gensym("box"), c);
}

// The attributes a class attribute carries (label, style, default...) are
// the class's as much as the attribute itself: read-only with it.
static void attributes_readonly(t_hashtab_entry *e, void *)
{
    if (e && e->value)
        hashtab_readonly(object_obex_attributes(e->value), 1);
}

t_err class_register(t_symbol *name_space, t_class *c)
{
    if (!c)
        return ERR_INVALID_PTR;
    if (!obex_ready())
        return ERR_GENERIC;
    if (!name_space)
        name_space = gensym("nobox");
    if (c->c_attributes) {
        class_buildprototype(c);
        hashtab_readonly(c->c_attributes, 1);
        hashtab_funall(c->c_attributes, attributes_readonly, nullptr);
    }
    // The "classname" entry is put in the list by class_new, before any
    // methods table exists; the table must answer for it as the list does.
    t_symbol *classname = gensym("classname");
    auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
    t_object *mo = nullptr;
    if (methods && hashtab_lookup(methods, classname, &mo) != 0) {
        if (t_messlist *entry = messlist_find(c, classname))
            if ((mo = method_object_new_messlist(entry)))
                hashtab_store(methods, classname, mo);
    }
    if (c->c_extra) {
        hashtab_readonly(c->c_extra, 1);
        if (auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"))) {
            hashtab_readonly(methods, 1);
            c->c_methods = methods;
        }
    }
    t_symbol *box = gensym("box");
    if (!(c->c_flags & CLASS_FLAG_BOX) && name_space != box)
        return class_doregister(name_space, c);
    c->c_flags |= CLASS_FLAG_BOX;
    class_addmethod(c, (method)object_sendbox, "sendbox", ATOMTYPE_GIMME, 0);
    return box_class_register(c);
}

t_err class_alias(t_class *c, t_symbol *aliasname)
{
    if (!c || !aliasname)
        return ERR_INVALID_PTR;
    auto *alias = (t_class *)sysmem_newptr(sizeof(t_class));
    if (!alias)
        return ERR_GENERIC;
    *alias = *c;
    alias->c_sym = aliasname;
    alias->c_flags |= CLASS_FLAG_ALIAS;
    t_err err = class_doregister(gensym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox"), alias);
    if (err)
        sysmem_freeptr(alias);
    return err;
}

// ---- flags and small queries ----

long class_is_box(t_class *c)
{
    return c && (c->c_flags & CLASS_FLAG_BOX);
}

long class_is_ui(t_class *c)
{
    return c && (c->c_flags & CLASS_FLAG_UIOBJECT) ? 1 : 0;
}

t_err class_set_ui(t_class *c)
{
    if (!c)
        return ERR_INVALID_PTR;
    c->c_flags |= CLASS_FLAG_UIOBJECT;
    return ERR_NONE;
}

void class_touchedflag_set(t_class *c)
{
    if (c)
        c->c_flagbyte |= CLASS_BYTEFLAG_TOUCHED;
}

void class_touchedflag_clear(t_class *c)
{
    if (c)
        c->c_flagbyte &= ~CLASS_BYTEFLAG_TOUCHED;
}

long class_touchedflag_get(t_class *c)
{
    return c ? (c->c_flagbyte & CLASS_BYTEFLAG_TOUCHED) : 0;
}

method class_menufun_get(t_class *c)
{
    return c ? c->c_menufun : nullptr;
}

long class_clonable(t_class *c)
{
    return class_method(c, gensym("object_clone")) != (method)method_false;
}

long object_clonable(t_object *x)
{
    return class_clonable(object_class(x));
}

void class_print_attrs(t_class *c)
{
    cpost("CLASS: %s\n", c && c->c_sym ? c->c_sym->s_name : "undefined");
    attr_class_print(c);
}

t_err class_dumpout_wrap(t_class *c)
{
    return attr_class_dumpout_wrap(c);
}

// Records in the class's prototype the default of every attribute that
// declares one ("default", else "defaultname"); one that names a default
// is registered with the object defaults too.
t_err class_buildprototype(t_class *c)
{
    long count = 0;
    t_symbol **names = nullptr;
    if (!c || !c->c_attributes || hashtab_getkeys(c->c_attributes, &count, &names))
        return ERR_NONE;
    t_symbol *keys[] = {gensym("default"), gensym("defaultname")};
    for (long i = 0; i < count; i++) {
        t_object *attr = class_attr_get(c, names[i]);
        for (t_symbol *key : keys) {
            if (!attr || !object_attr_get(attr, key))
                continue;
            dictionary_appendattribute(dictionary_prototypefromclass(c), names[i], key, attr);
            if (key == keys[1])
                if (auto reg = defaults_seam().register_attr)
                    reg(c, attr);
            break;
        }
    }
    sysmem_freeptr(names);
    return ERR_NONE;
}

// ---- start-up ----

void class_init_namespaces(void)
{
    if (!s_namespaces)
        s_namespaces = hashtab_new(0);
}

bool class_namespaces_ready(void)
{
    return s_namespaces != nullptr;
}
