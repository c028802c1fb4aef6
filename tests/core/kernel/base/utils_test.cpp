// Small kernel utilities: bit sets and bit fields, the index quicksort and
// the text sorts, the random generators, typed calls and the old undo record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/base/utils.h"

namespace {

// ---- Bit sets

TEST(Bitset, WholeSetOperationsCoverPartialLastWord)
{
    uint32_t words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Bits are cleared in whole words: 33 bits reach into the second word, which becomes zero in
    // full, while the third is not touched.
    BClearAll(words, 33);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);

    uint32_t set[2] = {0, 0};
    // A count of exactly 32 must stop at one word; rounding it up to a second would overrun a set
    // sized for 32 bits.
    BSetAll(set, 32);
    EXPECT_EQ(set[0], 0xFFFFFFFFu);
    EXPECT_EQ(set[1], 0u);
}

TEST(Bitset, SingleBitsLandInTheirWordAndPosition)
{
    uint32_t words[2] = {0, 0};
    // Bit 37 is 32 + 5, so it lands in the second word at position 5, counted from the lowest bit.
    BSet1(words, 37);
    BSet1(words, 0);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 1u << 5);
    EXPECT_EQ(BGet1(words, 37), 1);
    EXPECT_EQ(BGet1(words, 36), 0);
    BClear1(words, 37);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[0], 1u);
}

TEST(Bitset, BitFields)
{
    // A field is named by its highest bit and its width, and runs downwards: top 7 with width 4
    // means bits 7 to 4.
    struct Case {
        uint32_t value;
        short top, width;
        uint32_t field;
        uint32_t got;   // getbits(value, top, width)
        uint32_t set;   // setbits(value, top, width, field)
    };
    // The first row reads 15 from bits 7 to 4 of 0xF0 and clears them. The row with width 32
    // matters because shifting a 32-bit value by 32 is undefined in C++, so a mask built that way
    // would fail. In the last row only the 5 of 0x1F5 fits four bits, turning 0xAB into 0x5B.
    const Case cases[] = {
        {0xF0, 7, 4, 0, 15, 0x00},
        {0, 7, 4, 9, 0, 0x90},
        {0xFFFFFFFF, 3, 2, 0, 3, 0xFFFFFFF3},
        {0x12345678, 31, 32, 0xCAFEBABE, 0x12345678, 0xCAFEBABE},
        {0x80000000, 31, 1, 0, 1, 0},
        {0xAB, 7, 4, 0x1F5, 0xA, 0x5B},   // only the field's low bits count
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getbits(c.value, c.top, c.width), c.got) << c.top << "/" << c.width;
        EXPECT_EQ(setbits(c.value, c.top, c.width, c.field), c.set) << c.top << "/" << c.width;
    }
}

// ---- Sorting

std::vector<int> g_data;
// The callbacks receive two indexes and no user pointer, so the data and the call counters have to
// be globals.
long g_compares = 0;
long g_swaps = 0;

short compare_data(long i, long j)
{
    g_compares++;
    return g_data[i] < g_data[j] ? -1 : g_data[i] > g_data[j] ? 1 : 0;
}

void swap_data(long i, long j)
{
    g_swaps++;
    std::swap(g_data[i], g_data[j]);
}

void usort_data(std::vector<int> data)
{
    // The data and both counters are renewed here, so the counts a test reads belong to the latest
    // sort alone.
    g_data = std::move(data);
    g_compares = g_swaps = 0;
    _usort((long)g_data.size(), compare_data, swap_data);
}

TEST(Usort, SortsThroughCallbacks)
{
    // The fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::vector<std::vector<int>> inputs = {
        {3, 1, 2},
        {2, 1},
        {5, 5, 5, 5, 5},
        {1, 2, 3, 4, 5, 6},
        {6, 5, 4, 3, 2, 1},
        {},
    };
    std::vector<int> big(5000);
    for (int &v : big)
        v = (int)(gen() % 100);   // many duplicates
    // With 5000 values out of only 100, many elements compare equal, a case in which a partition
    // loop can run out of bounds or never finish.
    inputs.push_back(big);
    for (auto &in : inputs) {
        usort_data(in);
        std::vector<int> expected = in;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(g_data, expected);
    }
}

TEST(Usort, OneElementCallsNeitherCallback)
{
    usort_data({42});
    EXPECT_EQ(g_compares, 0);
    EXPECT_EQ(g_swaps, 0);
}

