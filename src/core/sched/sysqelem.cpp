// The redraw queue: its element class "sysqelem", setting and unsetting
// elements from any thread, and the pass the main-thread tick runs once a
// refresh interval. Patchers, the console and deferred calls queue here.
#include "core/sched/sysqelem.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/timebase.h"

double g_zun_flushrate = 33.333333;

namespace {

constexpr long k_throttle = 1000;

std::once_flag s_class_once;
t_class *s_sysqelem_class = nullptr;

// The queued elements in the order they were set, and the region that
// guards them and their queued marks.
std::recursive_mutex s_region;
std::deque<t_sysqelem *> s_queue;
std::atomic<long> s_throttle{k_throttle};
double s_lastpass = 0;   // timer ms; the main thread alone reads and writes it

void sysqelem_makeclass()
{
    t_class *c = class_new("sysqelem", (method)sysqelem_new, (method)sysqelem_unset, sizeof(t_sysqelem),
                           nullptr, ATOMTYPE_CANT, 0);
    if (!c)
        return;
    class_addmethod(c, (method)sysqelem_set, "set", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)sysqelem_unset, "unset", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_sysqelem_class = c;
}

// Takes the first element off the queue; null when there is none.
t_sysqelem *queue_pop(t_sysqelemfn *fn, void **arg)
{
    std::lock_guard<std::recursive_mutex> guard(s_region);
    if (s_queue.empty())
        return nullptr;
    t_sysqelem *x = s_queue.front();
    s_queue.pop_front();
    x->s_queued = 0;   // so that its own function may set it again
    *fn = x->s_fn;
    *arg = x->s_arg;
    return x;
}

} // namespace

void sysqelem_initclass(void)
{
    std::call_once(s_class_once, sysqelem_makeclass);
}

t_sysqelem *sysqelem_new(void *arg, method fn, void *spare1, void *spare2)
{
    sysqelem_initclass();
    auto *x = s_sysqelem_class ? (t_sysqelem *)object_alloc(s_sysqelem_class) : nullptr;
    if (!x)
        return nullptr;
    x->s_spare1 = spare1;
    x->s_spare2 = spare2;
    x->s_fn = (t_sysqelemfn)fn;
    x->s_arg = arg;
    x->s_queued = 0;
    return x;
}

void sysqelem_set(t_sysqelem *x)
{
    if (!x)
        return;
    std::lock_guard<std::recursive_mutex> guard(s_region);
    if (x->s_queued)
        return;
    x->s_queued = 1;
    s_queue.push_back(x);
}

void sysqelem_unset(t_sysqelem *x)
{
    if (!x)
        return;
    std::lock_guard<std::recursive_mutex> guard(s_region);
    if (!x->s_queued)
        return;
    for (auto it = s_queue.begin(); it != s_queue.end(); ++it) {
        if (*it == x) {
            s_queue.erase(it);
            break;
        }
    }
    x->s_queued = 0;
}

void sysqelem_dequeue(void)
{
    // The zun object's refresh setting may be written from the timer thread.
    double interval = std::atomic_ref<double>(g_zun_flushrate).load(std::memory_order_relaxed);
    if (systimer_gettime() - s_lastpass <= interval)
        return;
    long throttle = s_throttle.load();
    for (long i = 0; i < throttle; i++) {
        t_sysqelemfn fn = nullptr;
        void *arg = nullptr;
        t_sysqelem *x = queue_pop(&fn, &arg);
        if (!x)
            break;
        if (fn)
            fn(arg, x);   // may free x
    }
    s_lastpass = systimer_gettime();
}

void sysqelem_setthrottle(long n, long *old)
{
    long previous = n == -1 ? s_throttle.load() : s_throttle.exchange(n);
    if (old)
        *old = previous;
}
