// Pointer blocks and handles: headers, the small-block seam, bad frees,
// resizing (including when memory cannot be had) and handle editing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

// Sanitizer builds abort on a request the heap refuses unless told to let
// it return null, as the plain heap does.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char *__tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// The shift gives 4611686018427387904, the figure spelled out in the expected notes below, so a
// change here means changing those strings too. It needs a long of 64 bits.
constexpr long k_huge = 1L << 62;   // no process heap grants this

// Builds the exact line that a refused free prints, with the address in hex and no 0x in front. It
// uses the address as a number and does not read through it, so a test may pass a pointer that is
// already freed.
std::string bad_ptr_note(const void *p)
{
    // The fixed text is 39 characters; with up to 16 hex digits, the newline and the zero it needs
    // 57 bytes.
    char text[96];
    snprintf(text, sizeof text, "sysmem_freeptr: trying to free bad ptr %lx\n", (unsigned long)(uintptr_t)p);
    return text;
}

// The length comes from the handle, so zero bytes inside or at the end of the data stay in the
// result and take part in comparisons. The handle must not be null.
std::string contents(t_handle h)
{
    return std::string(*h, (size_t)sysmem_handlesize(h));
}

// Makes a handle that holds exactly these bytes with no terminator added. The calling test owns it
// and must free it.
t_handle handle_of(std::string_view bytes)
{
    t_handle h = sysmem_newhandle((long)bytes.size());
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// A stand-in small-block heap that serves from the process heap with the
// small header and remembers what it was asked.
struct FakeHeap {
    // The heap hooks are plain function pointers with no context argument, so the records have to
    // be static. They outlive a test, which is why the test clears them before use.
    static inline std::vector<long> got, freed;
    static char *getbytes(long size)
    {
        got.push_back(size);
        // The 16 extra bytes are the header in front of the block; the address handed out is the
        // one just past it.
        auto *h = static_cast<t_sysmem_header *>(std::malloc((size_t)size + 16));
        *h = {(uint32_t)size, SYSMEM_TAG_SMAL, SYSMEM_TAG_GOOD, 0};
        return reinterpret_cast<char *>(h + 1);
    }
    // malloc returned the header's address, not the block's, so the free has to step back to the
    // header first. The size is recorded as the caller gave it.
    static void freebytes(void *block, long size)
    {
        freed.push_back(size);
        std::free(sysmem_header(block));
    }
};

} // namespace

// Asking for zero bytes gives null without a note, so it does not count as a failed allocation.
// Handles differ: newhandle(0) further down gives a real, empty handle.
TEST(Sysmem, NullAndZeroAreHarmless)
{
    StdoutCapture out;
    EXPECT_EQ(sysmem_newptr(0), nullptr);
    EXPECT_EQ(sysmem_newptrclear(0), nullptr);
    sysmem_freeptr(nullptr);
    EXPECT_EQ(sysmem_ptrsize(nullptr), 0);
    EXPECT_EQ(sysmem_handlesize(nullptr), 0);
    sysmem_freehandle(nullptr);
    EXPECT_EQ(out.text(), "");
}

TEST(Sysmem, LargeBlockCarriesItsHeader)
{
    StdoutCapture out;
    // 32752 is the smallest size that bypasses an installed small heap (32751 still goes there),
    // so the large tag is expected whatever heap is in place.
    char *p = sysmem_newptrclear(32752);
    ASSERT_NE(p, nullptr);
    t_sysmem_header *h = sysmem_header(p);
    EXPECT_EQ(h->size, 32752u);
    // The tag and check values are written as numbers here. A changed constant would fail this
    // test, while the tests that use the named tags would still pass.
    EXPECT_EQ(h->tag, 0x4C415247u);
    EXPECT_EQ(h->check, 0x474F4F44u);
    EXPECT_EQ(h->zero, 0u);
    EXPECT_EQ(sysmem_ptrsize(p), 32752);
    // The 16-byte header keeps the data on the same 16-byte alignment as the block that holds it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(std::string(p, 32752), std::string(32752, '\0'));
    sysmem_freeptr(p);
    EXPECT_EQ(out.text(), "");
}

