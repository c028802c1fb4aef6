// The main-thread tick and its counter. The application object's timer calls
// zun_tick; so do hosts through zilf_idle. The tick's guard is per loop
// level: a modal loop opened inside a tick keeps clocks, deferred calls and
// redraws running, while a tick called from within a tick of the same loop
// is skipped.
#include "core/shell/tick.h"

#include <atomic>
#include <cstdint>

#include "core/kernel/memory/kernutils.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/sysqelem.h"
#include "core/shell/tick_internal.h"

namespace {

std::atomic<uint32_t> s_serial{0};
long s_loopdepth = 0;
// The loop level of the innermost tick running, -1 when none runs.
long s_tickdepth = -1;

bool overdrive()
{
    return std::atomic_ref<char>(g_zun_overdrive).load(std::memory_order_relaxed) != 0;
}

bool tracing()
{
    return msg_debug_intraceloop() != 0;
}

} // namespace

void zun_tick(void)
{
    long level = s_loopdepth;
    if (s_tickdepth >= level)
        return;
    long outer = s_tickdepth;
    s_tickdepth = level;
    s_serial.fetch_add(1, std::memory_order_relaxed);
    // The debugger's trace loop holds a delivery: time stands still and no
    // new message may start, while drawing and the debugger itself go on.
    if (!tracing())
        sched_settime();
    sysexception_save(0, (method)sched_abort);
    if (!tracing())
        sched_dequeue();
    sysqelem_dequeue();
    utils_poll();
    scheduler_tickmainthread();
    if (!overdrive() && !tracing())
        sched_poll();
    if (tracing())
        msg_debug_pollautostep();
    s_tickdepth = outer;
}

long serialno(void)
{
    return (long)s_serial.load(std::memory_order_relaxed);
}

void zilf_init(void)
{
}

void zilf_idle(void)
{
    sysexception_set();
    zun_tick();
}

long tick_loopdepth(void)
{
    return s_loopdepth;
}

TickLoopLevel::TickLoopLevel()
{
    s_loopdepth++;
}

TickLoopLevel::~TickLoopLevel()
{
    s_loopdepth--;
}
