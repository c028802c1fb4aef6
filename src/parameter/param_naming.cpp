// Naming and registering parameters: the tables in which a top patcher keeps
// its parameters by long name, the naming pass each parameter runs once its
// box is in place (unique names, taking over the parameter of a box that
// comes back under the same name, read-only parameters of subpatchers loaded
// from files), and the hub that the tables are made with. Main thread.
#include "parameter/param_object_internal.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/param_syms_internal.h"

namespace {

// The hub of a device patcher. This layer makes it with the tables and
// keeps only what they need of it; the hub's own messages come with the
// host's value exchange.
struct t_param_hub {
    t_object h_ob;
    t_object *h_patcher;        // the top patcher
    t_symbol *h_tablename;      // the name of its tables
};

t_class *s_hub_class = nullptr;

void *param_hub_new(t_object *patcher)
{
    auto *x = (t_param_hub *)object_alloc(s_hub_class);
    if (!x)
        return nullptr;
    x->h_patcher = patcher;
    x->h_tablename = param_object_patcher_to_hashtab_name(patcher);
    return x;
}

// The reverse table lives as long as the hub made with it: the symbol that
// binds it must not outlive it.
void param_hub_free(t_param_hub *x)
{
    t_symbol *name = x->h_tablename;
    if (!name || name == psym_empty)
        return;
    auto *reverse = (t_hashtab *)name->s_thing;
    name->s_thing = nullptr;
    if (reverse)
        object_free(reverse);
}

// The name the reverse table holds for the object, or null.
t_symbol *reverse_name(t_hashtab *reverse, t_param_object *x)
{
    t_object *name = nullptr;
    if (!reverse || hashtab_lookup(reverse, (t_symbol *)x, &name) != ERR_NONE)
        return nullptr;
    return (t_symbol *)name;
}

t_param_object *holder_of(t_hashtab *names, t_symbol *name)
{
    t_object *held = nullptr;
    if (!names || hashtab_lookup(names, name, &held) != ERR_NONE)
        return nullptr;
    return (t_param_object *)held;
}

bool gone_box(const t_param_object *o)
{
    return o->p_bogus == PARAM_BOGUS_FREED || o->p_bogus == PARAM_BOGUS_REPLACED;
}

// Takes the object's entry out of both tables, without freeing anything.
void forget(t_hashtab *names, t_hashtab *reverse, t_param_object *x)
{
    if (t_symbol *old = reverse_name(reverse, x)) {
        if (holder_of(names, old) == x)
            hashtab_chuckkey(names, old);
        hashtab_chuckkey(reverse, (t_symbol *)x);
    }
    if (holder_of(names, x->p_longname) == x)
        hashtab_chuckkey(names, x->p_longname);
}

// A parameter whose box was freed gives up its name for good.
void drop(t_hashtab *names, t_hashtab *reverse, t_param_object *old)
{
    forget(names, reverse, old);
    old->p_hashtab_name = psym_empty;
    object_free(old);
}

void copy_atoms(t_param_object *from, t_param_object *to)
{
    sysmem_freeptr(to->p_enum);
    to->p_enum = nullptr;
    to->p_enumcount = 0;
    if (from->p_enumcount > 0) {
        long bytes = from->p_enumcount * (long)sizeof(t_atom);
        if ((to->p_enum = (t_atom *)sysmem_newptr(bytes))) {
            std::memcpy(to->p_enum, from->p_enum, (size_t)bytes);
            to->p_enumcount = from->p_enumcount;
        }
    }
    if (to->p_initial)
        object_free(to->p_initial);
    to->p_initial = from->p_initial ? (t_atomarray *)atomarray_clone(from->p_initial) : nullptr;
    if (to->p_blob)
        object_free(to->p_blob);
    to->p_blob = from->p_blob ? (t_atomarray *)atomarray_clone(from->p_blob) : nullptr;
}

// A new parameter takes over what the host knows of the old one; unless the
// old one was read-only it takes over its settings too.
void param_object_copy(t_param_object *from, t_param_object *to)
{
    to->p_order = from->p_order;
    to->p_longname = from->p_longname;
    to->p_shortname = from->p_shortname;
    to->p_index = from->p_index;
    to->p_automation_state = from->p_automation_state;
    to->p_dirty = from->p_dirty;
    to->p_assignment_text_midi = from->p_assignment_text_midi;
    to->p_assignment_text_key = from->p_assignment_text_key;
    to->p_assignment_text_macro = from->p_assignment_text_macro;
    to->p_learning_mode = from->p_learning_mode;
    to->p_fileref_path = from->p_fileref_path;
    to->p_fileref_displaypath = from->p_fileref_displaypath;
    to->p_fileref_displayname = from->p_fileref_displayname;
    to->p_initialized = 1;
    if (from->p_readonly)
        return;
    to->p_mmin = from->p_mmin;
    to->p_mmax = from->p_mmax;
    to->p_lmin = from->p_lmin;
    to->p_lmax = from->p_lmax;
    to->p_modmin = from->p_modmin;
    to->p_modmax = from->p_modmax;
    to->p_modmode = from->p_modmode;
    to->p_initial_enable = from->p_initial_enable;
    to->p_initial_applied = from->p_initial_applied;
    to->p_exponent = from->p_exponent;
    to->p_speedlim = from->p_speedlim;
    to->p_unitstyle = from->p_unitstyle;
    to->p_steps = from->p_steps;
    to->p_defer = from->p_defer;
    to->p_units = from->p_units;
    to->p_info = from->p_info;
    to->p_annotation_name = from->p_annotation_name;
    to->p_invisible = from->p_invisible;
    copy_atoms(from, to);
    post("copy not setting");
}

struct Candidates {
    t_symbol *longname;
    t_symbol *shortname;
    t_atom_long order = -1;
};

t_symbol *atom_name(const t_atom *a)
{
    t_atom fixed;
    parameter_atom_fix_strings(a, &fixed, 0);
    return atom_gettype(&fixed) == ATOMTYPE_SYMBOL ? atom_getsym(&fixed) : psym_empty;
}

// What the hub stored for the box's path, else the object's own names.
Candidates candidates_of(t_param_object *x, t_object *hub)
{
    Candidates c{x->p_longname, x->p_shortname};
    auto *answer = hub ? (t_atomarray *)object_method(hub, psym_getnamesforboxpath, param_object_get_boxpath(x))
                       : nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (answer && atomarray_getatoms(answer, &ac, &av) == ERR_NONE && ac >= 1) {
        c.longname = atom_name(av);
        if (ac == 2 || ac == 3)
            c.shortname = atom_name(av + 1);
        if (ac == 3)
            c.order = atom_getlong(av + 2);
    }
    if (answer)
        object_free(answer);
    return c;
}

// The name a parameter without one takes: its box's scripting name, else
// its class's name made unique among the patcher's boxes.
t_symbol *default_name(t_param_object *x)
{
    t_object *box = nullptr;
    object_obex_lookup(x->p_owner, psym_pound_b, &box);
    t_symbol *varname = box ? jbox_get_varname((t_jbox *)box) : nullptr;
    if (varname && varname != psym_empty)
        return varname;
    auto *patcher = box ? jbox_get_patcher((t_jbox *)box) : nullptr;
    return jpatcher_uniqueboxname(patcher, object_classname(x->p_owner));
}

t_symbol *indexed(const std::string &base, long n)
{
    char name[512];
    snprintf_zero(name, sizeof name, "%s[%ld]", base.c_str(), n);
    return gensym(name);
}

// The lowest free "BASE[n]" by bisection over 1..count + 10, taken indices
// assumed contiguous from 1. Null when the object turns out to hold one
// already (it keeps its name).
t_symbol *unique_name(t_hashtab *names, t_hashtab *reverse, t_param_object *x, t_symbol *candidate)
{
    std::string base(candidate->s_name);
    base = base.substr(0, base.find('['));
    if (base.size() > 255)
        base.resize(255);
    long lo = 1, hi = hashtab_getsize(names) + 10, chosen = 0;
    while (lo <= hi) {
        long mid = (lo + hi + 1) / 2;
        t_symbol *probe = indexed(base, mid);
        t_param_object *held = holder_of(names, probe);
        if (held == x)
            return nullptr;
        if (held && gone_box(held)) {
            drop(names, reverse, held);
            held = nullptr;
        }
        if (held) {
            lo = mid + 1;
        } else {
            chosen = mid;
            hi = mid - 1;
        }
    }
    // Taken indices with a gap the bisection stepped over: the first free one.
    for (long n = 1; !chosen; n++)
        if (!holder_of(names, indexed(base, n)))
            chosen = n;
    forget(names, reverse, x);
    return indexed(base, chosen);
}

void apply_initial(t_param_object *x, t_object *hub)
{
    if (!x->p_initial || !x->p_initial_enable || !x->p_owner)
        return;
    if (object_parameter_getplugdevice((t_object *)x)) {
        if (object_parameter_is_automated(x->p_owner))
            return;
        if (!(hub && object_method(hub, psym_has_gathered)) && x->p_invisible != PARAM_VISIBILITY_HIDDEN)
            return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->p_initial, &ac, &av);
    if (ac > 0)
        object_attr_setvalueof((t_object *)x, psym_parameter_mval, ac, av);
}

} // namespace