TEST(Sysmem, SmallRequestsGoToTheSmallHeapOnceItExists)
{
    static const t_sysmem_smallheap fake{FakeHeap::getbytes, FakeHeap::freebytes, nullptr, nullptr};
    StdoutCapture out;
    // The setter returns the heap that was installed before. It is put back at the end so that
    // later tests do not allocate through the fake.
    const t_sysmem_smallheap *saved = sysmem_set_smallheap(nullptr);
    char *before = sysmem_newptr(100);   // no heap yet: the process heap serves it
    EXPECT_EQ(sysmem_header(before)->tag, SYSMEM_TAG_LARG);
    sysmem_set_smallheap(&fake);
    FakeHeap::got.clear();
    FakeHeap::freed.clear();
    char *small = sysmem_newptr(32751);
    char *large = sysmem_newptr(32752);
    EXPECT_EQ(sysmem_newptr(-1), nullptr);   // compared as unsigned: a huge request
    // The request for 100 came before the heap was installed, and 32752 and -1 are over the limit,
    // so one request is recorded.
    EXPECT_EQ(FakeHeap::got, std::vector<long>{32751});
    EXPECT_EQ(sysmem_header(small)->tag, SYSMEM_TAG_SMAL);
    EXPECT_EQ(sysmem_header(large)->tag, SYSMEM_TAG_LARG);
    // The frees are issued while the fake is installed, yet just the small block reaches it. The
    // route follows the block's own origin, not the heap that is current.
    sysmem_freeptr(small);
    sysmem_freeptr(large);
    sysmem_freeptr(before);   // made before the heap: still goes back to the process heap
    EXPECT_EQ(FakeHeap::freed, std::vector<long>{32751});
    sysmem_set_smallheap(saved);
    EXPECT_EQ(out.text(), "sysmem_newptr: unable to allocate block of size -1!\n");
}

// The block's address is used after the free as a bare value, once to be refused and once to build
// the expected note.
TEST(Sysmem, SecondFreeOfABlockIsReportedAndFreesNothing)
{
    // Both sizes are above the small limit. 4L << 20 is 4194304 bytes; once that block is unmapped
    // its header can no longer be read, so the refusal cannot depend on reading it.
    for (long size : {40000L, 4L << 20}) {   // the larger one is unmapped when freed
        // A new capture for each size makes the output start empty again.
        StdoutCapture out;
        char *p = sysmem_newptr(size);
        ASSERT_NE(p, nullptr);
        sysmem_freeptr(p);
        EXPECT_EQ(out.text(), "");
        sysmem_freeptr(p);
        EXPECT_EQ(out.text(), bad_ptr_note(p)) << size;
    }
}

TEST(Sysmem, ForeignPointerIsRefused)
{
    StdoutCapture out;
    // The pointer passed is 16 bytes in, so the place where a header would sit is readable and
    // holds zeros.
    char local[64] = {};
    sysmem_freeptr(local + 16);
    EXPECT_EQ(out.text(), bad_ptr_note(local + 16));
}

TEST(Sysmem, FailedAllocationIsReportedOnStandardOutput)
{
    StdoutCapture out;
    EXPECT_EQ(sysmem_newptr(k_huge), nullptr);
    EXPECT_EQ(sysmem_newptrclear(k_huge), nullptr);
    // The clearing variant reports under the name sysmem_newptr as well, hence the same note
    // twice.
    std::string note = "sysmem_newptr: unable to allocate block of size 4611686018427387904!\n";
    EXPECT_EQ(out.text(), note + note);
}

