// The parameter object's life: the class "param_object", making and freeing
// an object for a box, the notifications it hears from its box and its
// patcher, and the small operations the layer's files share (its patchers,
// its box path, the host device, keeping atoms, the blob store).
#include "parameter/param_object_internal.h"

#include <cstring>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/defer.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/edit_seam.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/edit/jundo.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/param_syms_internal.h"

namespace {

// Makes the object that stands behind a box's parameter, follows its box and patcher through
// notifications, and tears it down again. param_object_new fills in defaults and attaches the
// object; a later loadbang_parameter or imbed message starts the naming pass, which enters it in
// the top patcher's tables. When the box goes, the object either stays in those tables without an
// owner, to be taken over by a parameter of the same name, or is freed by a deferred call.
// p_owner, p_attached_patcher and p_hashtab_name tie these steps together, and several helpers
// answer null or empty once p_owner is cleared.
t_class *s_class = nullptr;

// The patcher a box or an object inside a box stands in: the obex's "#P",
// else the patcher of the box the obex's "#B" names.
t_object *owner_patcher(t_object *owner)
{
    if (!owner)
        return nullptr;
    t_object *p = nullptr;
    if (object_obex_lookup(owner, psym_pound_p, &p) == ERR_NONE && p)
        return p;
    t_object *box = nullptr;
    if (object_obex_lookup(owner, psym_pound_b, &box) == ERR_NONE && box)
        return (t_object *)jbox_get_patcher((t_jbox *)box);
    return nullptr;
}

// Whether the owner's patcher is in the middle of a "replace": the box then
// comes back under the same name with settings of its own.
bool replacing(t_object *owner)
{
    t_object *p = owner_patcher(owner);
    auto *controller = p ? (t_jpatchercontroller *)jpatcher_get_controller((t_jpatcher *)p) : nullptr;
    t_jundo_commandgroup *top = controller ? jpatchercontroller_toptransaction(controller) : nullptr;
    const char *name = top ? jundo_commandgroup_getname(top) : nullptr;
    if (!name)
        return false;
    // The transaction is matched by its text, so the comparison uses the wording edit_seam
    // supplies for "replace", falling back to the symbol's own characters when there is no hook or
    // it returns null.
    const char *text = edit_seam().transaction_text ? edit_seam().transaction_text(psym_replace) : nullptr;
    return std::strcmp(name, text ? text : psym_replace->s_name) == 0;
}

void attach_to_patcher(t_param_object *x, t_object *patcher)
{
    if (!patcher)
        return;
    // At creation this may be a subpatcher. The naming pass compares p_attached_patcher with the
    // top patcher and moves the attachment if they differ, so the field must name the patcher
    // actually attached to.
    object_attach_byptr_register(x, patcher, psym_nobox);
    x->p_attached_patcher = patcher;
}

// A parameter whose box went before any table knew it can be taken over by
// no one: it goes once the notification that told it is done.
void free_unnamed(t_param_object *x, t_symbol *, short, t_atom *)
{
    // Tested again because the call was deferred: an object that has an owner, or whose state is
    // below PARAM_BOGUS_FREED, is not an orphan and stays.
    if (x->p_owner || x->p_bogus < PARAM_BOGUS_FREED)
        return;
    object_free(x);
}

void owner_freed(t_param_object *x)
{
    // The state and the box path are both reached through p_owner, so they are taken before it is
    // cleared. The distinction matters to the naming pass: it copies settings from a FREED holder
    // of a name, but not from a REPLACED one.
    long state = replacing(x->p_owner) ? PARAM_BOGUS_REPLACED : PARAM_BOGUS_FREED;
    x->p_lost_boxpath = param_object_get_boxpath(x);
    object_detach_byptr(x, x->p_owner);
    x->p_owner = nullptr;
    // The box's attributes go with it.
    x->p_valueof_attr = nullptr;
    param_object_setlong(x, psym_parameter_bogus, state);
    // Only an object that the table holds under its own long name can be found by a successor. If
    // the table is missing, the name is unknown or another object holds it, nothing would ever
    // collect this one, so its release is queued.
    t_hashtab *names = param_object_name_table(x->p_hashtab_name);
    t_object *held = nullptr;
    if (!names || hashtab_lookup(names, x->p_longname, &held) != ERR_NONE || held != (t_object *)x)
        defer_low(x, (method)free_unnamed, nullptr, 0, nullptr);
}

void param_object_notify(t_param_object *x, t_symbol *, t_symbol *msg, t_object *sender, void *data)
{
    if (msg == psym_free) {
        if (sender && sender == x->p_owner) {
            owner_freed(x);
        } else if (sender && sender == x->p_attached_patcher) {
            // Clearing the field keeps later code from detaching from a patcher that is gone, and
            // makes the next naming pass treat any top patcher as a move.
            object_detach_byptr(x, sender);
            x->p_attached_patcher = nullptr;
        }
    } else if (msg == psym_loadbang_parameter || msg == psym_imbed) {
        // Repeated messages do no harm: the pass returns early for an object already initialized
        // under the same top patcher.
        param_object_loadfn(x);
    } else if (msg == psym_attr_modified && data && sender && sender == x->p_owner) {
        auto *attr = (t_object *)data;
        if (object_method(attr, psym_getname) != psym_varname)
            return;
        // A scripting name becomes the long name only with p_linknames on and p_setting_varname
        // clear. p_valueof_attr is the route for the change, and is null after the owner has gone.
        if (!x->p_linknames || x->p_setting_varname || !x->p_valueof_attr)
            return;
        t_object *box = nullptr;
        object_obex_lookup(x->p_owner, psym_pound_b, &box);
        t_symbol *name = box ? jbox_get_varname((t_jbox *)box) : nullptr;
        if (name && name != psym_empty)
            object_attr_setsym(x->p_valueof_attr, psym_parameter_longname, name);
    }
}

// Automation and modulation events reach the clients that asked for them.
void param_object_automate(t_param_object *x, void *event)
{
    if (x->p_autoclients > 0)
        object_notify(x, psym_param_automate, event);
}

void param_object_modulate(t_param_object *x, void *event)
{
    if (x->p_autoclients > 0)
        object_notify(x, psym_param_modulate, event);
}

void param_object_autoclient_add(t_param_object *x)
{
    x->p_autoclients++;
}

void param_object_autoclient_remove(t_param_object *x)
{
    // The count never drops below zero. An unmatched remove at 0 leaves 0, so the next add gives 1
    // and events flow; at -1 that add would only reach 0 and the new client would hear nothing.
    if (x->p_autoclients > 0)
        x->p_autoclients--;
}

void set_defaults(t_param_object *x, t_object *owner)
{
    x->p_owner = owner;
    // A negative index means the host has assigned none yet; param_object_get_automation_state
    // asks nothing until it is 0 or more.
    x->p_index = -1;
    // An empty long name is what tells the naming pass to choose a default, from the box's
    // scripting name or its owner's class.
    x->p_longname = x->p_shortname = psym_empty;
    x->p_mmax = x->p_lmax = x->p_modmax = 127;
    atom_setlong(&x->p_mval, 0);
    x->p_unitstyle = PARAM_UNIT_NATIVE;
    x->p_exponent = 1.0;
    x->p_speedlim = 1.0;
    // An empty p_hashtab_name stands for "in no table": the table lookups return null for it, and
    // param_object_toplevelpatcher fills it in once a top patcher is known.
    x->p_units = x->p_info = x->p_hashtab_name = x->p_annotation_name = psym_empty;
    x->p_assignment_text_midi = x->p_assignment_text_key = x->p_assignment_text_macro = psym_empty;
    x->p_fileref_path = x->p_fileref_displaypath = x->p_fileref_displayname = psym_empty;
    x->p_restored = 1;
}

void free_enum(t_param_object *x)
{
    sysmem_freeptr(x->p_enum);
    x->p_enum = nullptr;
    x->p_enumcount = 0;
}

} // namespace