TEST(Usort, SortedAndReversedInputs)
{
    std::vector<int> up(3000);
    for (size_t i = 0; i < up.size(); i++)
        up[i] = (int)i;
    std::vector<int> down(up.rbegin(), up.rend());
    usort_data(down);
    EXPECT_EQ(g_data, up);
    usort_data(up);
    EXPECT_EQ(g_data, up);
    // The counters were reset before this last sort, so the zero covers only the input that was
    // already in order.
    EXPECT_EQ(g_swaps, 0);
}

void set_slot(unsigned char *slots, long i, const char *text)
{
    // Slots lie 256 bytes apart and start with a length byte, so a text may have up to 255
    // characters and gets no closing zero.
    unsigned char *slot = slots + i * 256;
    slot[0] = (unsigned char)strlen(text);
    memcpy(slot + 1, text, strlen(text));
}

std::string slot_text(const unsigned char *slots, long i)
{
    return std::string((const char *)slots + i * 256 + 1, slots[i * 256]);
}

TEST(Usort, StringSortsAreDescendingAndCarryValues)
{
    std::vector<unsigned char> slots(4 * 256, 0);
    const char *texts[] = {"b", "abc", "c", "ab"};
    for (long i = 0; i < 4; i++)
        set_slot(slots.data(), i, texts[i]);
    // Each value is the starting place of its text plus one. "c" came third, so 3 leads the
    // result; "abc" sorts ahead of "ab" because the order is descending.
    int32_t values[] = {1, 2, 3, 4};
    SortStringPointers(slots.data(), values, 4);
    const char *want[] = {"c", "b", "abc", "ab"};
    const int32_t want_values[] = {3, 1, 2, 4};
    for (long i = 0; i < 4; i++) {
        EXPECT_EQ(slot_text(slots.data(), i), want[i]);
        EXPECT_EQ(values[i], want_values[i]);
    }

    unsigned char pb[] = {1, 'b'}, pz[] = {1, 'z'}, pa[] = {1, 'a'};
    // A handle is the address of a pointer, so each text needs a pointer variable of its own.
    // Those addresses also tell the handles apart after the sort.
    unsigned char *mb = pb, *mz = pz, *ma = pa;
    t_handle handles[] = {(t_handle)&mb, (t_handle)&mz, (t_handle)&ma};
    int32_t hv[] = {10, 20, 30};
    SortStringHandles(handles, hv, 3);
    EXPECT_EQ(handles[0], (t_handle)&mz);
    EXPECT_EQ(handles[1], (t_handle)&mb);
    EXPECT_EQ(handles[2], (t_handle)&ma);
    EXPECT_EQ(hv[0], 20);
    EXPECT_EQ(hv[1], 10);
    EXPECT_EQ(hv[2], 30);
}

TEST(Usort, NullHandleKeepsValuesPaired)
{
    unsigned char pb[] = {1, 'b'}, pa[] = {1, 'a'};
    unsigned char *mb = pb, *ma = pa;
    t_handle handles[] = {(t_handle)&ma, nullptr, (t_handle)&mb};
    int32_t values[] = {1, 2, 3};
    SortStringHandles(handles, values, 3);
    // Where the null handle ends up is left open; the loop checks only that each value still sits
    // beside the handle it started with.
    for (int i = 0; i < 3; i++) {
        if (handles[i] == (t_handle)&ma)
            EXPECT_EQ(values[i], 1);
        else if (handles[i] == nullptr)
            EXPECT_EQ(values[i], 2);
        else
            EXPECT_EQ(values[i], 3);
    }
}

// ---- Random numbers

struct Ran1s {
    // The three members are the whole state handed to ran1s, so two objects run independently. The
    // table and the last result start at zero, which is how a generator looks before its first
    // draw.
    t_atom_long seed;
    t_atom_long table[32] = {};
    t_atom_long last = 0;
    explicit Ran1s(t_atom_long s) : seed(s) {}
    t_atom_long draw()
    {
        t_atom_long r = ran1s(&seed, table, &last);
        // The result is also left in last, which carries it over to the next draw.
        EXPECT_EQ(r, last);
        return r;
    }
};

TEST(Rand, SeededSequenceIsFixed)
{
    // After the table is filled the index comes from slot 0, so from the
    // second draw on each result is the generator's state of the draw before
    // (the 41st and 42nd states of 16807^n mod 2^31-1 from seed 1).
    Ran1s one(1);
    const t_atom_long want[] = {893351816, 530511967, 2110010672, 1551901393, 1617819336, 1399125485};
    for (t_atom_long w : want)
        EXPECT_EQ(one.draw(), w);
    EXPECT_EQ(one.seed, 156091745);

    // A fresh object with the same seed must repeat the numbers, which would fail if the generator
    // kept state outside the object.
    Ran1s again(1);
    for (t_atom_long w : want)
        EXPECT_EQ(again.draw(), w);
}

