// Linked lists: placement, ordering, look-up, ownership of items, walks that
// survive changes made by their callbacks, and walks from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/linklist_internal.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

// A small object that counts the "ping" messages it gets.
struct Probe {
    // Must come first, so that a Probe pointer can be used as a t_object pointer.
    t_object ob;
    // Nothing here sets it, so the tests rely on object_alloc handing out cleared memory.
    long pings;
};

void *probe_ping(Probe *x)
{
    x->pings++;
    return nullptr;
}

// Makes the class on first use and returns the same one afterwards. It is not registered under a
// name, so probes are made through the class pointer.
t_class *probe_class()
{
    static t_class *c = [] {
        t_class *k = class_new("linklist_probe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
        class_addmethod(k, as_method(probe_ping), "ping", ATOMTYPE_CANT, 0);
        return k;
    }();
    return c;
}

Probe *probe_new()
{
    return (Probe *)object_alloc(probe_class());
}

// A list that is freed at the end of the test without touching its items.
struct List {
    t_linklist *x = linklist_new();
    explicit List(long flags = ITEMFLAG_DATA) { linklist_flags(x, flags); }
    ~List() { linklist_chuck(x); }
    // Lets a List be passed directly to the linklist calls.
    operator t_linklist *() const { return x; }
};

// Items are small integers stored as pointers (the list only holds them).
void *item(intptr_t n)
{
    return (void *)n;
}

void fill(t_linklist *x, std::initializer_list<intptr_t> items)
{
    for (intptr_t n : items)
        linklist_append(x, item(n));
}

// Reads the items from head to tail by index, null items included.
std::vector<intptr_t> contents(t_linklist *x)
{
    std::vector<intptr_t> out;
    for (long i = 0; i < linklist_getsize(x); i++)
        out.push_back((intptr_t)linklist_getindex(x, i));
    return out;
}

// The items read from the tail back, to check the backward links.
std::vector<intptr_t> contents_backward(t_linklist *x)
{
    std::vector<intptr_t> out;
    void *p = nullptr;
    linklist_last(x, &p);
    while (p) {
        out.insert(out.begin(), (intptr_t)p);
        linklist_prev(x, p, &p);
    }
    return out;
}

// A small-block heap that refuses every request, so that allocations fail.
const t_sysmem_smallheap k_no_memory = {[](long) -> char * { return nullptr; },
                                        [](void *, long) {},
                                        [](const void *) { return false; }, nullptr};

} // namespace

TEST(Linklist, IsAKernelClassFiledInNobox)
{
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("linklist")), g_linklist_class);
    List l;
    fill(l, {1, 2, 3});
    // The message returns its count in a pointer-sized value, hence the two casts.
    EXPECT_EQ((long)(intptr_t)object_method(l.x, gensym("getsize")), 3);
}

TEST(Linklist, InsertIndexPlacesAndReportsTheIndex)
{
    // Index values below 0 count as 0, and those at or past the count append. An append reports
    // index 2, that of the old last element, although the new item lands at index 3.
    struct Case {
        long index;
        long result;
        std::vector<intptr_t> after;
    } cases[] = {
        {-5, 0, {9, 1, 2, 3}},
        {0, 0, {9, 1, 2, 3}},
        {1, 1, {1, 9, 2, 3}},
        {2, 2, {1, 2, 9, 3}},
        {3, 2, {1, 2, 3, 9}},    // at the count: appended after index 2
        {40, 2, {1, 2, 3, 9}},
    };
    for (const Case &c : cases) {
        List l;
        fill(l, {1, 2, 3});
        EXPECT_EQ(linklist_insertindex(l, item(9), c.index), c.result) << c.index;
        EXPECT_EQ(contents(l), c.after) << c.index;
        // The forward and the backward links are set separately, so an insertion has to be read
        // from both ends to be proven.
        EXPECT_EQ(contents_backward(l), c.after) << c.index;
    }
    List empty;
    // In an empty list any placement ends up at index 0.
    EXPECT_EQ(linklist_insertindex(empty, item(9), 7), 0);
    EXPECT_EQ(linklist_insertindex(nullptr, item(9), 0), -1);
    EXPECT_EQ(linklist_append(nullptr, item(9)), -1);
}