// ---- the class ----

t_class *param_object_class(void)
{
    return s_class;
}

bool param_object_is(const void *x)
{
    // The liveness test comes before the class is read, so a stale pointer is not asked for its
    // class. Before the class exists the answer is false.
    return x && s_class && object_isalive((t_object *)x) && object_class((void *)x) == s_class;
}

void param_object_addattributes(t_class *c);

void param_object_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("param_object", (method)param_object_new, (method)param_object_free,
                           sizeof(t_param_object), nullptr, ATOMTYPE_CANT, 0);
    // ATOMTYPE_CANT methods get their arguments unchecked, so callers must pass exactly what the C
    // function expects.
    class_addmethod(c, (method)param_object_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)param_object_automate, "param_automate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)param_object_modulate, "param_modulate", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)param_object_autoclient_add, "parameter_autoclient_add", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)param_object_autoclient_remove, "parameter_autoclient_remove", ATOMTYPE_CANT, 0);
    param_object_addattributes(c);
    class_register(psym_nobox, c);
    s_class = c;
}

// ---- life ----

t_param_object *param_object_new(t_object *owner)
{
    if (!s_class)
        return nullptr;
    auto *x = (t_param_object *)object_alloc(s_class);
    if (!x)
        return nullptr;
    set_defaults(x, owner);
    x->p_load_qelem = qelem_new(x, (method)param_object_loadfn);
    x->p_defer_qelem = qelem_new(x, (method)param_object_deferq);
    x->p_speedlim_clock = clock_new(x, (method)param_object_slclock);
    // Registration is what lets other objects attach to this one and receive what it sends with
    // object_notify; the unique symbol avoids clashes between parameters.
    object_register(psym_nobox, symbol_unique(), x);
    if (owner)
        object_attach_byptr(owner, x);
    // The patcher being built, else the one the box already stands in.
    t_object *patcher = psym_pound_p->s_thing;
    if (!patcher)
        patcher = owner_patcher(owner);
    // With no patcher found the object stays unattached, and the naming pass attaches it later.
    attach_to_patcher(x, patcher);
    return x;
}

