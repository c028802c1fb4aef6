// Global support calls of the kernel: setting up and polling the small-block
// heaps, event serial numbers, and a few values kept for plug-ins. The heap
// calls belong to start-up, shutdown and the main thread's tick.
#pragma once

#include "core/kernel/base/types.h"

// Makes the small-block heaps and routes small sysmem_newptr requests to
// them; a second call does nothing. Call at start-up after the symbol table.
ZUN_EXTERN void utils_init(void);
// Lets the heaps go at shutdown. Blocks still out keep their memory and may
// still be given back with freebytes; sysmem_newptr serves everything from
// the process heap again.
ZUN_EXTERN void utils_free(void);
// Keeps a spare arena ready in each heap (the main-thread tick calls it).
ZUN_EXTERN void utils_poll(void);
// Posts each heap's totals of bytes handed out and given back.
ZUN_EXTERN void utils_report(void);
// Sets both heaps' totals back to 0.
ZUN_EXTERN void utils_resetcount(void);

// Set while window moves skip their checks.
ZUN_EXTERN char g_zun_noworrymove;
// Sets g_zun_noworrymove and returns its address.
ZUN_EXTERN char *wind_noworrymove(long value);

// Event serial numbers, one for the main thread and one for all others; any
// thread, each reads and advances its own. evnum_incr also unbinds the
// object bound to the empty symbol.
ZUN_EXTERN void evnum_incr(void);
ZUN_EXTERN long evnum_get(void);

// The kernel version, set at start-up by the application.
ZUN_EXTERN short g_zun_version;
// Kept for plug-ins: the old temporary resource file number (0).
ZUN_EXTERN short g_zun_temp_resfile;
// The values of g_zun_version and g_zun_temp_resfile.
ZUN_EXTERN short zunversion(void);
ZUN_EXTERN short tempfile(void);
// Kept for plug-ins: returns 0.
ZUN_EXTERN long callback_new(void);

// The kernel's debug setting: when set, the kernel posts what it registers.
ZUN_EXTERN char g_zun_debug;