TEST(Linklist, AppendReturnsTheNewCount)
{
    List l;
    // Returns the count after the append, unlike linklist_insertindex, which returns an index.
    EXPECT_EQ(linklist_append(l, item(1)), 1);
    EXPECT_EQ(linklist_append(l, item(2)), 2);
}

TEST(Linklist, InsertSortedPlacesBeforeFirstAcceptedElement)
{
    List l;
    // The new item is the first argument and an element of the list the second. Nonzero places the
    // new item ahead of that element: with 1, 4 and 5 in the list, 2 is refused by 1 and accepted
    // by 4, giving 1, 2, 4, 5.
    auto before_greater = [](void *a, void *b) -> long { return (intptr_t)a < (intptr_t)b; };
    for (intptr_t n : {5, 1, 4, 2, 3})
        linklist_insert_sorted(l, item(n), before_greater);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    auto never = [](void *, void *) -> long { return 0; };
    // With no element accepted the item goes to the end. The result is its index, 5, in a list
    // that now holds six.
    EXPECT_EQ(linklist_insert_sorted(l, item(0), never), 5);
    EXPECT_EQ(contents(l).back(), 0);
}

// compare(a, b) nonzero keeps a ahead of b; with "<=" equal items keep their
// order. Items carry a key in the high bits and their original position.
TEST(Linklist, SortOrdersAndKeepsEqualItemsInOrder)
{
    List l;
    std::vector<intptr_t> items;
    unsigned seed = 12345;
    for (intptr_t i = 0; i < 1000; i++) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same items on
        // every run.
        seed = seed * 1103515245 + 12345;
        // The key, 0 to 49, sits above bit 16 and the position, below 1000, beneath it. Many items
        // share a key, yet each stays distinct, so any change of order among equals shows.
        items.push_back(((intptr_t)(seed >> 16) % 50) << 16 | i);
        linklist_append(l, item(items.back()));
    }
    // The two sorts take different comparisons: the list keeps equals in order with "<=", while
    // std::stable_sort needs a strict "<".
    linklist_sort(l, [](void *a, void *b) -> long { return ((intptr_t)a >> 16) <= ((intptr_t)b >> 16); });
    std::stable_sort(items.begin(), items.end(), [](intptr_t a, intptr_t b) { return (a >> 16) < (b >> 16); });
    EXPECT_EQ(contents(l), items);
    EXPECT_EQ(contents_backward(l), items);

    List one;
    fill(one, {7});
    // A comparison that never accepts must still leave a single item in place.
    linklist_sort(one, [](void *, void *) -> long { return 0; });
    EXPECT_EQ(contents(one), (std::vector<intptr_t>{7}));
}

TEST(Linklist, ReorderingCalls)
{
    // A positive count moves items from the tail to the head, a negative one the other way, and
    // the count wraps around the length: with four items, 6 acts as 2 and -9 as -1.
    struct Case {
        long n;
        std::vector<intptr_t> after;
    } rotations[] = {
        {1, {4, 1, 2, 3}}, {-1, {2, 3, 4, 1}}, {6, {3, 4, 1, 2}}, {-9, {2, 3, 4, 1}}, {4, {1, 2, 3, 4}},
    };
    for (const Case &c : rotations) {
        List l;
        fill(l, {1, 2, 3, 4});
        linklist_rotate(l, c.n);
        EXPECT_EQ(contents(l), c.after) << c.n;
        EXPECT_EQ(contents_backward(l), c.after) << c.n;
    }
    List one, empty;
    fill(one, {1});
    linklist_rotate(one, 1);
    linklist_rotate(empty, 3);
    EXPECT_EQ(contents(one), (std::vector<intptr_t>{1}));
    EXPECT_EQ(linklist_getsize(empty), 0);

    List l;
    fill(l, {1, 2, 3, 4});
    linklist_reverse(l);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{4, 3, 2, 1}));
    EXPECT_EQ(contents_backward(l), (std::vector<intptr_t>{4, 3, 2, 1}));
    // Turns 4, 3, 2, 1 into 1, 3, 2, 4, so only the two ends change places.
    linklist_swap(l, 0, 3);
    linklist_swap(l, 1, 4);   // past the end: nothing happens
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{1, 3, 2, 4}));
    // The new order cannot be predicted, so the test sorts the result and checks only that no item
    // was lost or doubled.
    linklist_shuffle(l);
    std::vector<intptr_t> shuffled = contents(l);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, (std::vector<intptr_t>{1, 2, 3, 4}));
}

