// Object extensions: where an object keeps its extension (a slot at the
// class's offset, or the first inlet record), the table of per-object data
// with its quick slots, the side record's flags and the reference count.
#include "core/kernel/objects/obex.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "core/kernel/objects/class.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/obex_internal.h"

// The record behind an extension pointer. Its check word is cleared before
// the memory goes back, so a stale slot is told from a live extension. The
// table is made by the first store that needs it: most objects only ever
// use the side record and the quick slots. Hash-table calls treat a null
// table as an empty one.
struct obex {
    t_mobex x_mobex;        // first: object_obex_attributes reads it in place
    t_hashtab *x_table;     // per-object data by key, 7 slots, or null until needed
    uint32_t x_check;
    bool x_embedded;        // made in its object's memory, which goes with the object
};

static_assert(offsetof(obex, x_mobex) == 0);

namespace {

constexpr uint32_t k_obex_check = 0x6F626578;   // 'obex'
constexpr long k_obex_slots = 7;

t_class *s_obex_container_class = nullptr;

struct QuickKeys {
    t_symbol *attributes = gensym("attributes");
    t_symbol *patcher = gensym("#P");
    t_symbol *box = gensym("#B");
    t_symbol *time = gensym("time");
    t_symbol *dumpout = gensym("dumpout");
    t_symbol *all = gensym("all");
};

const QuickKeys &keys()
{
    static const QuickKeys k;
    return k;
}

std::atomic_ref<uint32_t> flags_of(t_mobex *m)
{
    return std::atomic_ref<uint32_t>(m->m_flags);
}

std::atomic_ref<int32_t> refcount_of(t_mobex *m)
{
    return std::atomic_ref<int32_t>(m->m_refcount);
}

// The slot that holds the extension pointer, or null when the object keeps
// none at a fixed place (short header without offset, or no inlet yet).
t_obex **extension_slot(void *x)
{
    t_class *c = ob_class(x);
    if (c->c_obexoffset)
        return (t_obex **)((char *)x + c->c_obexoffset);
    if (c->c_tiny)
        return nullptr;
    t_inlet *first = ((t_object *)x)->o_inlet;
    return first ? (t_obex **)&first->i_obex : nullptr;
}

bool can_hold_extension(void *x)
{
    t_class *c = ob_class(x);
    return c->c_obexoffset || !c->c_tiny;
}

void obex_container_free(t_inlet *holder)
{
    if (holder->i_obex) {
        obex_free((t_obex *)holder->i_obex);
        holder->i_obex = nullptr;
    }
    t_object *owner = holder->i_owner;
    if (!owner)
        return;
    for (t_inlet **link = &owner->o_inlet; *link; link = &(*link)->i_next) {
        if (*link == holder) {
            *link = holder->i_next;
            return;
        }
    }
}

// Stores into a quick slot, or returns false for a key that has none.
bool store_quick(t_mobex *m, t_symbol *key, t_object *val)
{
    const QuickKeys &k = keys();
    if (key == k.patcher)
        m->m_patcher = val;
    else if (key == k.box)
        m->m_box = val;
    else if (key == k.attributes)
        m->m_attributes = val;
    else if (key == k.time)
        m->m_time = val;
    else
        return false;
    return true;
}

bool slot_only(t_symbol *key)
{
    return key == keys().patcher || key == keys().box;
}

t_hashtab *table_of(t_obex *x)
{
    return std::atomic_ref<t_hashtab *>(x->x_table).load(std::memory_order_acquire);
}

// The extension's table, made on first use; null when memory ran out. Two
// threads storing at once keep one table.
t_hashtab *table_enforce(t_obex *x)
{
    if (t_hashtab *table = table_of(x))
        return table;
    t_hashtab *fresh = hashtab_new(k_obex_slots);
    if (!fresh)
        return nullptr;
    t_hashtab *expected = nullptr;
    if (std::atomic_ref<t_hashtab *>(x->x_table).compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
        return fresh;
    object_free(fresh);
    return expected;
}

} // namespace

// ---- making and freeing ----

static t_obex *obex_start(void *mem, bool embedded)
{
    auto *x = static_cast<t_obex *>(mem);
    *x = t_obex{};
    x->x_mobex.m_notify = OBEX_NOTIFY_UNKNOWN;
    x->x_mobex.m_refcount = 1;
    x->x_check = k_obex_check;
    x->x_embedded = embedded;
    return x;
}

t_obex *obex_new(void)
{
    void *mem = sysmem_newptr(sizeof(t_obex));
    return mem ? obex_start(mem, false) : nullptr;
}

size_t obex_embedded_size(void)
{
    return (sizeof(t_obex) + 15) & ~size_t(15);
}

t_obex *obex_embed(void *mem)
{
    return obex_start(mem, true);
}

void obex_free(t_obex *x)
{
    if (!x)
        return;
    // The dump outlet belongs to the object's outlet chain and is freed
    // with it, not with the table (the patcher and box live in slots only).
    if (t_hashtab *table = table_of(x)) {
        hashtab_chuckkey(table, keys().dumpout);
        object_free(table);
    }
    x->x_check = 0;
    if (!x->x_embedded)
        sysmem_freeptr(x);
}

t_obex *object_obex_get(void *x)
{
    if (!x)
        return nullptr;
    t_obex **slot = extension_slot(x);
    return slot ? *slot : nullptr;
}

t_err object_obex_set(void *x, t_obex *ext)
{
    if (!x || !can_hold_extension(x))
        return ERR_GENERIC;
    if (t_obex **slot = extension_slot(x)) {
        if (*slot && ext && *slot != ext && !ob_class(x)->c_obexoffset) {
            // The extension is a hash table, whether its table is made yet or not.
            zun::error("object_obex_set_sneaky: already existing outlet object %s for %s", "hashtab",
                       object_classname(x)->s_name);
            return ERR_GENERIC;
        }
        *slot = ext;
        return ERR_NONE;
    }
    if (!ext)
        return ERR_NONE;
    t_inlet *holder = obex_container_new((t_object *)x);
    if (!holder)
        return ERR_GENERIC;
    holder->i_obex = ext;
    ((t_object *)x)->o_inlet = holder;
    return ERR_NONE;
}

t_obex *object_obex_enforce_unshared(void *x)
{
    if (t_obex *ext = object_obex_get(x))
        return ext;
    if (!can_hold_extension(x))
        return nullptr;
    t_obex *ext = obex_new();
    if (ext && object_obex_set(x, ext) != ERR_NONE) {
        obex_free(ext);
        ext = nullptr;
    }
    return ext;
}

t_obex *object_obex_enforce(void *x)
{
    if (!x)
        return nullptr;
    if (t_obex *ext = object_obex_get(x))
        return ext;
    if (!can_hold_extension(x))
        return nullptr;
    // Two threads may ask at once (a retain racing a registration): the
    // second must find the first one's extension rather than replace it.
    critical_enter(0);
    t_obex *ext = object_obex_enforce_unshared(x);
    critical_exit(0);
    return ext;
}

t_err object_obex_free(void *x)
{
    if (!x)
        return ERR_INVALID_PTR;
    t_obex **slot = extension_slot(x);
    if (!slot || !*slot)
        return ERR_NONE;
    if ((*slot)->x_check != k_obex_check) {
        cpost("object_obex_free: %lx: bad obex object\n", (unsigned long)(t_ptr_uint)*slot);
        return ERR_GENERIC;
    }
    t_obex *ext = *slot;
    *slot = nullptr;
    obex_free(ext);
    return ERR_NONE;
}

// ---- the table ----

t_err object_obex_store(void *x, t_symbol *key, t_object *val)
{
    return object_obex_storeflags(x, key, val, 0);
}

t_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, long flags)
{
    t_obex *ext = object_obex_enforce(x);
    if (!ext || !key)
        return ERR_GENERIC;
    if (slot_only(key)) {
        store_quick(&ext->x_mobex, key, val);
        return ERR_NONE;
    }
    t_hashtab *table = table_enforce(ext);
    if (!table)
        return ERR_GENERIC;
    t_err r = hashtab_storeflags(table, key, val, flags);
    store_quick(&ext->x_mobex, key, val);
    return r;
}

