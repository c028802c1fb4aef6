// The pvar class: messages sent to a pvar go to the box of its patcher with
// its scripting name, looked up anew each time, and that box's outlets are
// connected to the pvar's own, so what the box sends leaves the pvar too.
// The patcher tells its pvars when boxes get or lose names.
#include "internals/patching/patching.h"
#include "internals/patching/patching_internal.h"

#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_internal.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

// The link to the named object. p_outs[i] and p_mirrors[i] belong together: a non-null mirror
// means that outlet of the connected object feeds own outlet i. p_connected and its serial are set
// and cleared as a pair, and the mirrors may be followed only while that serial still checks out,
// since they belong to the other object.
struct t_pvar {
    t_object p_ob;
    t_symbol *p_name;            // the scripting name it follows; empty for none
    long p_count;                // outlet count
    t_outlet **p_outs;           // own outlets from the left; owned array
    t_outlet **p_mirrors;        // the connected object's outlet feeding each, or null; owned array
    t_object *p_connected;       // the connected object, or null
    uint64_t p_connectedserial;  // its liveness serial, so a freed object is never touched
    bool p_atload;               // connect when the load bang comes
    t_object *p_patcher;         // the patcher it was made in
};

t_messlist *pvar_class = nullptr;

t_symbol *empty()
{
    static t_symbol *const s = gensym("");
    return s;
}

// Nothing is cached, so a message reaches whichever object bears the name at that moment. Null
// covers an empty name, no patcher and no box of that name; callers treat them alike.
t_object *pvar_lookup(t_pvar *x, t_symbol *name)
{
    if (name == empty() || !x->p_patcher)
        return nullptr;
    t_jbox *b = jpatcher_getnamedbox((t_jpatcher *)x->p_patcher, name);
    return b ? jbox_get_object(b) : nullptr;
}

// The address alone proves nothing, because a new object may occupy a freed one's memory; the
// serial tells the two apart.
bool connected_lives(const t_pvar *x)
{
    return x->p_connected && liveness_check(x->p_connected, x->p_connectedserial);
}

// Resets only the pvar's own record and never follows the old pointers, which is why it also
// serves when the connected object is already freed.
void pvar_clearconnect(t_pvar *x)
{
    x->p_connected = nullptr;
    x->p_connectedserial = 0;
    for (long i = 0; i < x->p_count; i++)
        x->p_mirrors[i] = nullptr;
}

// A freed connected object took its outlets with it: nothing to undo there.
void pvar_disconnect(t_pvar *x)
{
    if (!connected_lives(x)) {
        pvar_clearconnect(x);
        return;
    }
    // Undoes the outlet_add calls of pvar_connect pair by pair. Mirrors are null where the pvar
    // has more outlets than the object had.
    for (long i = 0; i < x->p_count; i++) {
        if (x->p_mirrors[i])
            outlet_rm(x->p_mirrors[i], (t_object *)x->p_outs[i]);
        x->p_mirrors[i] = nullptr;
    }
    x->p_connected = nullptr;
    x->p_connectedserial = 0;
}

void pvar_connect(t_pvar *x, t_object *target)
{
    // An existing link goes first, even one to the same target; otherwise its outlets would get
    // the pvar's added a second time and the old mirrors would be overwritten without being
    // removed.
    if (x->p_connected)
        pvar_disconnect(x);
    x->p_connected = target;
    x->p_connectedserial = liveness_serial(target);
    t_outlet *o = outlet_nth(target, 0);
    // Pairs outlets from the left until either side runs out: with three own outlets and a target
    // that has two, mirrors 0 and 1 are set and 2 stays null.
    for (long i = 0; o && i < x->p_count; i++, o = o->o_next) {
        x->p_mirrors[i] = o;
        outlet_add(o, (t_object *)x->p_outs[i]);
    }
    // Once linked, by whatever route, a later load bang has nothing left to do.
    x->p_atload = false;
}

void pvar_send(t_pvar *x, t_symbol *s, long argc, t_atom *argv)
{
    if (t_object *target = pvar_lookup(x, x->p_name))
        typedmess(target, s, argc, argv);
}