TEST(Linklist, MovingAndInsertingByItem)
{
    List l;
    fill(l, {1, 2, 3, 4});
    // The item to move comes first and the item it is placed against second. A non-null result
    // means that the move took place.
    EXPECT_NE(linklist_moveafterobjptr(l, item(1), item(3)), nullptr);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{2, 3, 1, 4}));
    EXPECT_NE(linklist_movebeforeobjptr(l, item(4), item(2)), nullptr);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{4, 2, 3, 1}));
    // An item cannot be moved next to itself, nor next to one that is not in the list. Both calls
    // return null and leave the order alone.
    EXPECT_EQ(linklist_moveafterobjptr(l, item(2), item(2)), nullptr);
    EXPECT_EQ(linklist_moveafterobjptr(l, item(2), item(9)), nullptr);
    EXPECT_NE(linklist_insertafterobjptr(l, item(7), item(1)), nullptr);
    EXPECT_NE(linklist_insertbeforeobjptr(l, item(8), item(4)), nullptr);
    // The neighbour 99 is not in the list, so 6 never gets in: the final count is the four items
    // plus 7 and 8.
    EXPECT_EQ(linklist_insertafterobjptr(l, item(6), item(99)), nullptr);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{8, 4, 2, 3, 1, 7}));
    EXPECT_EQ(contents_backward(l), (std::vector<intptr_t>{8, 4, 2, 3, 1, 7}));
    EXPECT_EQ(linklist_getsize(l), 6);
}

TEST(Linklist, LookupCalls)
{
    List l;
    fill(l, {10, 20, 30});
    EXPECT_EQ(linklist_getindex(l, -1), nullptr);
    EXPECT_EQ(linklist_getindex(l, 3), nullptr);
    EXPECT_EQ(linklist_objptr2index(l, item(30)), 2);
    EXPECT_EQ(linklist_objptr2index(l, nullptr), -1);
    t_llelem *e = linklist_index2ptr(l, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(linklist_ptr2index(l, e), 1);
    // The index and the item must both lead to the same element, not to a copy.
    EXPECT_EQ(linklist_objptr2nodeptr(l, item(20)), e);

    void *a[3] = {};
    // The third argument is the room in the array and the result is the number of items copied. A
    // missing array and an empty list give -1, while a room of zero gives 0.
    EXPECT_EQ(linklist_makearray(l, nullptr, 3), -1);
    EXPECT_EQ(linklist_makearray(l, a, 0), 0);
    EXPECT_EQ(linklist_makearray(l, a, 2), 2);
    EXPECT_EQ(a[1], item(20));
    List empty;
    EXPECT_EQ(linklist_makearray(empty, a, 3), -1);

    // Starts non-null to show that a failed linklist_next clears the result.
    void *p = item(1);
    EXPECT_EQ(linklist_next(l, item(99), &p), 0);
    EXPECT_EQ(p, nullptr);
    std::vector<intptr_t> walked;
    // The same variable serves as the current item and as the place for the next one. The loop
    // ends when linklist_next stores null after the last item.
    for (p = linklist_getindex(l, 0); p; linklist_next(l, p, &p))
        walked.push_back((intptr_t)p);
    EXPECT_EQ(walked, (std::vector<intptr_t>{10, 20, 30}));

    EXPECT_EQ(linklist_substitute(l, item(20), item(25)), 0);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{10, 25, 30}));
}

