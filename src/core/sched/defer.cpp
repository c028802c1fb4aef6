// Deferred calls: the records that carry a message to the main thread, the
// variants that run at once on the main thread or queue at the front or back
// of the main-thread queue or on the redraw queue, and their execution.
#include "core/sched/defer.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/threads/critical.h"
#include "core/sched/defer_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/sched/qelem.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/sched/sysqelem.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

std::once_flag s_class_once;
t_class *s_defer_class = nullptr;

t_class *defer_class()
{
    std::call_once(s_class_once, [] {
        s_defer_class = class_new("_defer", nullptr, (method)defer_free, sizeof(t_defer), nullptr, 0);
    });
    return s_defer_class;
}

t_symbol *idlepriority()
{
    static t_symbol *const s = gensym("idlepriority");
    return s;
}

void call_now(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    if (fn)
        ((t_deferfn)fn)(ob, s, argc, argv);
}

t_defer *record_new(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    t_class *c = defer_class();
    auto *x = c ? (t_defer *)object_alloc(c) : nullptr;
    if (!x)
        return nullptr;
    x->d_count = argc;
    if (!defer_copyatoms(&x->d_count, argv, &x->d_atoms)) {
        freeobject((t_object *)x);
        return nullptr;
    }
    x->d_object = ob;
    x->d_selector = s;
    x->d_fn = (t_deferfn)fn;
    // Taken now: an object freed before the call runs must not be
    // mistaken for a newer one made at the same address.
    x->d_serial = liveness_serial(ob);
    return x;
}

t_defer *queue_main(void *ob, method fn, t_symbol *s, short argc, t_atom *argv, bool front)
{
    t_defer *x = record_new(ob, fn, s, argc, argv);
    if (!x)
        return nullptr;
    t_qelem *q = qelem_new(x, (method)defer_exec);
    if (!q) {
        freeobject((t_object *)x);
        return nullptr;
    }
    x->d_element = q;
    bool idle = s == idlepriority();
    x->d_idle = front && idle ? 1 : 0;
    if (!idle)
        qelem_setowner(q, (t_object *)ob);
    if (front)
        qelem_front(q);
    else
        qelem_set(q);
    return x;
}

// The redraw queue calls fn(arg, element); the record knows its element.
void defer_sysexec(void *record, void *)
{
    defer_exec((t_defer *)record);
}

// ---- The kernel's main-thread queue: calls of any thread run, in order, at
// the next pass of the main-thread queue.
std::mutex s_main_lock;
std::vector<std::pair<void (*)(void *), void *>> s_main_calls;
t_qelem *s_main_qelem = nullptr;

void run_main_calls(void *)
{
    std::vector<std::pair<void (*)(void *), void *>> calls;
    {
        std::lock_guard<std::mutex> guard(s_main_lock);
        calls.swap(s_main_calls);
    }
    for (auto &call : calls)
        call.first(call.second);
}

} // namespace

void defer_post(t_object *x, t_sched_deferfn fn, t_symbol *s, short argc, t_atom *argv)
{
    defer_medium(x, (method)fn, s, argc, argv);
}

void defer_mainqueue(void (*fn)(void *), void *arg)
{
    {
        std::lock_guard<std::mutex> guard(s_main_lock);
        s_main_calls.emplace_back(fn, arg);
    }
    qelem_set(s_main_qelem);
}

bool defer_copyatoms(short *argc, const t_atom *argv, t_atom **out)
{
    *out = nullptr;
    if (*argc <= 0 || !argv) {
        *argc = 0;
        return true;
    }
    size_t bytes = (size_t)*argc * sizeof(t_atom);
    auto *copy = (t_atom *)sysmem_newptr((long)bytes);
    if (!copy) {
        *argc = 0;
        return false;
    }
    memcpy(copy, argv, bytes);
    *out = copy;
    return true;
}

// ---- The variants ----

void *defer(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    if (!systhread_ismainthread())
        return defer_front(ob, fn, s, argc, argv);
    call_now(ob, fn, s, argc, argv);
    return nullptr;
}

void *defer_medium(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    if (!systhread_ismainthread())
        return defer_low(ob, fn, s, argc, argv);
    call_now(ob, fn, s, argc, argv);
    return nullptr;
}

void *defer_front(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    return queue_main(ob, fn, s, argc, argv, true);
}

void *defer_low(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    return queue_main(ob, fn, s, argc, argv, false);
}

void *defer_sys_low(void *ob, method fn, t_symbol *s, short argc, t_atom *argv)
{
    t_defer *x = record_new(ob, fn, s, argc, argv);
    if (!x)
        return nullptr;
    t_sysqelem *e = sysqelem_new(x, (method)defer_sysexec, nullptr, nullptr);
    if (!e) {
        freeobject((t_object *)x);
        return nullptr;
    }
    x->d_element = e;
    x->d_onredraw = 1;
    sysqelem_set(e);
    return x;
}

// ---- Running and freeing records ----

void defer_exec(t_defer *x)
{
    if (!x)
        return;
    if (x->d_fn && !x->d_object) {
        x->d_fn(nullptr, x->d_selector, x->d_count, x->d_atoms);
    } else if (x->d_fn) {
        // The kernel frees objects inside the global region: holding it
        // keeps the receiver alive on every thread until the call returns.
        critical_enter(nullptr);
        if (liveness_check(x->d_object, x->d_serial))
            x->d_fn(x->d_object, x->d_selector, x->d_count, x->d_atoms);
        critical_exit(nullptr);
    }
    freeobject((t_object *)x);
}

void defer_free(t_defer *x)
{
    sysmem_freeptr(x->d_atoms);
    x->d_atoms = nullptr;
    void *element = x->d_element;
    x->d_element = nullptr;
    if (!element)
        return;
    if (x->d_onredraw)
        freeobject((t_object *)element);
    else
        qelem_free((t_qelem *)element);
}

void defer_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        defer_class();
        idlepriority();
        s_main_qelem = qelem_new(nullptr, (method)run_main_calls);
    });
}
