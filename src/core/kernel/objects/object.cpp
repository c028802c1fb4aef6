// Objects: allocation, creation through constructors, cloning and freeing.
// Freeing runs in a fixed order (references and registration, the class's
// free method, the extension, clocks and queued calls, outlets, inlets) so
// that nothing is told about or called on an object that is already gone.
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_runtime.h"

#include <atomic>
#include <cstring>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/class_internal.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/mess_internal.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/slotheap_internal.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/register_internal.h"
#include "core/kernel/seams/purge_seam.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/obex_internal.h"

t_object *g_zun_newest = nullptr;
char g_jnewobj_fresh_poundb = 0;

static std::atomic<long> s_freeobject_critical{0};

ZUN_SEAM_DEFINE(purge, t_purge_seam, k_purge_seam_slots)

// Names this file looks up on every creation, interned once.
struct ObjectNames {
    t_symbol *pound_n = gensym("#N");
    t_symbol *dictionary = gensym("dictionary");
    t_symbol *prototype = gensym("prototype");
    t_symbol *stdargs = gensym("stdargs");
};

static const ObjectNames &names()
{
    static const ObjectNames n;
    return n;
}

static size_t header_size(const t_class *c)
{
    return c->c_tiny ? 2 * sizeof(void *) : sizeof(t_object);
}

// Records the patcher and box that a box object is being made for.
static void record_patcher_and_box(t_object *x, t_class *c)
{
    static t_symbol *const pound_p = gensym("#P");
    static t_symbol *const pound_b = gensym("#B");
    t_object *patcher = pound_p->s_thing;
    t_object *box = g_jnewobj_fresh_poundb && !(c->c_flags & CLASS_FLAG_UIOBJECT) ? pound_b->s_thing : nullptr;
    g_jnewobj_fresh_poundb = 0;
    // The object is not shared yet: its extension needs no region.
    if (patcher || box)
        object_obex_enforce_unshared(x);
    if (patcher)
        object_obex_store(x, pound_p, patcher);
    if (box)
        object_obex_store(x, pound_b, box);
}

// Instances live in the slot heap, which tells from the slot whether they
// live; the rare larger ones come from sysmem and are entered in the registry.
static t_object *instance_new(size_t size)
{
    if (void *x = slotheap_alloc(size))
        return (t_object *)x;
    if (size <= SLOTHEAP_MAX_SIZE)
        return nullptr;   // no memory
    auto *x = (t_object *)sysmem_newptr((long)size);
    if (x)
        liveness_add(x);
    return x;
}

static void instance_free(t_object *x, bool in_slot)
{
    if (in_slot) {
        slotheap_free(x);
        return;
    }
    liveness_remove(x);
    sysmem_freeptr(x);
}

// A class with an extension offset gets its extension in the same memory,
// just behind the instance: the object's memory goes after the extension.
static size_t embedded_extension_at(t_class *c, size_t size)
{
    return c->c_obexoffset && obex_ready() ? (size + 15) & ~size_t(15) : 0;
}

void *object_alloc(t_class *c)
{
    if (!c)
        return nullptr;
    size_t header = header_size(c);
    size_t size = c->c_size > (long)header ? (size_t)c->c_size : header;
    size_t extension_at = embedded_extension_at(c, size);
    t_object *x = instance_new(extension_at ? extension_at + obex_embedded_size() : size);
    if (!x)
        return nullptr;
    x->o_messlist = c->c_messlist + 1;
    x->o_magic = OBJECT_MAGIC;
    if (!c->c_tiny) {
        x->o_inlet = nullptr;
        x->o_outlet = nullptr;
    }
    if (!(c->c_flags & CLASS_FLAG_NOZERO))
        memset((char *)x + header, 0, size - header);

    if (!obex_ready()) {
        cpost("trying to do this too early\n");
        return x;
    }
    if (extension_at)
        object_obex_set(x, obex_embed((char *)x + extension_at));
    if (c->c_flags & CLASS_FLAG_BOX)
        record_patcher_and_box(x, c);
    return x;
}