TEST(Linklist, FindFirstAndFindAll)
{
    List l;
    linklist_append(l, nullptr);   // null items are never tested
    fill(l, {3, 4, 5, 6});
    auto even = [](void *p, void *) -> long { return (intptr_t)p % 2 == 0; };
    void *found = nullptr;
    // The null item still takes up index 0, so the first even item, 4, is at index 2. A null
    // handed to the test would have passed as even.
    EXPECT_EQ(linklist_findfirst(l, &found, even, nullptr), 2);
    EXPECT_EQ(found, item(4));
    auto huge = [](void *p, void *arg) -> long { return (intptr_t)p > (intptr_t)arg; };
    EXPECT_EQ(linklist_findfirst(l, &found, huge, item(100)), -1);
    EXPECT_EQ(found, nullptr);

    t_linklist *all = nullptr;
    linklist_findall(l, &all, even, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(contents(all), (std::vector<intptr_t>{4, 6}));
    // The result is a new list that the caller must release. Chucking it leaves the items to the
    // list they came from.
    linklist_chuck(all);
    linklist_findall(l, &all, huge, item(100));
    // When nothing matches, the result is null and not an empty list, so a caller must check
    // before using it.
    EXPECT_EQ(all, nullptr);
}

TEST(Linklist, RemovalCalls)
{
    List l;
    fill(l, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(linklist_deleteindex(l, 9), -1);
    EXPECT_EQ(linklist_deleteindex(l, 0), 0);
    // Index 4 now holds 6, because the removal before it moved every later item down by one.
    EXPECT_EQ(linklist_chuckindex(l, 4), 4);
    EXPECT_EQ(linklist_chuckobject(l, item(3)), 1);
    EXPECT_EQ(linklist_chuckobject(l, item(3)), -1);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{2, 4, 5}));
    // Removing by element returns the number of items left, 2 and then 1, whereas
    // linklist_deleteindex and linklist_chuckobject above return the index removed.
    EXPECT_EQ(linklist_deleteptr(l, linklist_index2ptr(l, 1)), 2);
    EXPECT_EQ(linklist_chuckptr(l, linklist_index2ptr(l, 1)), 1);
    EXPECT_EQ(contents_backward(l), (std::vector<intptr_t>{2}));
    EXPECT_EQ(linklist_removenode(nullptr, nullptr), -1);

    List r;
    fill(r, {1, 2, 3, 4, 5});
    // The array ends at the null. Its first entry marks where to start and the number of entries
    // says how many to remove: three from item 2 on, so 2, 3 and 4 go.
    void *range[] = {item(2), item(77), item(88), nullptr};   // only the first is compared
    linklist_deleteobjrange(r, range);
    EXPECT_EQ(contents(r), (std::vector<intptr_t>{1, 5}));
    EXPECT_EQ(contents_backward(r), (std::vector<intptr_t>{1, 5}));
}

TEST(Linklist, ElementLevelCalls)
{
    List l;
    fill(l, {1, 3});
    // Allocated cleared, so its links and flags start out empty. The list takes the element over
    // and it is released with the list.
    auto *e = (t_llelem *)sysmem_newptrclear(sizeof(t_llelem));
    e->l_item = item(2);
    // Goes in ahead of the element given, between 1 and 3.
    EXPECT_EQ(linklist_insertnodeptr(l, e, linklist_index2ptr(l, 1)), e);
    t_llelem *front = linklist_insertptr(l, item(9), linklist_index2ptr(l, 0));
    EXPECT_EQ(front, linklist_index2ptr(l, 0));
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{9, 1, 2, 3}));
    // Takes the element out without freeing it, which is why e can be inserted again below. The
    // result is the number of items left.
    EXPECT_EQ(linklist_removenode(l, e), 3);
    // An index past the end appends and, as with linklist_insertindex, reports the old last index:
    // three items remain, so 2.
    EXPECT_EQ(linklist_insertnodeindex(l, e, 99), 2);
    EXPECT_EQ(linklist_removenode(l, e), 3);
    // Like linklist_append, returns the new count.
    EXPECT_EQ(linklist_appendnode(l, e), 4);
    EXPECT_EQ(contents_backward(l), (std::vector<intptr_t>{9, 1, 3, 2}));
}

