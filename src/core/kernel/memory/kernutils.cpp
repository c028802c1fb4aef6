// Global support calls of the kernel: the small-block heaps' life cycle and
// report, event serial numbers, and values kept for plug-ins.
#include "core/kernel/memory/kernutils.h"

#include <atomic>

#include "core/kernel/memory/memoryheap_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"

// Forwards heap set-up, polling and reporting to the getbytes layer and keeps the event counters
// and plug-in values itself. Heap pointers are fetched anew on each call. Before utils_init and
// after utils_free they are null, which the poll, report and reset paths accept.
char g_zun_debug = 0;

char g_zun_noworrymove = 0;
short g_zun_version = 0;
short g_zun_temp_resfile = 0;

namespace {

std::atomic<long> s_evnum_main{0};
std::atomic<long> s_evnum_other{0};

// Returns a reference, so evnum_incr advances the shared counter itself; threads other than the
// main one share one, hence the atomics.
std::atomic<long> &evnum_of_caller()
{
    return systhread_ismainthread() ? s_evnum_main : s_evnum_other;
}

void report(const char *name, t_memoryheap *heap)
{
    // Left unset because memoryheap_counts writes both, giving 0 and 0 for a null heap.
    long handedout, givenback;
    memoryheap_counts(heap, &handedout, &givenback);
    post("%s: gb %ld, fb %ld", name, handedout, givenback);
}

} // namespace

void utils_init(void)
{
    getbytes_init();
}

void utils_free(void)
{
    getbytes_free();
}

void utils_poll(void)
{
    memoryheap_poll(getbytes_heap());
    memoryheap_poll(getbytes16_heap());
}

void utils_report(void)
{
    report("s_util_heap_zun_mem", getbytes_heap());
    report("s_util_heap_zun_16mem", getbytes16_heap());
}

void utils_resetcount(void)
{
    memoryheap_resetcount(getbytes_heap());
    memoryheap_resetcount(getbytes16_heap());
}

char *wind_noworrymove(long value)
{
    // Only the low byte survives: 256 stores 0.
    g_zun_noworrymove = (char)value;
    return &g_zun_noworrymove;
}

void evnum_incr(void)
{
    evnum_of_caller().fetch_add(1);
    if (ps_nothing)
        ps_nothing->s_thing = nullptr;
}

long evnum_get(void)
{
    return evnum_of_caller().load();
}

short zunversion(void)
{
    return g_zun_version;
}

short tempfile(void)
{
    return g_zun_temp_resfile;
}

long callback_new(void)
{
    return 0;
}