// ---- creation ----

// The dictionary a class built from a dictionary starts from when the
// caller gives none: the class's prototype, or what the patcher being built
// overrides it with. The dictionary is the caller's to free.
static t_dictionary *creation_dictionary(t_class *c)
{
    t_dictionary *d = (t_dictionary *)class_cloneprototype(c);
    t_object *patcher = gensym("#P")->s_thing;
    if (!d || !patcher)
        return d;
    t_object *defaults = nullptr;
    if (object_obex_lookup(patcher, gensym("defaults"), &defaults) == 0 && defaults) {
        auto *overridden = (t_dictionary *)object_method(defaults, gensym("createoverridenprototype"), c);
        if (overridden && object_classname(overridden) == gensym("dictionary")) {
            object_free(d);
            d = overridden;
        }
    }
    dictionary_appendobject_flags(d, gensym("#P"), patcher, DICTIONARY_ENTRY_REFERENCE);
    return d;
}

// Makes an object of a class built from a dictionary: the dictionary holds
// the class's defaults, the "stdargs" method takes the plain arguments and
// attribute arguments go into the dictionary before the constructor runs.
static void *new_from_dictionary(t_class *c, t_messlist *ctor, t_symbol *classname, long ac, t_atom *av,
                                 long flags)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
    bool made = !d;
    if (d) {
        dictionary_copyunique_defaults(d, c);
        ac--;
        av++;
    } else if (!(d = creation_dictionary(c)))
        return nullptr;
    if (ac > 0) {
        if (method stdargs = class_method(c, names().stdargs); stdargs != (method)method_false) {
            long n = (c->c_flags & CLASS_FLAG_STDARGS_ALL) || (flags & 1) ? ac : attr_args_offset((short)ac, av);
            ((void *(*)(t_dictionary *, t_symbol *, long, t_atom *))stdargs)(d, classname, n, av);
        }
        attr_args_dictionary(d, (short)ac, av);
    }
    t_atom arg;
    atom_setobj(&arg, (t_object *)d);
    void *x = typedmess_call(names().pound_n->s_thing, ctor, classname, 1, &arg, true);
    if (made)
        object_free(d);
    return x;
}

struct dictionary *class_cloneprototype(t_class *c)
{
    auto *prototype = (t_dictionary *)class_extra_lookup(c, names().prototype);
    t_dictionary *d = prototype ? dictionary_clone(prototype) : dictionary_new();
    if (d)
        dictionary_readonly(d, 1);
    return d;
}

void *object_new_imp(t_symbol *name_space, t_symbol *classname, void *const *w)
{
    t_class *c = class_findbyname(name_space, classname);
    if (!c || !c->c_newmess || !c->c_newmess->m_fun)
        return nullptr;
    typedef void *(*rawctor)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *,
                             void *, void *, void *, void *, void *, void *);
    auto fn = (rawctor)c->c_newmess->m_fun;
    return fn(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14],
              w[15]);
}

void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av)
{
    return object_new_typed_flags(name_space, classname, ac, av, 0);
}

void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av, long flags)
{
    return object_new_typed_ofclass(class_findbyname(name_space, classname), classname, ac, av, flags);
}

void *object_new_typed_ofclass(t_class *c, t_symbol *classname, long ac, t_atom *av, long flags)
{
    // An old-style class made on its first use has no constructor by name.
    if (!c || !c->c_newmess || !c->c_newmess->m_fun)
        return nullptr;
    t_messlist *ctor = c->c_newmess;
    if (ctor->m_type[0] == ATOMTYPE_CANT) {
        if (t_messlist *wrapper = class_typedwrapper_get(c, ctor->m_sym))
            ctor = wrapper;
    }
    if (c->c_flags & CLASS_FLAG_NEWDICTIONARY)
        return new_from_dictionary(c, ctor, classname, ac, av, flags);
    return typedmess_call(names().pound_n->s_thing, ctor, classname, ac, av, true);
}

