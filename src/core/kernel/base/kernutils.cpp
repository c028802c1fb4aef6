// Global support calls of the kernel: the small-block heaps' life cycle and
// report, event serial numbers, and values kept for plug-ins.
#include "core/kernel/base/kernutils.h"

#include <atomic>

#include <malloc.h>

#include "core/kernel/base/memoryheap_internal.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/threads/systhread.h"

char g_zun_debug = 0;

char g_zun_noworrymove = 0;
short g_zun_version = 0;
short g_zun_temp_resfile = 0;

namespace {

std::atomic<long> s_evnum_main{0};
std::atomic<long> s_evnum_other{0};

std::atomic<long> &evnum_of_caller()
{
    return systhread_ismainthread() ? s_evnum_main : s_evnum_other;
}

void report(const char *name, t_memoryheap *heap)
{
    long handedout, givenback;
    memoryheap_counts(heap, &handedout, &givenback);
    post("%s: gb %ld, fb %ld", name, handedout, givenback);
}

// The C library raises the size from which it maps blocks of their own each
// time such a block is freed, up to 32 MB, and then lets each of its heaps
// keep twice that much freed memory. A large document is read in parts on
// threads of their own, each with a heap of its own: with the size left to
// rise, every one of those heaps keeps the freed memory of the reading for
// the rest of the process. Fixed at the library's first value, large blocks
// are mapped and given back as they are freed.
void fix_block_mapping()
{
    constexpr int k_mapped_from = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, k_mapped_from);
}

} // namespace

void utils_init(void)
{
    fix_block_mapping();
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
