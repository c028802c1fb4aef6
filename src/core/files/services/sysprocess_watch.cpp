// The "sysprocesswatcher" class: a thread that polls a process every 100 ms
// and calls its owner's callback once when the process has ended; freeing
// the watcher stops the thread without a call.
#include "core/files/services/sysprocess.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct Watch {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    t_sysprocesswatcher_fn fn = nullptr;
    void *arg = nullptr;
    std::thread thread;
};

struct t_sysprocesswatcher {
    t_object ob;
    long pid;   // attribute "pid"
    alignas(Watch) unsigned char state[sizeof(Watch)];
};

t_class *s_watcher_class = nullptr;
std::once_flag s_watcher_once;

Watch &watch_of(t_sysprocesswatcher *x)
{
    return *std::launder(reinterpret_cast<Watch *>(x->state));
}

void watch_loop(long pid, Watch *w)
{
    std::unique_lock<std::mutex> g(w->lock);
    while (!w->stop && sysprocess_isrunning(pid))
        w->wake.wait_for(g, std::chrono::milliseconds(100));
    if (w->stop)
        return;
    g.unlock();
    if (w->fn)
        w->fn(w->arg);
}

void sysprocesswatcher_free(t_sysprocesswatcher *x)
{
    Watch &w = watch_of(x);
    {
        std::lock_guard<std::mutex> g(w.lock);
        w.stop = true;
    }
    w.wake.notify_all();
    if (w.thread.joinable())
        w.thread.join();
    w.~Watch();
}

void *sysprocesswatcher_alloc()
{
    auto *x = static_cast<t_sysprocesswatcher *>(object_alloc(s_watcher_class));
    if (x)
        new (x->state) Watch();
    return x;
}

void sysprocesswatcher_initclass()
{
    t_class *c = class_new("sysprocesswatcher", as_method(sysprocesswatcher_alloc),
                           as_method(sysprocesswatcher_free), sizeof(t_sysprocesswatcher), nullptr, 0);
    if (!c)
        return;
    class_addattr(c, (t_object *)attr_offset_new("pid", gensym("long"), 0, nullptr, nullptr,
                                                 offsetof(t_sysprocesswatcher, pid)));
    class_register(gensym("nobox"), c);
    s_watcher_class = c;
}

} // namespace

t_object *sysprocesswatcher_new(long pid, t_sysprocesswatcher_fn fn, void *arg)
{
    std::call_once(s_watcher_once, sysprocesswatcher_initclass);
    auto *x = s_watcher_class ? static_cast<t_sysprocesswatcher *>(sysprocesswatcher_alloc()) : nullptr;
    if (!x)
        return nullptr;
    x->pid = pid;
    Watch &w = watch_of(x);
    w.fn = fn;
    w.arg = arg;
    try {
        w.thread = std::thread(watch_loop, pid, &w);
    } catch (const std::system_error &) {
        object_free(x);
        return nullptr;
    }
    return &x->ob;
}
