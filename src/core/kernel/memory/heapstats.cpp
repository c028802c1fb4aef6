// The kernel heaps' counts in one record: the slot heap's live slots, the
// small-block heaps' bytes out, the symbol table's size.
#include "core/kernel/memory/heapstats_runtime.h"

#include "core/kernel/memory/memoryheap_internal.h"
#include "core/kernel/memory/slotheap_internal.h"
#include "core/kernel/objects/symbol_internal.h"

namespace {

long bytes_out(t_memoryheap *heap)
{
    long handedout = 0, givenback = 0;
    if (heap)
        memoryheap_counts(heap, &handedout, &givenback);
    return handedout - givenback;
}

} // namespace

t_heapstats heapstats_get(void)
{
    return {slotheap_live(), bytes_out(getbytes_heap()) + bytes_out(getbytes16_heap()), symbol_count()};
}