void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *a, void *b, void *c2, void *d)
{
    t_class *c = class_findbyname(name_space, classname);
    if (!c || !c->c_menufun)
        return nullptr;
    typedef void *(*menufn)(void *, void *, void *, void *);
    return ((menufn)c->c_menufun)(a, b, c2, d);
}

struct dictionary *object_dictionaryarg(long ac, t_atom *av)
{
    if (ac <= 0 || !av || av->a_type != ATOMTYPE_OBJECT || !av->a_w.w_obj || !av->a_w.w_obj->o_messlist)
        return nullptr;
    if (t_class *c = ob_class(av->a_w.w_obj); !c || c->c_sym != names().dictionary)
        return nullptr;
    return (struct dictionary *)av->a_w.w_obj;
}

// ---- freeing ----

// What freeing knows of a pointer after one look: whether it is a live
// object (read only then: the memory of a freed one may be gone) and
// whether it lives in a slot.
struct t_instance {
    bool live;
    bool in_slot;
};

static t_instance instance_of(const t_object *x)
{
    if (!x)
        return {false, false};
    bool in_slot = false;
    bool live = slotheap_serial_inline(x, &in_slot) != 0 || (!in_slot && object_isalive(x));
    return {live && x->o_magic == OBJECT_MAGIC, in_slot};
}

static void free_live(t_object *x, bool in_slot);

static void report_bad(const void *x)
{
    post("freeobject: %lx: bad object", (unsigned long)(t_ptr_uint)x);
}

t_err object_free(void *x)
{
    if (!x)
        return ERR_INVALID_PTR;
    auto *o = (t_object *)x;
    t_instance instance = instance_of(o);
    if (!instance.live) {
        report_bad(x);
        return ERR_NONE;
    }
    if (!o->o_messlist)
        return ERR_INVALID_PTR;
    free_live(o, instance.in_slot);
    return ERR_NONE;
}

void obj_free(t_object *x)
{
    freeobject(x);
}

long within_freeobject(void)
{
    return s_freeobject_critical.load();
}

// Frees the head of a chain until the chain is empty. Freeing an inlet or
// outlet unlinks it from its owner; a head that stays in place would loop
// forever, so it is dropped from the chain.
template <typename T> static void free_chain(T **head)
{
    while (T *first = *head) {
        freeobject((t_object *)first);
        if (*head == first)
            *head = nullptr;
    }
}

// The kernel's marks of a live object; objects outside the slots keep none
// and answer every mark.
static uint64_t marks_of(const t_object *x, bool in_slot)
{
    return in_slot ? slotheap_marks(x) : liveness_marks(x);
}

// Nothing of such an object can be in use by the scheduler or by a
// registration: no free method (which could free clocks), no purge mark, no
// registration or clients or self-notification, never attached as a client,
// and its serial never handed out to a clock or queued call that could be
// running it on another thread. Freeing it needs neither the global timer
// region nor any look-up.
// The purge mark is set on a class while its objects may be freed on other
// threads, so it is read as the scheduler writes it.
static bool class_purges(t_class *c)
{
    return std::atomic_ref<long>(c->c_flags).load(std::memory_order_relaxed) & CLASS_FLAG_PURGE;
}

static bool frees_quietly(t_object *x, t_class *c, bool has_extension, bool in_slot)
{
    if (c->c_freefun || class_purges(c))
        return false;
    if (has_extension && object_obex_flags_get(x) != 0)
        return false;
    return !(marks_of(x, in_slot) & (LIVENESS_MARK_CLIENT | LIVENESS_MARK_WATCHED));
}

// The last steps, outside the region: outlets, inlets, the check word, the memory.
static void free_remains(t_object *x, t_class *c, bool in_slot)
{
    if (!c->c_tiny) {
        free_chain(&x->o_outlet);
        free_chain(&x->o_inlet);
    }
    x->o_magic = 0;
    instance_free(x, in_slot);
}

void freeobject(t_object *x)
{
    t_instance instance = instance_of(x);
    if (!instance.live) {
        report_bad(x);
        return;
    }
    free_live(x, instance.in_slot);
}