// Each resize, even 50 to 50, must give a different address. The new block therefore has to exist
// before the old one is released, and callers must drop the old pointer.
TEST(Sysmem, ResizeMovesAndKeepsTheFirstBytes)
{
    struct Case {
        long from, to;
    };
    for (Case c : {Case{40000, 100}, Case{100, 40000}, Case{50, 50}, Case{40000, 80000}}) {
        for (bool clear : {false, true}) {
            char *p = sysmem_newptr(c.from);
            // Since 7 is odd, the pattern runs through 256 different byte values before it
            // repeats, so bytes copied from a shifted position show up.
            for (long i = 0; i < c.from; i++)
                p[i] = char(i * 7 + 1);
            char *q = clear ? sysmem_resizeptrclear(p, c.to) : sysmem_resizeptr(p, c.to);
            ASSERT_NE(q, nullptr);
            EXPECT_NE(q, p);
            EXPECT_EQ(sysmem_ptrsize(q), c.to);
            // For 40000 to 100 this is 100 and the cleared tail is empty; for 40000 to 80000 the
            // last 40000 bytes must be zero. Without clear the tail is not checked.
            long kept = std::min(c.from, c.to);
            for (long i = 0; i < kept; i++)
                ASSERT_EQ(q[i], char(i * 7 + 1)) << i;
            if (clear) {
                EXPECT_EQ(std::string(q + kept, c.to - kept), std::string(c.to - kept, '\0'));
            }
            sysmem_freeptr(q);
        }
    }
}

TEST(Sysmem, ResizeOfNullIsAnAllocation)
{
    char *p = sysmem_resizeptrclear(nullptr, 64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 64);
    EXPECT_EQ(std::string(p, 64), std::string(64, '\0'));
    sysmem_freeptr(p);
}

TEST(Sysmem, ResizeThatCannotBeHadKeepsTheOldBlock)
{
    StdoutCapture out;
    char *p = sysmem_newptr(40000);
    std::memset(p, 'k', 40000);
    // Null here means the resize failed and the caller still owns p, so code that overwrites its
    // only pointer with the result would lose the block.
    EXPECT_EQ(sysmem_resizeptr(p, k_huge), nullptr);
    EXPECT_EQ(sysmem_resizeptrclear(p, k_huge), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 40000);
    EXPECT_EQ(std::string(p, 40000), std::string(40000, 'k'));
    sysmem_freeptr(p);   // still a live block: freed without a note
    std::string note = "sysmem_newptr: unable to allocate block of size 4611686018427387904!\n";
    EXPECT_EQ(out.text(), note + note);
}

// A null result with size 0 is success, unlike the null of a failed resize, so a caller has to
// look at the size it asked for to tell them apart.
TEST(Sysmem, ResizeToZeroReleasesTheBlock)
{
    StdoutCapture out;
    char *p = sysmem_newptr(40000);
    EXPECT_EQ(sysmem_resizeptr(p, 0), nullptr);
    EXPECT_EQ(out.text(), "");
    sysmem_freeptr(p);   // already released
    EXPECT_EQ(out.text(), bad_ptr_note(p));
}

// The source comes first and the destination second, the reverse of memcpy.
TEST(Sysmem, CopyHandlesOverlapBothWays)
{
    struct Case {
        int src, dst;
        long len;
        const char *expected;
    };
    // In the first row "abcdef" goes to offset 2 and gives "ab" + "abcdef" + "ijij"; a plain
    // forward byte loop would repeat "ab" instead. Zero and negative lengths change nothing.
    const Case cases[] = {
        {0, 2, 6, "ababcdefijij"},
        {2, 0, 6, "cdefghghijij"},
        {0, 4, 0, "abcdefghijij"},
        {0, 4, -3, "abcdefghijij"},
    };
    for (const Case &c : cases) {
        char text[] = "abcdefghijij";
        sysmem_copyptr(text + c.src, text + c.dst, c.len);
        EXPECT_STREQ(text, c.expected);
        char again[] = "abcdefghijij";
        BlockMoveData(again + c.src, again + c.dst, c.len);
        EXPECT_STREQ(again, c.expected);
    }
}