// A value goes to a plain method of its message as over a cord, without
// converting atoms; any other method is reached by typed dispatch.
template <typename Call>
void pvar_send_value(t_pvar *x, t_symbol *s, char type, Call call, long argc, t_atom *argv)
{
    t_object *target = pvar_lookup(x, x->p_name);
    if (!target)
        return;
    t_messlist *m = class_fastmess(object_class(target), s);
    // The direct call casts the function pointer, so the method's declared arguments must be
    // exactly this one value, or none for a bang, whose type is 0. A method declared with one long
    // gets an int directly; one declared ATOMTYPE_GIMME goes through typedmess with the atom.
    if (m && m->m_type[0] == type && (!type || !m->m_type[1]))
        call(m->m_fun, target);
    else
        typedmess(target, s, argc, argv);
}

void pvar_int(t_pvar *x, t_atom_long n)
{
    static t_symbol *const s = gensym("int");
    t_atom a;
    atom_setlong(&a, n);
    // The lambda carries the raw value for the direct call; the atom serves only the typed
    // fallback.
    pvar_send_value(
        x, s, ATOMTYPE_LONG, [n](method fn, t_object *to) { ((void (*)(t_object *, t_atom_long))fn)(to, n); }, 1, &a);
}

void pvar_float(t_pvar *x, double f)
{
    static t_symbol *const s = gensym("float");
    t_atom a;
    atom_setfloat(&a, f);
    pvar_send_value(
        x, s, ATOMTYPE_FLOAT, [f](method fn, t_object *to) { ((void (*)(t_object *, double))fn)(to, f); }, 1, &a);
}

void pvar_bang(t_pvar *x)
{
    static t_symbol *const s = gensym("bang");
    pvar_send_value(x, s, 0, [](method fn, t_object *to) { ((void (*)(t_object *))fn)(to); }, 0, nullptr);
}

// The incoming selector is ignored and "list" sent instead, while pvar_anything passes its own on.
void pvar_list(t_pvar *x, t_symbol *, long argc, t_atom *argv)
{
    static t_symbol *const s = gensym("list");
    pvar_send(x, s, argc, argv);
}

void pvar_preset(t_pvar *x, t_symbol *, long argc, t_atom *argv)
{
    static t_symbol *const s = gensym("preset");
    pvar_send(x, s, argc, argv);
}

void pvar_anything(t_pvar *x, t_symbol *s, long argc, t_atom *argv)
{
    pvar_send(x, s, argc, argv);
}

void pvar_loadbang(t_pvar *x)
{
    // The flag is set only when construction found no object for a non-empty name. If the name is
    // still missing now, it stays set and another load bang tries again.
    if (!x->p_atload)
        return;
    if (t_object *target = pvar_lookup(x, x->p_name))
        pvar_connect(x, target);
}

void pvar_setname(t_pvar *x, t_symbol *name)
{
    if (!name)
        name = empty();
    // Setting the same name again keeps the current link untouched.
    if (name == x->p_name)
        return;
    if (pvar_lookup(x, x->p_name))
        pvar_disconnect(x);
    x->p_name = name;
    if (t_object *target = pvar_lookup(x, name))
        pvar_connect(x, target);
}

// "Connected" here means the name finds an object right now, whereas "In Use" means this outlet
// has a mirror. The index counts from 0 and is shown from 1.
void pvar_assist(t_pvar *x, void *, long kind, long index, char *s)
{
    const char *state = pvar_lookup(x, x->p_name) ? "Connected" : "Disconnected";
    if (kind == ASSIST_KIND_INLET) {
        builtin_assist(s, "Messages for Object %s (%s)", x->p_name->s_name, state);
        return;
    }
    bool used = index >= 0 && index < x->p_count && x->p_mirrors[index];
    builtin_assist(s, "Object %s (%s) output %ld (%s)", x->p_name->s_name, state, index + 1,
                   used ? "In Use" : "Not In Use");
}

void pvar_free(t_pvar *x)
{
    // Unlinking comes before the arrays are freed, because pvar_disconnect reads both of them.
    if (pvar_lookup(x, x->p_name) || connected_lives(x))
        pvar_disconnect(x);
    sysmem_freeptr(x->p_outs);
    sysmem_freeptr(x->p_mirrors);
    // The patcher may have been freed first; if it lives, this takes back the "addpvar" sent by
    // pvar_new.
    if (x->p_patcher && object_isalive(x->p_patcher))
        object_method(x->p_patcher, gensym("deletepvar"), x);
}