static void free_live(t_object *x, bool in_slot)
{
    t_class *c = ob_class(x);
    bool has_extension = (c->c_obexoffset || !c->c_tiny) && object_obex_get(x);
    if (frees_quietly(x, c, has_extension, in_slot)) {
        if (has_extension && !object_release_canfree(x))
            return;
        if (has_extension && !c->c_tiny)
            object_obex_free(x);
        free_remains(x, c, in_slot);
        return;
    }
    long lockout = lockout_set(1);
    critical_enter(0);
    s_freeobject_critical++;

    // Without an extension there is no reference to release and no registration.
    long canfree = has_extension ? object_release_canfree(x) : 1;
    if ((has_extension && object_unregister_freeing(x, canfree) != 0) || !canfree) {
        s_freeobject_critical--;
        critical_exit(0);
        lockout_set(lockout);
        return;
    }
    if (c->c_freefun)
        ((void (*)(void *))c->c_freefun)(x);
    if (!c->c_tiny)
        object_obex_free(x);
    // Only classes with the purge mark can own clocks or queued calls.
    if (class_purges(c)) {
        const t_purge_seam &purge = purge_seam();
        if (purge.clocks)
            purge.clocks(x);
        if (purge.qelems)
            purge.qelems(x);
    }
    // A freed client must never hear from the objects it was attached to.
    if (marks_of(x, in_slot) & LIVENESS_MARK_CLIENT)
        object_detach_all(x);
    s_freeobject_critical--;
    critical_exit(0);
    lockout_set(lockout);
    free_remains(x, c, in_slot);
}

void freeraw(void *x, t_class *c)
{
    if (c && c->c_freefun)
        ((void (*)(void *))c->c_freefun)(x);
    if (x)
        instance_free((t_object *)x, slotheap_owns(x));
}

void object_zero(void *)
{
}

// ---- cloning ----

void *object_clone(t_object *x)
{
    return object_method(x, gensym("object_clone"));
}

void *object_clone_generic(t_object *x)
{
    t_class *c = object_class(x);
    if (!c)
        return nullptr;
    // A byte copy of an instance shares whatever the instance owns; the
    // free method would then release it twice. Only classes that own
    // nothing (no free method) are copied this way.
    if (c->c_freefun) {
        object_error(x, "can't clone: object owns data that a copy would share");
        return nullptr;
    }
    auto *y = (t_object *)object_alloc(c);
    if (!y)
        return nullptr;
    size_t header = header_size(c);
    size_t size = c->c_size > (long)header ? (size_t)c->c_size : header;
    void *own_obex = nullptr;
    bool has_offset = c->c_obexoffset && (size_t)c->c_obexoffset + sizeof(void *) <= size;
    if (has_offset)
        memcpy(&own_obex, (char *)y + c->c_obexoffset, sizeof(void *));
    memcpy((char *)y + 2 * sizeof(void *), (char *)x + 2 * sizeof(void *), size - 2 * sizeof(void *));
    if (has_offset)
        memcpy((char *)y + c->c_obexoffset, &own_obex, sizeof(void *));
    if (!c->c_tiny) {
        y->o_inlet = nullptr;
        y->o_outlet = nullptr;
    }
    return y;
}

// ---- object references ----

namespace {

struct t_object_reference {
    t_object ob;
    t_object *ref;
};

t_class *s_object_reference_class = nullptr;

} // namespace

t_object *object_reference_new(t_object *o)
{
    auto *x = (t_object_reference *)object_alloc(s_object_reference_class);
    if (x)
        x->ref = o;
    return (t_object *)x;
}

t_object *object_reference_decorator(t_object *x, t_symbol *)
{
    return x ? ((t_object_reference *)x)->ref : nullptr;
}

void object_reference_init(void)
{
    if (s_object_reference_class)
        return;
    // A reference owns nothing: it has no free method.
    t_class *c = class_new("object_reference", (method)object_reference_new, nullptr, sizeof(t_object_reference),
                           nullptr, ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)object_reference_decorator, "decorator", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)object_clone_generic, "object_clone", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_object_reference_class = c;
}