// What deleting an item does to it, by the list's flags and the element's own.
TEST(Linklist, DeletionReleasesItemsByFlags)
{
    // An item is freed as an object only when neither the list nor its element says otherwise.
    // KEEP also wins over MEMORY: the last case would otherwise release the probe as a plain
    // block.
    struct Case {
        long list_flags;
        long elem_flags;
        bool survives;
    } cases[] = {
        {0, 0, false},
        {ITEMFLAG_KEEP, 0, true},
        {ITEMFLAG_DATA, 0, true},
        {0, ITEMFLAG_KEEP, true},
        {0, ITEMFLAG_DATA, true},
        {ITEMFLAG_MEMORY | ITEMFLAG_KEEP, 0, true},
    };
    for (const Case &c : cases) {
        t_linklist *x = linklist_new();
        linklist_flags(x, c.list_flags);
        Probe *p = probe_new();
        linklist_append(x, p);
        linklist_objptrflags(x, p, c.elem_flags);
        EXPECT_EQ(linklist_getobjptrflags(x, p), c.elem_flags);
        linklist_deleteindex(x, 0);
        EXPECT_EQ(object_isalive(p), c.survives) << c.list_flags << " " << c.elem_flags;
        // A surviving probe no longer belongs to any list, so the test has to free it.
        if (c.survives)
            object_free(p);
        object_free(x);
    }
}

// Memory items are freed as memory (the leak checker sees any left), and
// freeing the list frees the items that remain.
TEST(Linklist, MemoryItemsAndFreeingTheList)
{
    t_linklist *x = linklist_new();
    linklist_flags(x, ITEMFLAG_MEMORY);
    for (int i = 0; i < 3; i++)
        linklist_append(x, sysmem_newptr(24));
    // Frees the block in the middle. The two others are left for object_free.
    linklist_deleteindex(x, 1);
    object_free(x);

    t_linklist *objs = linklist_new();
    Probe *a = probe_new(), *b = probe_new();
    linklist_append(objs, a);
    linklist_append(objs, b);
    // Frees the items but not the list, which takes a new item right after.
    linklist_clear(objs);
    EXPECT_FALSE(object_isalive(a));
    EXPECT_FALSE(object_isalive(b));
    EXPECT_EQ(linklist_getsize(objs), 0);
    Probe *c = probe_new();
    linklist_append(objs, c);
    object_free(objs);
    EXPECT_FALSE(object_isalive(c));
}

TEST(Linklist, ChuckFreesTheListButNoItem)
{
    t_linklist *x = linklist_new();
    Probe *p = probe_new();
    linklist_append(x, p);
    EXPECT_EQ(linklist_chuck(x), 0);
    EXPECT_FALSE(object_isalive(x));
    // After a chuck the items belong to the caller again, hence the object_free that follows.
    EXPECT_TRUE(object_isalive(p));
    object_free(p);
}

TEST(Linklist, PruneRemovesAcceptedItems)
{
    t_linklist *x = linklist_new();
    std::vector<Probe *> probes;
    for (int i = 0; i < 4; i++) {
        probes.push_back(probe_new());
        linklist_append(x, probes.back());
    }
    auto is_arg = [](void *p, void *arg) -> long { return p == arg; };
    // The last argument decides what happens to accepted items: 1 only takes them out, 0 frees
    // them as well.
    linklist_prune(x, is_arg, probes[3], 1);   // the last element, item kept
    EXPECT_EQ(linklist_getsize(x), 3);
    EXPECT_TRUE(object_isalive(probes[3]));
    linklist_prune(x, is_arg, probes[1], 0);   // item freed
    EXPECT_FALSE(object_isalive(probes[1]));
    EXPECT_EQ(linklist_getsize(x), 2);
    EXPECT_EQ(linklist_getindex(x, 1), probes[2]);
    object_free(probes[3]);
    // Frees probes 0 and 2, which are still in the list. Probe 1 went with the second prune and
    // probe 3 was freed just above.
    object_free(x);
}

// A test that itself removes the element it accepts leaves nothing for the
// prune to remove: the walk must not touch the freed element.
TEST(Linklist, PruneWhoseTestRemovesTheItemItself)
{
    List l;
    fill(l, {1, 2, 3});
    // Gets the list through the test's argument, takes the item out and still answers 1, so the
    // prune is told to remove an element that is already gone.
    auto self_removing = [](void *p, void *list) -> long {
        linklist_chuckobject((t_linklist *)list, p);
        return 1;
    };
    linklist_prune(l, self_removing, l.x, 1);
    EXPECT_EQ(linklist_getsize(l), 0);
}

