// The kernel's start-up and shutdown steps, its init and free pair, and the
// runner every library's pair uses. The program's start-up names these
// steps in its own table, between the steps of the libraries above.
#include "core/kernel/kernel_library_runtime.h"

#include <cstring>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/fontinfo.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/proxy.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/globalsymbol.h"
#include "core/kernel/objects/common_symbols.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/threads/systhread.h"

void zun_library_init(t_zun_library &lib)
{
    if (lib.started)
        return;
    lib.started = true;
    for (const t_zun_step &step : lib.startup)
        if (step.fn)
            step.fn();
}

void zun_library_free(t_zun_library &lib)
{
    if (!lib.started || lib.freed)
        return;
    lib.freed = true;
    for (const t_zun_step &step : lib.shutdown)
        if (step.fn)
            step.fn();
}

const t_zun_step *zun_library_step(std::span<const t_zun_step> steps, const char *name)
{
    for (const t_zun_step &step : steps)
        if (std::strcmp(step.name, name) == 0)
            return &step;
    return nullptr;
}

namespace {

// The global timer and clock regions, right after threads.
void critical_regions_step(void)
{
    critical_new(&g_timer_critical);
    critical_new(&g_clock_critical);
}

void mess_init_step(void)
{
    mess_init();
    common_symbols_init();
}

// The object system. The steps of the layers above that belong with it (the
// offscreen drawing service's classes, the class table of reference pages,
// the "picture" class, the parameter layer's tables) come with those layers.
void obex_init_step(void)
{
    obex_init();   // it reports its own failures; start-up goes on
}

void charset_init_step(void)
{
    charset_init();
}

const t_zun_step k_startup[] = {
    {"systhread_init", systhread_init},
    {"critical_new", critical_regions_step},
    {"mess_init", mess_init_step},
    {"utils_init", utils_init},
    {"obex_init", obex_init_step},
    {"dll_initclass", dll_initclass},      // the cord class
    {"msg_stack_init", msg_stack_init},
    {"fontinfo_init", fontinfo_init},
    {"proxy_init", proxy_init},
    {"charset_init", charset_init_step},
    {"post_init", post_init},
    {"globalsymbol_initclass", globalsymbol_initclass},
    {"sysexception_set", sysexception_set},
};

const t_zun_step k_shutdown[] = {
    {"quittask_exec", quittask_exec},
};

} // namespace

ZUN_LIBRARY_DEFINE(kernel, k_startup, k_shutdown)
