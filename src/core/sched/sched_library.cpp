// The scheduler's start-up and shutdown steps and its init and free pair.
// The program's start-up names these steps in its own table.
#include "core/sched/sched_library_runtime.h"

#include "core/kernel/seams/purge_seam.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/sched/defer.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/sched.h"
#include "core/sched/sched_runtime.h"

namespace {

bool s_timer_on = true;

// The scheduler, then freed objects give up their clocks and queued calls
// through it.
void sched_init_step(void)
{
    sched_init();
    purge_seam_install(sched_purge_answers());
}

void sched_start_step(void)
{
    if (s_timer_on)
        sched_start();
}

// Deferred calls, then the kernel's lines and calls of other threads reach
// the main thread through them.
void defer_init_step(void)
{
    defer_init();
    sched_seam_install(sched_sched_answers());
}

const t_zun_step k_startup[] = {
    {"sched_init", sched_init_step},
    {"itm_initclass", itm_initclass},   // the timing library: transports
    {"sched_start", sched_start_step},
    {"defer_init", defer_init_step},
};

const t_zun_step k_shutdown[] = {
    {"sched_close", sched_close},
};

} // namespace

ZUN_LIBRARY_DEFINE(sched, k_startup, k_shutdown)

void zun_sched_starttimer(long on)
{
    s_timer_on = on != 0;
}