// A callback may delete the item it was handed or the next one; every
// remaining item is still visited once.
TEST(Linklist, WalkSurvivesDeletingCurrentItem)
{
    struct Walk {
        t_linklist *list;
        std::vector<intptr_t> seen;
    };
    // Each case pairs a change made inside the callback with the items the walk should visit and
    // those that should remain. In the second, the visit to 1 removes 2 and the visit to 3 removes
    // 4, so 1, 3 and 5 are both seen and left. Clearing the list ends the walk after the item in
    // hand.
    struct Case {
        long (*change)(t_linklist *, void *);
        std::vector<intptr_t> seen;
        std::vector<intptr_t> left;
    } cases[] = {
        {[](t_linklist *x, void *p) { return linklist_chuckobject(x, p); }, {1, 2, 3, 4, 5}, {}},
        {[](t_linklist *x, void *p) {   // deletes the following item
             void *next = nullptr;
             linklist_next(x, p, &next);
             return next ? linklist_chuckobject(x, next) : 0;
         },
         {1, 3, 5},
         {1, 3, 5}},
        {[](t_linklist *x, void *) {
             linklist_clear(x);
             return 0L;
         },
         {1},
         {}},
    };
    for (const Case &c : cases) {
        List l;
        fill(l, {1, 2, 3, 4, 5});
        // Static because the callback is passed as a plain function pointer and so cannot capture
        // a local variable. It is set again for each case.
        static long (*change)(t_linklist *, void *);
        change = c.change;
        Walk w{l.x, {}};
        linklist_funall(
            l,
            [](void *p, void *arg) {
                auto *w = (Walk *)arg;
                w->seen.push_back((intptr_t)p);
                change(w->list, p);
            },
            &w);
        EXPECT_EQ(w.seen, c.seen);
        EXPECT_EQ(contents(l), c.left);
    }
}

// A walk inside another walk of the same list sees every item, and the outer
// walk goes on where it was.
TEST(Linklist, NestedWalksKeepTheirOwnPositions)
{
    List l;
    fill(l, {1, 2, 3});
    struct Ctx {
        t_linklist *list;
        long outer = 0, inner = 0;
    } ctx{l.x};
    linklist_funall(
        l,
        [](void *, void *arg) {
            auto *c = (Ctx *)arg;
            c->outer++;
            // Starts a full walk for each item of the outer one, so the inner count is three times
            // three.
            linklist_funall(c->list, [](void *, void *a) { ((Ctx *)a)->inner++; }, c);
        },
        &ctx);
    EXPECT_EQ(ctx.outer, 3);
    EXPECT_EQ(ctx.inner, 9);

    long stopped = 0;
    // Counts the item first, then stops if it is item 2, so the count includes the item that ended
    // the walk. Here the result is 1 after a stop and 0 after a complete walk.
    EXPECT_EQ(linklist_funall_break(
                  l, [](void *p, void *arg) -> long { return ++*(long *)arg, p == item(2); }, &stopped),
              1);
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(linklist_funall_break(l, [](void *, void *) -> long { return 0; }, nullptr), 0);
}

// Two threads walking one list at once each see every item exactly once,
// while a third changes the list in front of them.
TEST(Linklist, ConcurrentWalksEachSeeEveryItemOnce)
{
    constexpr intptr_t k_items = 300;
    List l;
    for (intptr_t i = 1; i <= k_items; i++)
        linklist_append(l, item(i));
    // Each thread counts into its own map, so the counting needs no lock.
    struct Walker {
        t_linklist *list;
        std::map<intptr_t, int> seen;
    };
    auto visit = [](void *p, void *arg) {
        ((Walker *)arg)->seen[(intptr_t)p]++;
        // Gives the other threads a chance to run between two items, so that the walks and the
        // changes overlap.
        std::this_thread::yield();
    };
    Walker a{l.x, {}}, b{l.x, {}};
    std::atomic<bool> done{false};
    std::thread ta([&] { linklist_funall(l, visit, &a); });
    std::thread tb([&] { linklist_funall(l, visit, &b); });
    std::thread churn([&] {   // inserts and removes an item that is not counted
        while (!done.load()) {
            // Index 150 lies in the middle of the 300 items, so the change happens in the path of
            // both walks.
            linklist_insertindex(l, item(-1), 150);
            linklist_chuckobject(l, item(-1));
        }
    });
    ta.join();
    tb.join();
    // Set only after both walks have ended, so the list keeps changing for as long as anyone walks
    // it.
    done = true;
    churn.join();
    for (Walker *w : {&a, &b}) {
        // The extra item may be met any number of times or not at all, so it is left out before
        // counting.
        w->seen.erase(-1);
        ASSERT_EQ((intptr_t)w->seen.size(), k_items);
        for (auto &[n, times] : w->seen)
            EXPECT_EQ(times, 1) << n;
    }
}