// ---- handles ----

TEST(Sysmem, NewHandleHasTheSizeAndClearVariantZeroes)
{
    StdoutCapture out;
    t_handle h = sysmem_newhandleclear(300);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 300);
    EXPECT_EQ(contents(h), std::string(300, '\0'));
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);   // left unlocked
    sysmem_freehandle(h);
    // A handle of size 0 still has a master pointer that is not null, so an empty handle can be
    // told from a failed one.
    t_handle empty = newhandle(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(*empty, nullptr);
    EXPECT_EQ(sysmem_handlesize(empty), 0);
    disposhandle(empty);
    EXPECT_EQ(out.text(), "");
}

TEST(Sysmem, HandleThatCannotBeHadIsReported)
{
    StdoutCapture out;
    EXPECT_EQ(sysmem_newhandle(k_huge), nullptr);
    EXPECT_EQ(sysmem_newhandle(-5), nullptr);
    // The 0 is the size that was obtained. A negative size fails with the same note as a huge one.
    std::string note = "sysmem_newhandle: allocsize 0 is not equal to requested size $d\n";
    EXPECT_EQ(out.text(), note + note);
}

TEST(Sysmem, ResizeHandleKeepsBytesAndReportsFailure)
{
    StdoutCapture out;
    t_handle h = handle_of("hello");
    EXPECT_EQ(sysmem_resizehandle(h, 100000), 0);
    EXPECT_EQ(std::string(*h, 5), "hello");   // re-read through the master pointer
    EXPECT_EQ(sysmem_resizehandle(h, 3), 0);
    EXPECT_EQ(contents(h), "hel");
    EXPECT_EQ(out.text(), "");
    EXPECT_NE(sysmem_resizehandle(h, k_huge), 0);
    EXPECT_EQ(contents(h), "hel");
    // The 3 is the size the handle still has after the refused resize.
    EXPECT_EQ(out.text(), "sysmem_resizehandle: allocsize 3 is not equal to requested size $d\n");
    // growhandle answers 0 or 1 rather than an error code, and a null handle counts as a failure.
    // The refused grow leaves the size at 10.
    EXPECT_EQ(growhandle(h, 10), 0);
    EXPECT_EQ(growhandle(h, k_huge), 1);
    EXPECT_EQ(growhandle(nullptr, 10), 1);
    EXPECT_EQ(sysmem_handlesize(h), 10);
    sysmem_freehandle(h);
}

// The state is reported as 0 or 128, not as the 1 that was passed in. Locks do not nest: after two
// locks a single unlock is enough.
TEST(Sysmem, LockHandleReturnsThePreviousState)
{
    struct Step {
        long flag, expected;
    };
    t_handle h = sysmem_newhandle(8);
    for (Step s : {Step{1, 0}, Step{1, 128}, Step{0, 128}, Step{0, 0}, Step{1, 0}})
        EXPECT_EQ(sysmem_lockhandle(h, s.flag), s.expected);
    sysmem_hunlock(h);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_hlock(h);
    // Asking with flag 0 also unlocks, so this reads the state and changes it at the same time.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 128);
    sysmem_freehandle(h);
}

TEST(Sysmem, LockedHandleKeepsItsBytesInPlace)
{
    StdoutCapture out;
    t_handle h = handle_of("abcdef");
    sysmem_hlock(h);
    char *where = *h;
    // Shrinking to 2 leaves the other four bytes where they are, and growing back to 6 brings them
    // into view again, as the contents check below shows.
    EXPECT_EQ(sysmem_resizehandle(h, 2), 0);
    EXPECT_EQ(sysmem_resizehandle(h, 6), 0);   // within the room it has
    EXPECT_EQ(*h, where);
    // 1 << 20 is more than the block has room for, and a locked handle refuses rather than move
    // its bytes.
    EXPECT_NE(sysmem_resizehandle(h, 1 << 20), 0);
    EXPECT_EQ(*h, where);
    EXPECT_EQ(contents(h), "abcdef");
    // This call also unlocks the handle, which is what lets the same resize succeed on the next
    // line.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 128);
    EXPECT_EQ(sysmem_resizehandle(h, 1 << 20), 0);
    EXPECT_EQ(std::string(*h, 6), "abcdef");
    sysmem_freehandle(h);
}

