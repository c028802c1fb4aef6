// Critical regions over recursive mutexes, and the two process-wide regions
// that start-up makes: the global timer region and the clock region.
#include "core/kernel/threads/critical.h"

#include <cerrno>

t_critical g_timer_critical = nullptr;
t_critical g_clock_critical = nullptr;

// Null and -1 name the global timer region.
static t_critical critical_resolve(t_critical x)
{
    if (!x || x == reinterpret_cast<t_critical>(-1))
        return g_timer_critical;
    return x;
}

long critical_new(t_critical *x)
{
    if (!x)
        return 0;
    return systhread_mutex_new(x, SYSTHREAD_MUTEX_RECURSIVE);
}

void critical_enter(t_critical x)
{
    // Before start-up has made the global region there is nothing to take.
    if (t_critical region = critical_resolve(x))
        systhread_mutex_lock(region);
}

void critical_exit(t_critical x)
{
    if (t_critical region = critical_resolve(x))
        systhread_mutex_unlock(region);
}

short critical_tryenter(t_critical x)
{
    t_critical region = critical_resolve(x);
    if (!region)
        return EINVAL;
    return static_cast<short>(systhread_mutex_trylock(region));
}

void critical_free(t_critical x)
{
    // -1 is only a name for the global region, never a block to release.
    if (x && x != reinterpret_cast<t_critical>(-1))
        systhread_mutex_free(x);
}