TEST(Rand, NegativeSeedActsAsItsAbsoluteValue)
{
    Ran1s neg(-5), pos(5);
    // The first draws are checked against a fixed number, so the pair cannot pass by being wrong
    // in the same way.
    EXPECT_EQ(neg.draw(), 371215210);
    EXPECT_EQ(pos.draw(), 371215210);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(neg.draw(), pos.draw());
}

TEST(Rand, ResultsStayInRangeFromAnySeed)
{
    // These are the edges of the seed range. A generator that multiplies modulo 2147483647 would
    // stay at 0 for ever from the seeds 0 and 2147483647, and INT32_MIN has no positive
    // counterpart in 32 bits.
    const t_atom_long seeds[] = {0, 1, 2147483646, 2147483647, INT32_MIN, -1};
    for (t_atom_long s : seeds) {
        Ran1s g(s);
        for (int i = 0; i < 2000; i++) {
            t_atom_long r = g.draw();
            ASSERT_GE(r, 1) << s;
            ASSERT_LE(r, 2147483646) << s;
        }
    }
}

TEST(Rand, SeedingARunningGeneratorKeepsItsTable)
{
    Ran1s g(7);
    g.draw();
    t_atom_long table[32];
    // The table is copied before the next draw because that draw overwrites a slot.
    memcpy(table, g.table, sizeof table);
    t_atom_long last = g.last;
    g.seed = 99;   // what rand_setseed does to a generator that has drawn
    // 67108864 is 2^26, so values below 2^31 divide into the slots 0 to 31.
    t_atom_long slot = g.table[0] / 67108864;
    // The new seed does not show at once: the draw still returns an old table entry, and numbers
    // made from 99 come out only later.
    EXPECT_EQ(g.draw(), table[slot]);
    EXPECT_NE(last, 0);
}

TEST(Rand, RerandFromManyThreadsStaysInRange)
{
    rand_setseed(12345);
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock, and the checks run in
    // the main thread after the joins.
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; t++) {
        // The thread number is captured by value because the loop goes on changing t; the vector
        // may be captured by reference since it outlives the joined threads.
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < 20000; i++) {
                long r = rerand();
                if (r < 1 || r > 2147483646)
                    bad[t]++;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    for (int b : bad)
        EXPECT_EQ(b, 0);
    // Seed 0 must be accepted as well and still give results in range.
    rand_setseed(0);
    long r = rerand();
    EXPECT_GE(r, 1);
    EXPECT_LE(r, 2147483646);
}

// ---- Typed calls

using Arg = std::variant<t_atom_long, double, t_symbol *, void *>;
// Comparing variants checks the type held as well as the value, so a long passed where a double
// was due is noticed.
std::vector<Arg> g_args;
// Only the address is used: a call that returns it must have gone through record.
int g_marker;

// The overloads pick the alternative from the parameter type of record, which keeps symbols apart
// from plain pointers.
Arg as_arg(t_atom_long v) { return v; }
Arg as_arg(double v) { return v; }
Arg as_arg(t_symbol *v) { return v; }
Arg as_arg(void *v) { return v; }

template <class... A>
void *record(A... a)
{
    g_args = {as_arg(a)...};
    return &g_marker;
}

// This gives the C++ parameter type for each atom type. Floats map to double because that is how
// they are passed to the function.
template <short T> struct Type;
template <> struct Type<ATOMTYPE_LONG> { using type = t_atom_long; };
template <> struct Type<ATOMTYPE_FLOAT> { using type = double; };
template <> struct Type<ATOMTYPE_SYMBOL> { using type = t_symbol *; };

t_atom make_atom(short type, int position)
{
    // Values depend on the position, so swapped arguments are found: position 1 gives 11, 1.5 or
    // the symbol "s1". The halves are exact in binary, so widening a float to double does not
    // change them.
    t_atom a{};
    a.a_type = type;
    if (type == ATOMTYPE_LONG)
        a.a_w.w_long = 10 + position;
    else if (type == ATOMTYPE_FLOAT)
        a.a_w.w_float = 0.5f + (float)position;
    else
        a.a_w.w_sym = gensym(("s" + std::to_string(position)).c_str());
    return a;
}