// ---- tables ----

t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher)
{
    if (!patcher)
        return psym_empty;
    char name[256];
    snprintf_zero(name, sizeof name, "__parameter_%llX", (unsigned long long)(uintptr_t)patcher);
    return gensym(name);
}

t_hashtab *param_object_name_table(t_symbol *hashtab_name)
{
    if (!hashtab_name || hashtab_name == psym_empty)
        return nullptr;
    return (t_hashtab *)object_findregistered(psym_parameter_namespace, hashtab_name);
}

t_hashtab *param_object_reverse_table(t_symbol *hashtab_name)
{
    // The reverse table is only asked for while its name table stands.
    if (!param_object_name_table(hashtab_name))
        return nullptr;
    return (t_hashtab *)hashtab_name->s_thing;
}

void param_object_unregister_name(t_param_object *x)
{
    t_hashtab *names = param_object_name_table(x->p_hashtab_name);
    if (names)
        forget(names, param_object_reverse_table(x->p_hashtab_name), x);
    x->p_hashtab_name = psym_empty;
}

t_object *parameter_get_hub_for_patcher(t_object *toppatcher, long create)
{
    if (!toppatcher)
        return nullptr;
    t_object *hub = nullptr;
    if (object_obex_lookup(toppatcher, psym__parameter_hub, &hub) == ERR_NONE && hub)
        return hub;
    if (!create)
        return nullptr;
    t_symbol *name = param_object_patcher_to_hashtab_name(toppatcher);
    if (!param_object_name_table(name)) {
        t_hashtab *names = hashtab_new(0);
        t_hashtab *reverse = hashtab_new(0);
        if (!names || !reverse) {
            if (names)
                object_free(names);
            if (reverse)
                object_free(reverse);
            return nullptr;
        }
        hashtab_flags(reverse, ITEMFLAG_DATA);
        object_register(psym_parameter_namespace, name, names);
        object_obex_store(toppatcher, psym__parameter_hash, (t_object *)names);
        if (name->s_thing)
            object_free(name->s_thing);
        name->s_thing = (t_object *)reverse;
    }
    hub = (t_object *)object_new(psym_nobox, psym_param_hub, toppatcher);
    if (hub)
        object_obex_store(toppatcher, psym__parameter_hub, hub);
    return hub;
}