t_err object_obex_lookup(void *x, t_symbol *key, t_object **val)
{
    if (!val)
        return ERR_GENERIC;
    *val = nullptr;
    t_obex *ext = object_obex_get(x);
    if (!ext)
        return ERR_GENERIC;
    const QuickKeys &k = keys();
    t_mobex *m = &ext->x_mobex;
    if (key == k.patcher)
        *val = m->m_patcher;
    else if (key == k.box)
        *val = m->m_box;
    else if (key == k.attributes)
        *val = m->m_attributes;
    else if (key == k.time)
        *val = m->m_time;
    else
        return hashtab_lookup(table_of(ext), key, val);
    return ERR_NONE;
}

t_err object_obex_chuck(void *x, t_symbol *key)
{
    t_obex *ext = object_obex_get(x);
    if (!ext)
        return ERR_GENERIC;
    bool quick = store_quick(&ext->x_mobex, key, nullptr);
    if (slot_only(key))
        return ERR_NONE;
    t_err r = hashtab_chuckkey(table_of(ext), key);
    return quick ? ERR_NONE : r;
}

t_err object_sticky(void *x, t_symbol *kind, t_symbol *key, t_object *val)
{
    if (!x || !kind || !key || !val)
        return ERR_INVALID_PTR;
    t_obex *ext = object_obex_enforce(x);
    t_hashtab *table = ext ? table_enforce(ext) : nullptr;
    if (!table)
        return ERR_GENERIC;
    t_object *kt = nullptr;
    if (hashtab_lookup(table, kind, &kt) != ERR_NONE || !kt) {
        kt = (t_object *)hashtab_new(0);
        if (!kt)
            return ERR_GENERIC;
        hashtab_store(table, kind, kt);
    }
    hashtab_store((t_hashtab *)kt, key, val);
    return ERR_NONE;
}