TEST(Sysmem, AppendTextTakesThePlaceOfTheTerminatingZero)
{
    struct Case {
        std::string_view start;
        const char *text;
        std::string_view expected;
    };
    using namespace std::string_view_literals;
    // Just the last byte decides: "ab\0" plus "cd" drops the old zero and ends with 5 bytes, while
    // the zero inside "a\0b" stays. The sv suffix is needed because a plain C string would end at
    // the first zero.
    const Case cases[] = {
        {"ab\0"sv, "cd", "abcd\0"sv},
        {"ab"sv, "cd", "abcd\0"sv},
        {""sv, "cd", "cd\0"sv},
        {"ab\0"sv, "", "ab\0"sv},
        {"a\0b"sv, "cd", "a\0bcd\0"sv},
    };
    for (const Case &c : cases) {
        t_handle h = handle_of(c.start);
        EXPECT_EQ(sysmem_appendtextptrtohand(c.text, h), 0);
        EXPECT_EQ(contents(h), c.expected) << c.start;
        sysmem_freehandle(h);
    }
}

TEST(Sysmem, NullTerminateAddsAZeroOnlyWhenMissing)
{
    using namespace std::string_view_literals;
    // An empty handle has no last byte to look at and gets one zero; a handle that already ends in
    // zero keeps its size.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {""sv, "\0"sv},
        {"ab"sv, "ab\0"sv},
        {"ab\0"sv, "ab\0"sv},
    };
    for (auto [start, expected] : cases) {
        t_handle h = handle_of(start);
        EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
        EXPECT_EQ(contents(h), expected);
        sysmem_freehandle(h);
    }
    EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
}

TEST(Sysmem, BytesAreAppendedAndPrepended)
{
    t_handle h = handle_of("mid");
    // The length is 3, so the literal's own terminator is not appended.
    EXPECT_EQ(sysmem_ptrandhand("end", h, 3), 0);
    EXPECT_EQ(sysmem_ptrbeforehand("front", h, 5), 0);
    EXPECT_EQ(contents(h), "frontmidend");
    std::string big(100000, 'z');
    // The size goes from 11 to 100011 bytes, so this covers growth far past the first allocation.
    EXPECT_EQ(sysmem_ptrandhand(big.data(), h, (long)big.size()), 0);
    EXPECT_EQ(contents(h), "frontmidend" + big);
    sysmem_freehandle(h);
}

TEST(Sysmem, HandleEditsRefuseMissingArguments)
{
    t_handle h = handle_of("x");
    struct Case {
        const char *bytes;
        t_handle handle;
        long len;
    };
    // A length of 0 is refused with -1 instead of being taken as nothing to do.
    for (Case c : {Case{nullptr, h, 1}, Case{"a", nullptr, 1}, Case{"a", h, 0}}) {
        EXPECT_EQ(sysmem_ptrandhand(c.bytes, c.handle, c.len), -1);
        EXPECT_EQ(sysmem_ptrbeforehand(c.bytes, c.handle, c.len), -1);
    }
    EXPECT_EQ(sysmem_appendtextptrtohand(nullptr, h), -1);
    EXPECT_EQ(sysmem_appendtextptrtohand("a", nullptr), -1);
    // The refused calls on h must not have changed its size or its bytes.
    EXPECT_EQ(contents(h), "x");
    sysmem_freehandle(h);
}
