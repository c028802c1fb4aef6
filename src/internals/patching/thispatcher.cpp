// The thispatcher class: every message it receives goes to the patcher that
// holds it, which answers window queries and its folder through this
// object's outlets while the message runs. Messages that would close or
// replace the patcher wait until the message that sent them has returned.
#include "internals/patching/patching.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/defer.h"
#include "internals/builtin_internal.h"

namespace {

struct t_thispatcher {
    t_object t_ob;
    t_object *t_patcher;     // the patcher it was made in
    t_outlet *t_out;         // window information
    t_outlet *t_out2;        // the patcher's folder
    short t_savewindow;
};

t_messlist *thispatcher_class = nullptr;

t_symbol *pound_q()
{
    static t_symbol *const s = gensym("#Q");
    return s;
}

// Runs the message on the patcher with this object's outlets as the places
// the patcher answers through.
void thispatcher_run(t_thispatcher *x, t_symbol *s, short argc, t_atom *argv)
{
    static t_symbol *const out = gensym("g_thispatcher_out");
    static t_symbol *const out2 = gensym("g_thispatcher_out2");
    if (!x->t_patcher || !object_isalive(x->t_patcher))
        return;
    out->s_thing = (t_object *)x->t_out;
    out2->s_thing = (t_object *)x->t_out2;
    typedmess(x->t_patcher, s, argc, argv);
    out->s_thing = nullptr;
    out2->s_thing = nullptr;
}

// Closing, replacing and opening patchers wait for the current chain of
// messages; so do window messages sent at run time (those read from the file
// while it loads reach the object bound to "#Q" and run at once).
bool waits(t_thispatcher *x, t_symbol *s)
{
    static t_symbol *const wclose = gensym("wclose");
    static t_symbol *const replace = gensym("replace");
    static t_symbol *const patcher = gensym("patcher");
    static t_symbol *const window = gensym("window");
    return s == wclose || s == replace || s == patcher || (s == window && pound_q()->s_thing != &x->t_ob);
}

void thispatcher_anything(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    if (waits(x, s))
        defer_low(x, (method)thispatcher_run, s, (short)argc, argv);
    else if (systhread_ismainthread())
        thispatcher_run(x, s, (short)argc, argv);
    else
        defer_medium(x, (method)thispatcher_run, s, (short)argc, argv);
}

void thispatcher_int(t_thispatcher *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    thispatcher_anything(x, gensym("int"), 1, &a);
}

void thispatcher_float(t_thispatcher *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    thispatcher_anything(x, gensym("float"), 1, &a);
}

void thispatcher_bang(t_thispatcher *x)
{
    thispatcher_anything(x, gensym("bang"), 0, nullptr);
}

void thispatcher_end(t_thispatcher *x)
{
    if (pound_q()->s_thing == &x->t_ob)
        pound_q()->s_thing = nullptr;
}

void thispatcher_savewindow(t_thispatcher *x, t_atom_long flag)
{
    x->t_savewindow = (short)flag;
}

void thispatcher_save(t_thispatcher *x, t_binbuf *b)
{
    binbuf_vinsert(b, "ss", gensym("#N"), gensym("thispatcher"));
    if (x->t_savewindow) {
        if (x->t_patcher && object_isalive(x->t_patcher))
            object_method(x->t_patcher, gensym("savewindow"), b, pound_q());
        binbuf_vinsert(b, "ssl", pound_q(), gensym("savewindow"), 1L);
    }
    binbuf_vinsert(b, "ss", pound_q(), gensym("end"));
}

void thispatcher_assist(t_thispatcher *, void *, long kind, long index, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, " Messages (write,dispose,etc.) to Send to Patcher");
    else
        builtin_assist(s, index == 0 ? " Output From window info Messages" : " Pathname If patcher Is a File");
}

// A freed object must not stay bound to "#Q", which later messages would reach.
void thispatcher_free(t_thispatcher *x)
{
    thispatcher_end(x);
}

} // namespace

void c_thispatcher(void *)
{
    c_new(gensym("thispatcher"), (method)thispatcher_free, sizeof(t_thispatcher), 0, 0);
    c_addmess((method)thispatcher_anything, gensym("anything"), ATOMTYPE_GIMME, 0);
    c_addmess((method)thispatcher_anything, gensym("list"), ATOMTYPE_GIMME, 0);
    c_addmess((method)thispatcher_int, gensym("int"), ATOMTYPE_LONG, 0);
    c_addmess((method)thispatcher_float, gensym("float"), ATOMTYPE_FLOAT, 0);
    c_addmess((method)thispatcher_bang, gensym("bang"), 0);
    c_addmess((method)thispatcher_end, gensym("end"), 0);
    c_addmess((method)thispatcher_savewindow, gensym("savewindow"), ATOMTYPE_LONG, 0);
    c_addmess((method)thispatcher_save, gensym("save"), ATOMTYPE_CANT, 0);
    c_addmess((method)thispatcher_assist, gensym("assist"), ATOMTYPE_CANT, 0);
}

void *thispatcher_new(t_symbol *, long, t_atom *)
{
    auto *x = (t_thispatcher *)box_obj_new(&thispatcher_class, (method)c_thispatcher);
    if (!x)
        return nullptr;
    t_object *patcher = gensym("#P")->s_thing;
    x->t_patcher = patcher && object_isalive(patcher) ? patcher : nullptr;
    x->t_out2 = outlet_new(x, nullptr);
    x->t_out = outlet_new(x, nullptr);
    pound_q()->s_thing = &x->t_ob;
    return x;
}