void param_object_free(t_param_object *x)
{
    // The clock and the queue elements go first, since their callbacks take x and must not fire on
    // a half-dismantled object.
    if (x->p_speedlim_clock)
        clock_free(x->p_speedlim_clock);
    if (x->p_load_qelem)
        qelem_free(x->p_load_qelem);
    if (x->p_defer_qelem)
        qelem_free(x->p_defer_qelem);
    x->p_speedlim_clock = nullptr;
    x->p_load_qelem = x->p_defer_qelem = nullptr;
    if (t_object *owner = x->p_owner) {
        object_detach_byptr(owner, x);
        object_detach_byptr(x, owner);
        t_object *held = nullptr;
        // The slot is emptied only if it still names x, so another parameter stored there is left
        // in place.
        if (object_obex_lookup(owner, psym__parameter, &held) == ERR_NONE && held == (t_object *)x)
            object_obex_chuck(owner, psym__parameter);
        x->p_owner = nullptr;
    }
    if (x->p_attached_patcher)
        object_detach_byptr(x, x->p_attached_patcher);
    x->p_attached_patcher = nullptr;
    free_enum(x);
    if (x->p_initial)
        object_free(x->p_initial);
    if (x->p_blob)
        object_free(x->p_blob);
    x->p_initial = x->p_blob = nullptr;
    // Takes x out of both tables, which would otherwise keep a pointer to freed memory. A takeover
    // empties p_hashtab_name beforehand, and then this finds nothing to do.
    param_object_unregister_name(x);
}

// ---- shared operations ----

t_object *param_object_toplevelpatcher(t_param_object *x)
{
    t_object *p = x ? owner_patcher(x->p_owner) : nullptr;
    if (!p)
        return nullptr;
    auto *top = (t_object *)jpatcher_get_toppatcher((t_jpatcher *)p);
    // Fills the table name only when it is empty; a move to a different top patcher is left to the
    // naming pass, which leaves the old tables first.
    if (top && x->p_hashtab_name == psym_empty)
        x->p_hashtab_name = param_object_patcher_to_hashtab_name(top);
    return top;
}

