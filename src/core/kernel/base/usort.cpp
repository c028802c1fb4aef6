// Sorting by index: a quicksort that sees its elements only through a compare
// and a swap callback, and two ready-made sorts of length-prefixed texts
// (kept for older code, which expects them in descending order).
#include "core/kernel/base/utils.h"

#include <cstring>
#include <utility>

#include "core/kernel/base/strings.h"

namespace {

// Sorts [low, high). The first element is the pivot; elements equal to it
// stop both scans. The smaller side recurses, the larger one loops, so the
// stack stays logarithmic.
template <class Compare, class Swap>
void quicksort(long low, long high, Compare &compare, Swap &swap)
{
    while (high - low >= 2) {
        long pivot = low, left = low, right = high;
        for (;;) {
            while (++left < high && compare(left, pivot) < 0) {}
            while (--right > pivot && compare(right, pivot) > 0) {}
            if (left >= right)
                break;
            swap(left, right);
        }
        if (right == pivot) {
            low++;
            continue;
        }
        swap(pivot, right);
        if (right - low < high - right - 1) {
            quicksort(low, right, compare, swap);
            low = right + 1;
        } else {
            quicksort(right + 1, high, compare, swap);
            high = right;
        }
    }
}

constexpr long k_slot_size = 256;

unsigned char *slot_at(unsigned char *slots, long i) { return slots + (i & 0xFFFFFF) * k_slot_size; }

}  // namespace

void _usort(long count, t_usort_compare compare, t_usort_swap swap)
{
    if (!compare || !swap)
        return;
    auto cmp = [compare](long i, long j) { return (long)compare(i, j); };
    auto swp = [swap](long i, long j) { swap(i, j); };
    quicksort(0, count, cmp, swp);
}

void SortStringPointers(unsigned char *slots, int32_t *values, long count)
{
    if (!slots || !values)
        return;
    auto cmp = [slots](long i, long j) { return (long)pstrcmp(slot_at(slots, i), slot_at(slots, j)); };
    auto swp = [slots, values](long i, long j) {
        unsigned char temp[k_slot_size];
        memcpy(temp, slot_at(slots, i), k_slot_size);
        memcpy(slot_at(slots, i), slot_at(slots, j), k_slot_size);
        memcpy(slot_at(slots, j), temp, k_slot_size);
        std::swap(values[i], values[j]);
    };
    quicksort(0, count, cmp, swp);
}

void SortStringHandles(t_handle *handles, int32_t *values, long count)
{
    if (!handles || !values)
        return;
    auto cmp = [handles](long i, long j) -> long {
        if (!handles[i] || !handles[j] || !*handles[i] || !*handles[j])
            return 0;
        return pstrcmp((const unsigned char *)*handles[i], (const unsigned char *)*handles[j]);
    };
    auto swp = [handles, values](long i, long j) {
        std::swap(handles[i], handles[j]);
        std::swap(values[i], values[j]);
    };
    quicksort(0, count, cmp, swp);
}
