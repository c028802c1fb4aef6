// Not offered to plug-ins, and may change: the free blocks of one size
// class that the kernel's two heaps (the object slot heap and the
// small-block heaps) share among threads. Threads trade blocks in batches
// of a fixed size; a batch stays whole on the stack, so that a thread takes
// one by its first block without reading the others, whose memory may have
// left the caches long ago. Blocks given back one at a time, or the rest of
// an ending thread's list, form loose segments of any length. Whatever came
// back last is taken first, as with one plain list.
//
// A free block lends two words of its memory at Offset: the first links to
// the next block of its segment (null ends it); in a segment's first block
// the second names the segment below, its low bit set when the segment is
// loose. Blocks are at least 8-byte aligned, so the bit is free. The caller
// holds the lock that guards the stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel/memory/asan_internal.h"

#if defined(ZUN_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#endif

namespace freestack {

template <class Block, size_t Offset>
struct Stack {
    Block *top = nullptr;

    static void **words(Block *b) { return reinterpret_cast<void **>(reinterpret_cast<char *>(b) + Offset); }
    static Block *next(Block *b) { return static_cast<Block *>(words(b)[0]); }
    static void set_next(Block *b, Block *n) { words(b)[0] = n; }
    static Block *below(Block *first) { return reinterpret_cast<Block *>(uintptr_t(words(first)[1]) & ~uintptr_t(1)); }
    static bool loose(Block *first) { return uintptr_t(words(first)[1]) & 1; }
    static void set_below(Block *first, Block *under, bool is_loose)
    {
#if defined(ZUN_ADDRESS_CHECKED)
        // A heap may keep a free block's memory out of bounds beyond its link.
        ASAN_UNPOISON_MEMORY_REGION(words(first) + 1, sizeof(void *));
#endif
        words(first)[1] = reinterpret_cast<void *>(uintptr_t(under) | (is_loose ? 1 : 0));
    }

    // A whole batch, a chain ended by null.
    void push_batch(Block *first)
    {
        set_below(first, top, false);
        top = first;
    }
    // The batch on top, or null when the top is loose or there is none.
    Block *pop_batch()
    {
        Block *first = top && !loose(top) ? top : nullptr;
        if (first)
            top = below(first);
        return first;
    }
    // A chain, first to last, as one loose segment on top (joined with a
    // loose segment already there).
    void push_chain(Block *first, Block *last)
    {
        if (top && loose(top)) {
            set_next(last, top);
            set_below(first, below(top), true);
        } else {
            set_next(last, nullptr);
            set_below(first, top, true);
        }
        top = first;
    }
    void push(Block *b) { push_chain(b, b); }
    // One block off the top segment (what is left of it stays, loose); null when empty.
    Block *pop()
    {
        Block *b = top;
        if (!b)
            return nullptr;
        Block *under = below(b);
        Block *rest = next(b);
        if (rest)
            set_below(rest, under, true);
        top = rest ? rest : under;
        return b;
    }
    // Calls f with every free block.
    template <class F>
    void each(F f) const
    {
        for (Block *s = top; s; s = below(s))
            for (Block *b = s; b; b = next(b))
                f(b);
    }
};

} // namespace freestack