// Name and count from "[NAME] [COUNT]" or "COUNT".
void read_arguments(t_pvar *x, long argc, t_atom *argv)
{
    // Relies on defaults set beforehand: "foo 3" gives name foo and count 3, "foo" keeps the count
    // at 1, and "3" leaves the name empty.
    if (argc > 0 && argv[0].a_type == ATOMTYPE_LONG) {
        x->p_count = argv[0].a_w.w_long;
    } else if (argc > 0 && argv[0].a_type == ATOMTYPE_SYMBOL) {
        x->p_name = argv[0].a_w.w_sym;
        if (argc > 1 && argv[1].a_type == ATOMTYPE_LONG)
            x->p_count = argv[1].a_w.w_long;
    }
    if (x->p_count < 0) {
        zun::error("pvar: bad outlet count argument");
        x->p_count = 0;
    }
}

bool make_outlets(t_pvar *x)
{
    // No outlets is a valid pvar: both arrays stay null, and the loops bounded by p_count never
    // index them.
    if (x->p_count <= 0)
        return true;
    x->p_outs = (t_outlet **)sysmem_newptrclear(x->p_count * (long)sizeof(t_outlet *));
    x->p_mirrors = (t_outlet **)sysmem_newptrclear(x->p_count * (long)sizeof(t_outlet *));
    if (!x->p_outs || !x->p_mirrors)
        return false;
    // Outlets are created from the right, so the last one made is the leftmost and p_outs[0]
    // matches the target's outlet 0.
    for (long i = x->p_count - 1; i >= 0; i--)
        x->p_outs[i] = outlet_new(x, nullptr);
    return true;
}

} // namespace

void c_pvar(void *)
{
    c_new(gensym("pvar"), (method)pvar_free, sizeof(t_pvar), 0, 0);
    c_addmess((method)pvar_int, gensym("int"), ATOMTYPE_LONG, 0);
    c_addmess((method)pvar_float, gensym("float"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)pvar_bang, gensym("bang"), 0);
    c_addmess((method)pvar_list, gensym("list"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pvar_preset, gensym("preset"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pvar_anything, gensym("anything"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pvar_loadbang, gensym("loadbang"), 0);
    c_addmess((method)pvar_setname, gensym("setname"), ATOMTYPE_DEFSYM, 0);
    c_addmess((method)pvar_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *pvar_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (t_pvar *)box_obj_new(&pvar_class, (method)c_pvar);
    if (!x)
        return nullptr;
    x->p_count = 1;
    x->p_name = empty();
    t_object *patcher = gensym("#P")->s_thing;
    x->p_patcher = patcher && object_isalive(patcher) ? patcher : nullptr;
    if (x->p_patcher)
        object_method(x->p_patcher, gensym("addpvar"), x);
    read_arguments(x, argc, argv);
    if (!make_outlets(x)) {
        object_free(x);
        return nullptr;
    }
    // The named box may not exist yet while the patcher is still being built. The pvar then waits
    // for the load bang or for pvar_connectsym, whichever comes first; an unnamed pvar waits for
    // neither.
    if (t_object *target = pvar_lookup(x, x->p_name))
        pvar_connect(x, target);
    else if (x->p_name != empty())
        x->p_atload = true;
    return x;
}

void pvar_connectsym(t_object *pvar, t_symbol *name)
{
    auto *x = (t_pvar *)pvar;
    if (name != x->p_name)
        return;
    // The notice carries just a name, so the object is looked up here; when nothing is found, the
    // present link is left alone.
    if (t_object *target = pvar_lookup(x, name))
        pvar_connect(x, target);
}

// Takes the pvar's outlets off an object that still lives, unlike pvar_clearconnectsym, which only
// forgets them.
void pvar_disconnectsym(t_object *pvar, t_symbol *name)
{
    auto *x = (t_pvar *)pvar;
    if (name == x->p_name)
        pvar_disconnect(x);
}

void pvar_clearconnectsym(t_object *pvar, t_symbol *name)
{
    auto *x = (t_pvar *)pvar;
    if (name == x->p_name)
        pvar_clearconnect(x);
}