Arg expected_arg(const t_atom &a)
{
    // The atom's float is widened here just as it is for the call, since a variant holding another
    // type would never compare equal.
    if (a.a_type == ATOMTYPE_LONG)
        return a.a_w.w_long;
    if (a.a_type == ATOMTYPE_FLOAT)
        return (double)a.a_w.w_float;
    return a.a_w.w_sym;
}

// Calls funcall and ob_funcall with atoms of the types T on a function of
// the matching prototype; patterns without a float must be refused.
template <short... T>
void check_pattern()
{
    std::vector<t_atom> atoms;
    int position = 0;
    ((atoms.push_back(make_atom(T, position++))), ...);
    bool has_float = ((T == ATOMTYPE_FLOAT) || ...);
    // The trace adds the type numbers to a failure message, as the same checks run for many
    // patterns.
    SCOPED_TRACE(testing::Message() << "types " << ((std::to_string(T) + " ") + ...));

    ConsoleCapture cap;
    g_args.clear();
    // The instantiation of record must match the atom types exactly, because calling a function
    // through a pointer of the wrong type is undefined.
    void *r = funcall((method)record<typename Type<T>::type...>, gensym("msg"), (long)atoms.size(), atoms.data());
    std::vector<Arg> want;
    for (auto &a : atoms)
        want.push_back(expected_arg(a));
    // A refused pattern returns null, never reaches record and leaves one line on the console.
    if (!has_float) {
        EXPECT_EQ(r, nullptr);
        EXPECT_TRUE(g_args.empty());
        EXPECT_EQ(cap.count(1), 1u);
        return;
    }
    EXPECT_EQ(r, &g_marker);
    EXPECT_EQ(g_args, want);

    // The object is only an address to hand through and its content is not read, so it needs no
    // value.
    int object;
    // Clearing again stops the arguments of the first call from passing for those of the second.
    g_args.clear();
    r = ob_funcall((method)record<void *, typename Type<T>::type...>, &object, gensym("msg"), (long)atoms.size(),
                   atoms.data());
    // ob_funcall puts the object in front of the atoms, so it is expected as the first argument.
    want.insert(want.begin(), Arg((void *)&object));
    EXPECT_EQ(r, &g_marker);
    EXPECT_EQ(g_args, want);
    EXPECT_EQ(cap.count(), 0u);
}

constexpr short L = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, S = ATOMTYPE_SYMBOL;

template <short... Prefix>
void check_all(int depth)
{
    if constexpr (sizeof...(Prefix) > 0)
        check_pattern<Prefix...>();
    // The recursion adds one type at a time and stops at three: 3 + 9 + 27 = 39 patterns, of which
    // 14 have no float and must be refused. The empty prefix it starts from is not checked.
    if constexpr (sizeof...(Prefix) < 3) {
        check_all<Prefix..., L>(depth + 1);
        check_all<Prefix..., F>(depth + 1);
        check_all<Prefix..., S>(depth + 1);
    }
}

TEST(Funcall, EveryPatternWithAFloatCallsWithTypedArguments)
{
    check_all<>(0);
}

TEST(Funcall, UnknownCombinationReportsItsSignature)
{
    ConsoleCapture cap;
    t_atom longs[2] = {make_atom(L, 0), make_atom(L, 1)};
    EXPECT_EQ(funcall((method)record<t_atom_long, t_atom_long>, gensym("foo"), 2, longs), nullptr);
    // The number in the message packs the atom types four bits each: two longs give 0x11, which is
    // 17, and the four floats below give 0x2222, which is 8738.
    EXPECT_TRUE(cap.contains(1, "foo: 17: unknown argument combination")) << cap.last_text();

    t_atom four[4] = {make_atom(F, 0), make_atom(F, 1), make_atom(F, 2), make_atom(F, 3)};
    cap.clear();
    // The function has fewer parameters than there are atoms, which does no harm because the
    // pattern is refused before a call is made.
    EXPECT_EQ(ob_funcall((method)record<void *, double>, nullptr, gensym("bar"), 4, four), nullptr);
    EXPECT_TRUE(cap.contains(1, "bar: 8738: unknown argument combination")) << cap.last_text();

    cap.clear();
    EXPECT_EQ(funcall((method)record<double>, gensym("none"), 0, nullptr), nullptr);
    EXPECT_TRUE(cap.contains(1, "none: 0: unknown argument combination"));
}