void param_hub_initclass(void)
{
    if (s_hub_class)
        return;
    t_class *c = class_new("param_hub", (method)param_hub_new, (method)param_hub_free, sizeof(t_param_hub), nullptr,
                           ATOMTYPE_CANT, 0);
    class_register(psym_nobox, c);
    s_hub_class = c;
}

// ---- the naming pass ----

long param_object_determine_readonly(t_param_object *x)
{
    t_object *box = nullptr;
    if (!x->p_owner || object_obex_lookup(x->p_owner, psym_pound_b, &box) != ERR_NONE || !box)
        return 0;
    auto *p = jbox_get_patcher((t_jbox *)box);
    auto *top = jpatcher_get_toppatcher(p);
    for (; p && p != top; p = jpatcher_get_parentpatcher(p)) {
        t_symbol *path = object_attr_getsym(p, psym_filepath);
        if (path && path != psym_empty)
            return 1;
    }
    return 0;
}

long param_object_find_by_order(t_param_object *x, long order)
{
    return x && x->p_order == order ? 1 : 0;
}

void param_object_loadfn(t_param_object *x)
{
    t_object *top = param_object_toplevelpatcher(x);
    if (!top)
        return;
    if (x->p_bogus != PARAM_BOGUS_LIVE && !x->p_initialized)
        return;
    bool moved = top != x->p_attached_patcher;
    if (!moved) {
        if (x->p_initialized)
            return;
    } else {
        if (x->p_attached_patcher)
            object_detach_byptr(x, x->p_attached_patcher);
        object_attach_byptr_register(x, top, psym_nobox);
        x->p_attached_patcher = top;
        // Named while its patcher stood alone: that patcher's tables let go
        // of it, as they would free it with themselves.
        param_object_unregister_name(x);
    }
    t_object *hub = parameter_get_hub_for_patcher(top, 1);
    if (!hub)
        cpost("missing phub in loadfn\n");
    // The name is made from the top patcher once; a move to another top
    // patcher makes it again.
    if (moved || x->p_hashtab_name == psym_empty)
        x->p_hashtab_name = param_object_patcher_to_hashtab_name(top);
    t_hashtab *names = param_object_name_table(x->p_hashtab_name);
    if (!names)
        cpost("missing htab in loadfn\n");
    t_hashtab *reverse = param_object_reverse_table(x->p_hashtab_name);
    if (!reverse)
        cpost("missing rtab in loadfn\n");

    Candidates c = candidates_of(x, hub);
    if (x->p_longname == psym_empty)
        x->p_longname = c.longname = default_name(x);
    t_symbol *chosen = c.longname;
    t_param_object *old = nullptr;
    t_param_object *held = holder_of(names, chosen);
    if (held == x) {
        x->p_initialized = 1;
        return;
    }
    if (held && gone_box(held)) {
        forget(names, reverse, x);
        if (held->p_bogus == PARAM_BOGUS_FREED)
            param_object_copy(held, x);
        x->p_bogus = PARAM_BOGUS_LIVE;
        forget(names, reverse, held);
        held->p_hashtab_name = psym_empty;
        object_obex_storeflags(x->p_owner, psym__parameter, (t_object *)x, ITEMFLAG_KEEP);
        old = held;
    } else if (held) {
        chosen = unique_name(names, reverse, x, chosen);
        if (!chosen) {
            x->p_initialized = 1;
            return;
        }
    }

    // The object leaves any name it had before.
    if (reverse_name(reverse, x) != chosen)
        forget(names, reverse, x);
    x->p_longname = chosen;
    if (c.shortname != x->p_shortname)
        x->p_shortname = c.shortname;
    if (!x->p_shortname || x->p_shortname == psym_empty)
        x->p_shortname = x->p_longname;
    if (c.order >= 0)
        x->p_order = c.order;
    x->p_readonly = (char)param_object_determine_readonly(x);
    if (names)
        hashtab_storeflags(names, chosen, (t_object *)x, 0);
    if (reverse)
        hashtab_storeflags(reverse, (t_symbol *)x, (t_object *)chosen, ITEMFLAG_DATA);

    if (old) {
        if (hub)
            object_method(hub, psym_substitute_curdata, old, x);
        object_free(old);
    }
    x->p_initialized = 1;
    param_object_parameter_do_lval_set(x, x->p_lval);
    apply_initial(x, hub);
    param_object_get_automation_state(x);
}

void object_parameter_getnames(t_object *box)
{
    t_param_object *x = object_parameter_of(box);
    t_object *top = x ? param_object_toplevelpatcher(x) : nullptr;
    t_hashtab *names = top ? param_object_name_table(param_object_patcher_to_hashtab_name(top)) : nullptr;
    long count = 0;
    t_symbol **keys = nullptr;
    if (!names || hashtab_getkeys(names, &count, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < count; i++)
        post("name %ld: %s", i, keys[i]->s_name);
    sysmem_freeptr(keys);
}
