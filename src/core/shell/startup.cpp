// The start-up and shutdown sequences. Each layer of the runtime adds its
// step here, in the order the layers depend on one another.
#include "core/shell/startup.h"

#include "core/base/charset.h"
#include "core/objects/class.h"
#include "core/objects/common_symbols.h"
#include "core/base/critical.h"
#include "internals/defer.h"
#include "core/sched/sched.h"
#include "internals/schedule.h"
#include "core/sched/sysqelem.h"
#include "core/base/kernutils.h"
#include "core/files/filetype.h"
#include "core/messages/msg_debug.h"
#include "core/files/path.h"
#include "core/files/path_file.h"
#include "core/base/quittask.h"
#include "core/objects/symbol.h"
#include "core/base/systhread.h"
#include "internals/proxy.h"
#include "jpatcherlib/patcher/jpatcher_api.h"


static bool s_started = false;

// Hands the scheduler the kernel's own services it calls back into.
static void scheduler_services_init(void)
{
    t_sched_services services = {};
    services.evnum_incr = evnum_incr;
    services.sysqelem_initclass = sysqelem_initclass;
    services.defer_low = defer_low;
    services.schedule_free = (method)schedule_free;
    services.schedule_purgefree = (void (*)(void *))schedule_purgefree;
    sched_setservices(&services);
}

void zun_startup(void)
{
    if (s_started)
        return;
    s_started = true;
    systhread_init();
    critical_new(&g_timer_critical);
    critical_new(&g_clock_critical);
    mess_init();
    common_symbols_init();
    utils_init();
    obex_init();
    path_init();
    fileformat_init();
    filekind_initclass();
    defer_init();
    scheduler_services_init();
    sched_init();
    msg_stack_init();
    proxy_init();
    charset_init();
    // The patcher library: step 27 of the start-up sequence (after the XML
    // tree, before the preferences); moved there with the full sequence.
    jpatcher_api_init();
}

void zun_shutdown(void)
{
    if (!s_started)
        return;
    obex_shutdown();
    sched_close();
    path_deletetempfiles();
    quittask_exec();
    utils_free();
}
