// The error class and the subscription to posted errors behind it: every
// error posted to the console reaches each subscriber as the message
// "error" with the text's atoms, the poster's name first.
#include "internals/utility/utility.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/kernel/base/lockout.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "internals/builtin_internal.h"
#include "core/kernel/messages/atom_runtime.h"

namespace {

struct t_error {
    t_object e_ob;
    char e_listening;
    t_outlet *e_out;
};

t_messlist *error_class = nullptr;

// Subscribers, newest last. Changed on the main thread; errors are posted
// from any thread, so readers copy it under the lock.
std::mutex g_subscribers_lock;
std::vector<t_object *> g_subscribers;

// Set on a thread while it tells subscribers, so that an error one of them
// posts meanwhile is not handed on again.
thread_local bool t_dispatching = false;

void error_listen(t_error *x, t_atom_long on)
{
    if (on && !x->e_listening)
        error_subscribe(&x->e_ob);
    else if (!on && x->e_listening)
        error_unsubscribe(&x->e_ob);
    x->e_listening = on ? 1 : 0;
}

void error_int(t_error *x, t_atom_long n)
{
    error_listen(x, n);
}

void error_float(t_error *x, double f)
{
    error_listen(x, float_to_long(f));
}

void error_error(t_error *x, t_symbol *s, long argc, t_atom *argv)
{
    outlet_anything(x->e_out, s, (short)argc, argv);
}

void error_assist(t_error *, void *, long kind, long, char *s)
{
    if (kind == ASSIST_KIND_INLET)
        builtin_assist(s, " 1 Turns Error Listening On, 0 Turns It Off");
    else
        builtin_assist(s, " Error Message Output");
}

void error_free(t_error *x)
{
    if (x->e_listening)
        error_unsubscribe(&x->e_ob);
}

} // namespace

void error_subscribe(t_object *x)
{
    std::lock_guard<std::mutex> guard(g_subscribers_lock);
    g_subscribers.push_back(x);
}

void error_unsubscribe(t_object *x)
{
    std::lock_guard<std::mutex> guard(g_subscribers_lock);
    auto it = std::find(g_subscribers.rbegin(), g_subscribers.rend(), x);
    if (it != g_subscribers.rend())
        g_subscribers.erase(std::next(it).base());
}

void error_tell(t_object *x, const char *text)
{
    if (t_dispatching || !text)
        return;
    std::vector<t_object *> told;
    {
        std::lock_guard<std::mutex> guard(g_subscribers_lock);
        if (g_subscribers.empty())
            return;
        told.assign(g_subscribers.rbegin(), g_subscribers.rend());
    }
    long argc = 0;
    t_atom *argv = nullptr;
    atom_setparse(&argc, &argv, text);
    // The poster's name leads; the atoms are as many as the text makes.
    std::vector<t_atom> atoms;
    atoms.reserve(argc + 1);
    if (x) {
        char name[512];
        snprintf(name, sizeof name, "%s:", builtin_postname(x)->s_name);
        t_atom a;
        atom_setsym(&a, gensym(name));
        atoms.push_back(a);
    }
    atoms.insert(atoms.end(), argv, argv + argc);
    sysmem_freeptr(argv);

    static t_symbol *const s_error = gensym("error");
    t_dispatching = true;
    long saved = lockout_set(1);
    for (t_object *o : told)
        if (object_isalive(o))
            typedmess(o, s_error, (long)atoms.size(), atoms.data());
    lockout_set(saved);
    t_dispatching = false;
}

void c_error(void *)
{
    c_new(gensym("error"), (method)error_free, sizeof(t_error), 0, 0);
    c_addmess((method)error_int, ps_int, ATOMTYPE_LONG, 0);
    c_addmess((method)error_float, ps_float, ATOMTYPE_FLOAT, 0);
    c_addmess((method)error_error, gensym("error"), ATOMTYPE_GIMME, 0);
    c_addmess((method)error_assist, ps_assist, ATOMTYPE_CANT, 0);
}

void *error_new(t_atom_long state)
{
    auto *x = (t_error *)box_obj_new(&error_class, (method)c_error);
    if (!x)
        return nullptr;
    x->e_out = c_outlet_new(&x->e_ob, nullptr);
    error_listen(x, state);
    return x;
}