TEST(Funcall, ReturnsTheFunctionsResult)
{
    // The plus sign turns the lambda into a plain function pointer, which can then be cast. It
    // moves the pointer by twice the float, so 1.5 gives base + 3.
    auto half = +[](void *x, double f) -> void * { return (char *)x + (long)(f * 2); };
    char base[8];
    t_atom a = make_atom(F, 1);   // 1.5
    EXPECT_EQ(ob_funcall((method)half, base, gensym("m"), 1, &a), base + 3);
}

// ---- Old undo

struct Owner {
    long value = 0;
    // Each callback is logged with its record and code, so the tests can check the order and tell
    // the record from its temporary copy.
    std::vector<std::pair<t_undo *, short>> calls;
};

void owner_undo(void *owner, t_undo *u, short code)
{
    // Only saving and restoring move the value; the other codes are just logged. On a save the
    // state goes into the record passed in, which need not be the one the owner created.
    auto *o = static_cast<Owner *>(owner);
    o->calls.push_back({u, code});
    if (code == UNDO_SAVE)
        u->u_state[0] = o->value;
    else if (code == UNDO_RESTORE)
        o->value = u->u_state[0];
}

TEST(Undo, UndoingTwiceRedoes)
{
    Owner owner;
    t_undo *u = undo_new(&owner);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->u_name, "");
    EXPECT_EQ(u->u_fun, nullptr);
    EXPECT_EQ(u->u_redo, 0);

    owner.value = 1;
    undo_set(u, "Typing", owner_undo);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], std::make_pair(u, (short)UNDO_SAVE));
    // This slot is not written by the callback, so finding 77 after the undo shows that the
    // record's extra data is kept.
    u->u_more[1] = 77;

    owner.value = 2;
    owner.calls.clear();
    // The present value 2 is first saved into a second record, then 1 is restored from u.
    // Afterwards u holds the 2, so calling the same function again brings it back. The two later
    // callbacks let the owner finish with each record.
    undo_undo(u);
    EXPECT_EQ(owner.value, 1);
    ASSERT_EQ(owner.calls.size(), 4u);   // the copy is freed without its callback
    t_undo *other = owner.calls[0].first;
    EXPECT_NE(other, u);
    EXPECT_EQ(owner.calls[0].second, UNDO_SAVE);
    EXPECT_EQ(owner.calls[1], std::make_pair(u, (short)UNDO_RESTORE));
    EXPECT_EQ(owner.calls[2], std::make_pair(other, (short)UNDO_AFTERSAVE));
    EXPECT_EQ(owner.calls[3], std::make_pair(u, (short)UNDO_AFTER));
    EXPECT_EQ(u->u_redo, 1);
    EXPECT_STREQ(u->u_name, "Typing");
    EXPECT_EQ(u->u_more[1], 77);

    char item[64] = "none";
    // The last argument tells whether the item is for redo. It must agree with the record's state,
    // otherwise the item text is left as it was.
    undo_setitem(u, item, 0);
    EXPECT_STREQ(item, "none");
    undo_setitem(u, item, 1);
    EXPECT_STREQ(item, "Redo Typing");

    undo_undo(u);
    EXPECT_EQ(owner.value, 2);
    EXPECT_EQ(u->u_redo, 0);
    undo_setitem(u, item, 0);
    EXPECT_STREQ(item, "Undo Typing");

    owner.calls.clear();
    // Freeing a record that still holds a state discards that state exactly once.
    object_free(u);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], std::make_pair(u, (short)UNDO_DISCARD));
}

TEST(Undo, SettingAgainDiscardsFirstAndClearingForgets)
{
    Owner owner;
    t_undo *u = undo_new(&owner);
    ASSERT_NE(u, nullptr);
    char item[64] = "none";
    undo_setitem(u, item, 0);   // no callback: nothing
    EXPECT_STREQ(item, "none");
    undo_undo(u);
    EXPECT_TRUE(owner.calls.empty());

    undo_set(u, "Move", owner_undo);
    // The earlier state is discarded before the new one is saved, so the owner can release what it
    // kept for it. A null name is stored as an empty one.
    undo_set(u, nullptr, owner_undo);
    std::vector<std::pair<t_undo *, short>> want = {{u, UNDO_SAVE}, {u, UNDO_DISCARD}, {u, UNDO_SAVE}};
    EXPECT_EQ(owner.calls, want);
    EXPECT_STREQ(u->u_name, "");

    undo_clear(u);
    EXPECT_EQ(u->u_fun, nullptr);
    EXPECT_EQ(owner.calls.back(), std::make_pair(u, (short)UNDO_DISCARD));
    // Clearing has already discarded the state and removed the callback, so freeing the record
    // must not call the owner a second time.
    owner.calls.clear();
    object_free(u);
    EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