t_symbol *param_object_get_boxpath(t_param_object *x)
{
    t_object *box = nullptr;
    if (!x || !x->p_owner || object_obex_lookup(x->p_owner, psym_pound_b, &box) != ERR_NONE || !box)
        return psym_empty;
    return jbox_get_boxpath((t_jbox *)box);
}

t_object *object_parameter_getplugdevice(t_object *x)
{
    // Accepts a parameter or its owner. A parameter whose owner has gone yields a null patcher,
    // and so no device.
    if (param_object_is(x))
        x = ((t_param_object *)x)->p_owner;
    t_object *p = owner_patcher(x);
    auto *top = p ? (t_object *)jpatcher_get_toppatcher((t_jpatcher *)p) : nullptr;
    t_object *device = nullptr;
    if (!top || object_obex_lookup(top, psym_plugdevice, &device) != ERR_NONE)
        return nullptr;
    return device;
}

void param_object_get_automation_state(t_param_object *x)
{
    if (!x || !x->p_owner || x->p_index < 0)
        return;
    t_object *device = object_parameter_getplugdevice((t_object *)x);
    if (!device)
        return;
    t_atom index, result;
    atom_setlong(&index, x->p_index);
    // Preset to 0, so a device that writes no result counts as state 0, as does an answer that
    // isn't a long.
    atom_setlong(&result, 0);
    object_method(device, psym_getparameterstate, (void *)(t_ptr_int)1, &index, &result);
    param_object_setlong(x, psym_parameter_automation_state,
                         atom_gettype(&result) == ATOMTYPE_LONG ? atom_getlong(&result) : 0);
}

void parameter_atom_fix_strings(const t_atom *src, t_atom *dst, long free_strings)
{
    if (atom_gettype(src) != ATOMTYPE_OBJECT) {
        *dst = *src;
        return;
    }
    auto *o = (t_object *)atom_getobj(src);
    if (atomisstring(src)) {
        const char *text = string_getptr((t_string *)o);
        atom_setsym(dst, gensym(text ? text : ""));
        if (free_strings)
            object_free(o);
    } else if (atomisdictionary(src)) {
        // The destination gets a dictionary of its own, and free_strings has no effect on the
        // source here; any other kind of object becomes the empty symbol.
        atom_setobj(dst, dictionary_clone((t_dictionary *)o));
    } else {
        atom_setsym(dst, psym_empty);
    }
}

void param_object_parameter_setblobval(t_param_object *x, long ac, t_atom *av)
{
    if (!x)
        return;
    // Visibility decides differently by type: a blob is kept unless hidden, a file never, and
    // other types only when marked stored. A hidden blob and a visible, unstored number are
    // therefore both ignored.
    bool keep = false;
    switch (x->p_type) {
    case PARAM_TYPE_BLOB: keep = x->p_invisible != PARAM_VISIBILITY_HIDDEN; break;
    case PARAM_TYPE_FILE: keep = false; break;
    default: keep = x->p_invisible == PARAM_VISIBILITY_STORED; break;
    }
    if (!keep)
        return;
    if (!x->p_blob && !(x->p_blob = atomarray_new(0, nullptr)))
        return;
    t_atom *copy = ac > 0 ? (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom)) : nullptr;
    // Leaves before the array is touched, so a failed allocation keeps the earlier value.
    if (ac > 0 && !copy)
        return;
    for (long i = 0; i < ac; i++)
        parameter_atom_fix_strings(av + i, copy + i, 0);
    atomarray_setatoms(x->p_blob, ac, copy);
    // The array has taken its own copy of the atoms, so the temporary block is released here.
    sysmem_freeptr(copy);
}

void param_object_setlong(t_param_object *x, t_symbol *attr, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    // Going through the attribute, instead of writing the field, lets the attribute's setter and
    // its listeners take part in the change.
    object_attr_setvalueof((t_object *)x, attr, 1, &a);
}

void param_object_setfloat(t_param_object *x, t_symbol *attr, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    object_attr_setvalueof((t_object *)x, attr, 1, &a);
}