t_err object_sticky_clear(void *x, t_symbol *kind, t_symbol *key)
{
    t_obex *ext = object_obex_get(x);
    if (!ext || !kind)
        return ERR_GENERIC;
    t_hashtab *table = table_of(ext);
    if (!key || key == keys().all)
        return hashtab_delete(table, kind);
    t_object *kt = nullptr;
    if (hashtab_lookup(table, kind, &kt) != ERR_NONE || !kt)
        return ERR_GENERIC;
    return hashtab_delete((t_hashtab *)kt, key);
}

t_err object_obex_dumpout(void *x, t_symbol *s, long ac, t_atom *av)
{
    t_object *out = nullptr;
    t_err r = object_obex_lookup(x, keys().dumpout, &out);
    if (r != ERR_NONE || !out)
        return r;
    outlet_anything((t_outlet *)out, s, (short)ac, av);
    return ERR_NONE;
}

t_err object_sendbox(void *x, t_symbol *s, long ac, t_atom *av)
{
    t_obex *ext = object_obex_get(x);
    t_object *box = ext ? ext->x_mobex.m_box : nullptr;
    if (!box || ac < 1 || !av || av[0].a_type != ATOMTYPE_SYMBOL || av[0].a_w.w_sym == ps_nothing)
        return ERR_GENERIC;
    return object_method_typed(box, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
}

// ---- the side record ----

t_mobex *object_mobex_get(void *x)
{
    t_obex *ext = object_obex_get(x);
    return ext ? &ext->x_mobex : nullptr;
}

long object_obex_flags_get(void *x)
{
    t_mobex *m = object_mobex_get(x);
    return m ? (long)flags_of(m).load() : 0;
}

long object_obex_registered_get(void *x)
{
    return (object_obex_flags_get(x) & OBEX_FLAG_REGISTERED) ? 1 : 0;
}

static t_err set_flag(t_mobex *m, uint32_t flag, long on)
{
    if (!m)
        return ERR_GENERIC;
    if (on)
        flags_of(m).fetch_or(flag);
    else
        flags_of(m).fetch_and(~flag);
    return ERR_NONE;
}

t_err object_obex_registered_set(void *x, long on)
{
    return set_flag(object_mobex_get(x), OBEX_FLAG_REGISTERED, on);
}

t_err object_obex_has_clients_set(void *x, long on)
{
    return set_flag(object_mobex_get(x), OBEX_FLAG_HAS_CLIENTS, on);
}

t_err object_obex_autostimulate_set(void *x, long on)
{
    t_obex *ext = object_obex_enforce(x);
    return set_flag(ext ? &ext->x_mobex : nullptr, OBEX_FLAG_AUTOSTIMULATE, on);
}

t_err object_obex_regname_get(void *x, t_symbol **name_space, t_symbol **name)
{
    t_mobex *m = object_mobex_get(x);
    if (!m)
        return ERR_GENERIC;
    if (name_space)
        *name_space = m->m_namespace;
    if (name)
        *name = m->m_name;
    return ERR_NONE;
}

t_err object_obex_regname_set(void *x, t_symbol *name_space, t_symbol *name)
{
    t_mobex *m = object_mobex_get(x);
    if (!m)
        return ERR_GENERIC;
    m->m_namespace = name_space;
    m->m_name = name;
    return ERR_NONE;
}

// ---- references ----

t_err object_retain(void *x)
{
    t_obex *ext = object_obex_enforce(x);
    if (!ext)
        return ERR_GENERIC;
    refcount_of(&ext->x_mobex).fetch_add(1);
    return ERR_NONE;
}

t_err object_release(void *x)
{
    t_mobex *m = object_mobex_get(x);
    if (!m)
        return ERR_GENERIC;
    if (refcount_of(m).fetch_sub(1) - 1 <= 0)
        freeobject((t_object *)x);
    return ERR_NONE;
}

long object_release_canfree(void *x)
{
    t_mobex *m = object_mobex_get(x);
    if (!m)
        return 1;
    return refcount_of(m).fetch_sub(1) - 1 <= 0 ? 1 : 0;
}

long object_canfree(void *x)
{
    t_mobex *m = object_mobex_get(x);
    return !m || refcount_of(m).load() <= 0 ? 1 : 0;
}

// ---- the extension holder ----

void obex_container_init(void)
{
    if (s_obex_container_class)
        return;
    t_class *c = class_new("obex_container", as_method(obex_container_new), as_method(obex_container_free),
                           sizeof(t_inlet), nullptr, ATOMTYPE_CANT, 0);
    if (!c)
        return;
    c->c_tiny = 1;
    class_register(gensym("nobox"), c);
    s_obex_container_class = c;
}

t_inlet *obex_container_new(t_object *owner)
{
    obex_container_init();
    auto *holder = (t_inlet *)object_alloc(s_obex_container_class);
    if (!holder)
        return nullptr;
    holder->i_owner = owner;
    return holder;
}