TEST(Linklist, ReadOnlyListsAreWalkedWithoutLocking)
{
    List l;
    fill(l, {1, 2, 3});
    linklist_readonly(l, 1);
    // Both walks add to the same total, so it has to be atomic. Each adds 1 + 2 + 3, which makes
    // 12.
    std::atomic<long> total{0};
    auto sum = [](void *p, void *arg) { *(std::atomic<long> *)arg += (long)(intptr_t)p; };
    std::thread t1([&] { linklist_funall(l, sum, &total); });
    std::thread t2([&] { linklist_funall(l, sum, &total); });
    t1.join();
    t2.join();
    EXPECT_EQ(total.load(), 12);
    // The mark is taken off once both threads have ended and before the List destructor releases
    // the list.
    linklist_readonly(l, 0);
}

// Messages go to object items only: not to null items, and not at all when
// the items are data or memory; funall hands null items on.
TEST(Linklist, MethodallSendsOnlyToObjects)
{
    t_linklist *x = linklist_new();
    Probe *p = probe_new();
    linklist_append(x, p);
    linklist_append(x, nullptr);
    linklist_methodall(x, gensym("ping"));
    EXPECT_EQ(p->pings, 1);
    linklist_methodindex(x, 0, gensym("ping"));
    EXPECT_EQ(p->pings, 2);
    long calls = 0;
    linklist_funall(x, [](void *, void *arg) { ++*(long *)arg; }, &calls);
    // Two calls, one for the probe and one for the null item.
    EXPECT_EQ(calls, 2);
    for (long flags : {(long)ITEMFLAG_DATA, ITEMFLAG_MEMORY | ITEMFLAG_KEEP}) {
        linklist_flags(x, flags);
        linklist_methodall(x, gensym("ping"));
        // Sending to one index follows the same rule as sending to all and returns null when the
        // items are not objects.
        EXPECT_EQ(linklist_methodindex(x, 0, gensym("ping")), nullptr);
        EXPECT_EQ(p->pings, 2) << flags;
    }
    // Back to object items, so that freeing the list frees the probe too. Under either of the
    // flags tried above it would have been kept or treated as data.
    linklist_flags(x, 0);
    object_free(x);
    EXPECT_FALSE(object_isalive(p));
}

TEST(Linklist, FunindexReturnsTheCallbacksResult)
{
    List l;
    fill(l, {4, 5});
    auto twice = [](void *p, void *) -> void * { return (void *)((intptr_t)p * 2); };
    // Item 5 is at index 1 and comes back doubled as 10. Index 2 is past the end, so the callback
    // has nothing to work on and the result is null.
    EXPECT_EQ(linklist_funindex(l, 1, twice, nullptr), item(10));
    EXPECT_EQ(linklist_funindex(l, 2, twice, nullptr), nullptr);
}

TEST(Linklist, RefusedMemoryLeavesTheListUnchanged)
{
    List l;
    fill(l, {1});
    // The earlier heap is kept and put back before anything is checked, so only the three
    // insertions run without memory. Their results wait in local variables until then.
    const t_sysmem_smallheap *old = sysmem_set_smallheap(&k_no_memory);
    long appended = linklist_append(l, item(2));
    long inserted = linklist_insertindex(l, item(2), 0);
    t_llelem *after = linklist_insertafterobjptr(l, item(2), item(1));
    sysmem_set_smallheap(old);
    EXPECT_EQ(appended, -1);
    EXPECT_EQ(inserted, -1);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(contents(l), (std::vector<intptr_t>{1}));
}
