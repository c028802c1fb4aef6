// The pcontrol class: opens, closes and enables the subpatchers its outlet
// is connected to, and loads patcher files by name. Everything it does runs
// later on the main thread, after the message that asked for it.
#include "internals/patching/patching.h"

#include "core/files/search/patcherload_seam.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "internals/builtin_internal.h"
#include "jpatcherlib/patcher/access/jpatcher_help.h"

namespace {

// One outlet and one borrowed patcher pointer are all the state. The outlet's cords decide which
// patchers get controlled; c_patcher is used for its class name and is neither owned nor freed
// here.
struct t_pcontrol {
    t_object c_ob;
    t_outlet *c_out;
    t_object *c_patcher;     // the patcher it was made in
};

t_messlist *pcontrol_class = nullptr;

// The class of the patchers its outlet reaches: its own patcher's.
t_symbol *patcher_classname(t_pcontrol *x)
{
    // The tasks run deferred, so the patcher may be gone by then. Its class is read only while it
    // lives; otherwise the name falls back to "jpatcher".
    if (x->c_patcher && object_isalive(x->c_patcher))
        return object_classname(x->c_patcher);
    return gensym("jpatcher");
}

// The common way out for do_enable, do_open and do_close. The class name is worked out again at
// each send, not kept from construction.
void send_connected(t_pcontrol *x, const char *message, long argc, t_atom *argv)
{
    outlet_msg(x->c_out, patcher_classname(x), gensym(message), argc, argv);
}

// Sends two longs however many arguments came: "enable 1" goes out as "setrock 1 0", a bare
// "enable" as "setrock 0 0", and a third argument is dropped.
void do_enable(t_pcontrol *x, t_symbol *, short argc, t_atom *argv)
{
    t_atom rock[2];
    atom_setlong(rock, argc > 0 ? atom_getlong(argv) : 0);
    atom_setlong(rock + 1, argc > 1 ? atom_getlong(argv + 1) : 0);
    send_connected(x, "setrock", 2, rock);
}

void do_open(t_pcontrol *x, t_symbol *, short, t_atom *)
{
    send_connected(x, "dblclick", 0, nullptr);
}

void do_close(t_pcontrol *x, t_symbol *, short, t_atom *)
{
    send_connected(x, "wclose", 0, nullptr);
}

// Loads patcher files only: the loader's by-name load never opens
// collectives or plug-ins.
void do_load(t_pcontrol *, t_symbol *s, short argc, t_atom *argv)
{
    // Without a leading symbol there is no file name to read from argv[0], so the message is
    // dropped silently.
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL)
        return;
    auto load = patcherload_seam().nameload_patcher;
    if (!load)
        return;
    // Three messages share this task and only the selector tells them apart: "load" gives front 1
    // and reuse 0, "shroud" 0 and 0, "loadunique" 1 and 1. Symbols are interned, so comparing
    // pointers is enough.
    bool front = s != gensym("shroud");
    bool reuse = s == gensym("loadunique");
    // The earlier lockout state is kept and put back rather than cleared, so a caller that already
    // held it still does afterwards.
    long before = lockout_set(1);
    // The atoms after the name go along as arguments: "load foo 3 4" passes a count of 2 and the
    // atoms 3 and 4.
    load(argv[0].a_w.w_sym->s_name, argc - 1, argv + 1, front ? 1 : 0, reuse ? 1 : 0);
    lockout_set(before);
}

void do_help(t_pcontrol *, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1 || argv[0].a_type != ATOMTYPE_SYMBOL)
        return;
    long before = lockout_set(1);
    classname_openhelp(argv[0].a_w.w_sym->s_name);
    lockout_set(before);
}

// Each fn must have the shape of the do_ functions, with a short count, because the cast to method
// hides a mismatch. The selector travels along since do_load depends on it.
void later(t_pcontrol *x, method fn, t_symbol *s, long argc, t_atom *argv)
{
    defer_low(x, fn, s, (short)argc, argv);
}

void pcontrol_enable(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    later(x, (method)do_enable, s, argc, argv);
}

void pcontrol_open(t_pcontrol *x, t_symbol *s, long, t_atom *)
{
    later(x, (method)do_open, s, 0, nullptr);
}

void pcontrol_close(t_pcontrol *x, t_symbol *s, long, t_atom *)
{
    later(x, (method)do_close, s, 0, nullptr);
}

void pcontrol_load(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    later(x, (method)do_load, s, argc, argv);
}

void pcontrol_help(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    later(x, (method)do_help, s, argc, argv);
}

void pcontrol_assist(t_pcontrol *, void *, long kind, long, char *s)
{
    builtin_assist(s, kind == ASSIST_KIND_INLET ? " Control Message to Send to Patcher Window"
                                                 : " Connect to Inlet of Patcher to be Controlled");
}

} // namespace

void c_pcontrol(void *)
{
    c_new(gensym("pcontrol"), nullptr, sizeof(t_pcontrol), 0, 0);
    c_addmess((method)pcontrol_enable, gensym("enable"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_open, gensym("open"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_close, gensym("close"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_load, gensym("load"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_load, gensym("shroud"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_load, gensym("loadunique"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_help, gensym("help"), ATOMTYPE_GIMME, 0);
    c_addmess((method)pcontrol_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *pcontrol_new(t_symbol *, long, t_atom *)
{
    auto *x = (t_pcontrol *)box_obj_new(&pcontrol_class, (method)c_pcontrol);
    if (!x)
        return nullptr;
    // "#P" is bound to the patcher being built. With none bound, c_patcher stays null and
    // patcher_classname uses its fallback.
    t_object *patcher = gensym("#P")->s_thing;
    x->c_patcher = patcher && object_isalive(patcher) ? patcher : nullptr;
    x->c_out = outlet_new(x, nullptr);
    return x;
}
