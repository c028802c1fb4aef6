// The atom array: copying in and out, growing and shrinking, ownership of
// object atoms, cloning, the raw messages, and refusals when memory runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "atoms.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/memory/sysmem_internal.h"

namespace {

// A heap whose allocation function returns null, so a request that reaches it fails as if memory
// had run out.
const t_sysmem_smallheap k_no_memory = {[](long) -> char * { return nullptr; }, [](void *, long) {},
                                        [](const void *) { return false; }, nullptr};

std::vector<t_atom_long> longs_of(t_atomarray *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The atoms are only borrowed from the array, so nothing is freed here and the pointer is not
    // kept.
    atomarray_getatoms(x, &ac, &av);
    std::vector<t_atom_long> out;
    for (long i = 0; i < ac; i++)
        out.push_back(atom_getlong(av + i));
    return out;
}

class AtomarrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kernel start-up will make these classes; a second call is harmless.
        atomarray_init();
        atomarray_init();
        string_initclass();
    }
};

} // namespace

TEST_F(AtomarrayTest, NewCopiesAtomsAndGetatomsHandsOutOwnBlock)
{
    t_atom src[3] = {L(1), S("two"), L(3)};
    t_atomarray *x = atomarray_new(3, src);
    ASSERT_NE(x, nullptr);
    // Changing the source after the array was made must not show in the array, which the check for
    // 1 below confirms.
    atom_setlong(src, 99);
    EXPECT_EQ(atomarray_getsize(x), 3);
    EXPECT_EQ(atomarray_getflags(x), 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atomarray_getatoms(x, &ac, &av), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_NE(av, src);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_getsym(av + 1), gensym("two"));
    long ac2 = 0;
    t_atom *av2 = nullptr;
    atomarray_getatoms(x, &ac2, &av2);
    EXPECT_EQ(av2, av);   // the array's own atoms, not a copy
    EXPECT_EQ(atomarray_getatoms(x, nullptr, &av), -1);
    EXPECT_EQ(atomarray_getatoms(nullptr, &ac, &av), -1);
    object_free(x);

    t_atomarray *empty = atomarray_new(0, src);
    // The count decides, not the pointer: with 0 the source is ignored and the array has no block
    // at all, so its atoms are null.
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(atomarray_getatoms(empty, &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    object_free(empty);
}

TEST_F(AtomarrayTest, SetatomsReplacesAndCountZeroEmpties)
{
    t_atom src[2] = {L(1), L(2)};
    t_atomarray *x = atomarray_new(2, src);
    t_atom three[3] = {L(7), L(8), L(9)};
    EXPECT_EQ(atomarray_setatoms(x, 3, three), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{7, 8, 9}));

    // Setting from the array's own atoms must not read a freed block.
    long ac = 0;
    t_atom *own = nullptr;
    atomarray_getatoms(x, &ac, &own);
    // own + 1 points into the block being replaced, so {7, 8, 9} must become {8, 9}. After the
    // call own is stale and has to be fetched again before use.
    EXPECT_EQ(atomarray_setatoms(x, 2, own + 1), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{8, 9}));

    // Here -1 does not mean that nothing happened: a count of 0 reports -1 and still empties the
    // array.
    EXPECT_EQ(atomarray_setatoms(x, 0, three), -1);
    EXPECT_EQ(atomarray_getsize(x), 0);
    atomarray_getatoms(x, &ac, &own);
    EXPECT_EQ(own, nullptr);
    EXPECT_EQ(atomarray_setatoms(nullptr, 3, three), -1);
    object_free(x);
}

TEST_F(AtomarrayTest, GetindexChecksRange)
{
    t_atom src[3] = {L(10), L(20), L(30)};
    t_atomarray *x = atomarray_new(3, src);
    struct Case {
        long index;
        t_err result;
        t_atom_long value;
    } cases[] = {{0, 0, 10}, {2, 0, 30}, {3, -1, -5}, {-1, -1, -5}, {1000, -1, -5}};
    for (const Case &c : cases) {
        // The -5 marks an untouched atom, so the failing rows also show that a bad index writes
        // nothing to the output.
        t_atom out = L(-5);
        EXPECT_EQ(atomarray_getindex(x, c.index, &out), c.result) << c.index;
        EXPECT_EQ(atom_getlong(&out), c.value) << c.index;
    }
    EXPECT_EQ(atomarray_getindex(x, 0, nullptr), -1);
    EXPECT_EQ(atomarray_getindex(nullptr, 0, src), -1);
    object_free(x);
}

TEST_F(AtomarrayTest, CopyatomsFillsCallerStorageOrNewBlock)
{
    t_atom src[3] = {L(1), L(2), L(3)};
    t_atomarray *x = atomarray_new(3, src);
    t_atom storage[2] = {};
    // With a block supplied, the count is its capacity on the way in and the number of atoms
    // copied on the way out. Only two of the three atoms fit, and the pointer stays the caller's.
    long ac = 2;
    t_atom *av = storage;
    ASSERT_EQ(atomarray_copyatoms(x, &ac, &av), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, storage);
    EXPECT_EQ(atom_getlong(storage + 1), 2);

    ac = 0;
    // A null pointer asks for a new block holding all the atoms. It belongs to the caller, who
    // frees it with sysmem_freeptr.
    av = nullptr;
    ASSERT_EQ(atomarray_copyatoms(x, &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    long own_ac = 0;
    t_atom *own = nullptr;
    atomarray_getatoms(x, &own_ac, &own);
    EXPECT_NE(av, own);
    EXPECT_EQ(atom_getlong(av + 2), 3);
    sysmem_freeptr(av);
    EXPECT_EQ(atomarray_copyatoms(nullptr, &ac, &av), -1);
    object_free(x);
}

TEST_F(AtomarrayTest, AppendGrowsInOrder)
{
    // The array starts without a block, so the first append has to create one rather than enlarge
    // it.
    t_atomarray *x = atomarray_new(0, nullptr);
    t_atom one = L(1);
    EXPECT_EQ(atomarray_appendatom(x, &one), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1}));

    t_atom two[2] = {L(1), L(2)};
    atomarray_setatoms(x, 2, two);
    t_atom three[3] = {L(3), L(4), L(5)};
    EXPECT_EQ(atomarray_appendatoms(x, 3, three), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 2, 3, 4, 5}));

    // Appending the array to itself reads the atoms before the old block goes.
    long ac = 0;
    t_atom *own = nullptr;
    atomarray_getatoms(x, &ac, &own);
    // The source is the array's own block, which growing may move or free, so the five atoms must
    // be read before that happens.
    EXPECT_EQ(atomarray_appendatoms(x, ac, own), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));

    // Unlike setting, appending zero atoms changes nothing, and neither does a null atom; both
    // report -1 and the size stays 10.
    EXPECT_EQ(atomarray_appendatoms(x, 0, three), -1);
    EXPECT_EQ(atomarray_appendatom(x, nullptr), -1);
    EXPECT_EQ(atomarray_getsize(x), 10);
    object_free(x);
}

// A refused block leaves a grown array as it was and reports -1; a refused
// set leaves the array empty.
TEST_F(AtomarrayTest, RefusedMemoryIsReported)
{
    t_atom two[2] = {L(1), L(2)};
    t_atomarray *x = atomarray_new(2, two);
    t_atom three = L(3);
    // The empty heap is in place for one call only and the old one returns straight after. The
    // result waits in a variable, so that the checks and the later frees run with the normal heap.
    const t_sysmem_smallheap *old = sysmem_set_smallheap(&k_no_memory);
    t_err appended = atomarray_appendatom(x, &three);
    sysmem_set_smallheap(old);
    EXPECT_EQ(appended, -1);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 2}));

    old = sysmem_set_smallheap(&k_no_memory);
    // The same two atoms are set again, yet the array ends up empty: the old content is given up
    // whether or not the new block can be had.
    t_err set = atomarray_setatoms(x, 2, two);
    sysmem_set_smallheap(old);
    EXPECT_EQ(set, -1);
    EXPECT_EQ(atomarray_getsize(x), 0);
    object_free(x);
}

TEST_F(AtomarrayTest, ChuckindexRemovesAndShifts)
{
    t_atom src[4] = {L(1), L(2), L(3), L(4)};
    t_atomarray *x = atomarray_new(4, src);
    atomarray_chuckindex(x, 1);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 3, 4}));
    // The first removal moved the later atoms down, so index 2 now means the 4.
    atomarray_chuckindex(x, 2);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 3}));
    // With two atoms left, 2 is the first index past the end; it is ignored like the negative and
    // the far one.
    for (long bad : {2L, -1L, 100L})
        atomarray_chuckindex(x, bad);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 3}));
    atomarray_chuckindex(x, 0);
    atomarray_chuckindex(x, 0);
    // The count and the pointer start with wrong values, so the call must write both 0 and null
    // for an array emptied one atom at a time.
    long ac = -1;
    t_atom *av = src;
    atomarray_getatoms(x, &ac, &av);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);

    // The removed atom's object is not freed.
    t_string *s = string_new("kept");
    t_atom held = O(s);
    atomarray_setatoms(x, 1, &held);
    // The array owns its objects from here on, yet removing an atom hands the object back instead
    // of freeing it. The string therefore outlives the array, and the test has to free it.
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    atomarray_chuckindex(x, 0);
    EXPECT_TRUE(object_isalive(s));
    object_free(x);
    EXPECT_TRUE(object_isalive(s));
    object_free(s);
}

TEST_F(AtomarrayTest, FreeingReleasesObjectsOnlyWhenOwned)
{
    for (long flags : {0L, ATOMARRAY_FLAG_FREECHILDREN}) {
        t_string *a = string_new("a");
        t_string *b = string_new("b");
        t_atom src[3] = {O(a), L(5), O(b)};
        t_atomarray *x = atomarray_new(3, src);
        // The flag is set after the atoms are in place and still covers them, because ownership is
        // looked at when the array is freed.
        atomarray_flags(x, flags);
        EXPECT_EQ(atomarray_getflags(x), flags);
        object_free(x);
        EXPECT_EQ(object_isalive(a), flags == 0) << flags;
        EXPECT_EQ(object_isalive(b), flags == 0) << flags;
        // Only without the flag are the strings still alive; freeing them in the other case would
        // be a double free.
        if (!flags) {
            object_free(a);
            object_free(b);
        }
    }
}

TEST_F(AtomarrayTest, CloneCopiesObjectsAndFlagsDuplicateSharesThem)
{
    t_string *s = string_new("text");
    t_atom src[2] = {O(s), L(7)};
    t_atomarray *x = atomarray_new(2, src);
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);

    // The duplicate holds the same object but not the owning flag. If it kept the flag, both
    // arrays would free the string.
    auto *dup = (t_atomarray *)atomarray_duplicate(x);
    t_atom a;
    atomarray_getindex(dup, 0, &a);
    EXPECT_EQ(atom_getobj(&a), s);
    EXPECT_EQ(atomarray_getflags(dup), 0);
    object_free(dup);

    // A clone gets its own copy of each object, so it can take over the flag and free its copies
    // without touching the originals.
    auto *copy = (t_atomarray *)object_method(x, gensym("object_clone"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(atomarray_getflags(copy), ATOMARRAY_FLAG_FREECHILDREN);
    atomarray_getindex(copy, 0, &a);
    auto *cloned = (t_string *)atom_getobj(&a);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, s);
    EXPECT_STREQ(string_getptr(cloned), "text");
    // The text buffers must differ too, or freeing one string would leave the other pointing at
    // released memory.
    EXPECT_NE(string_getptr(cloned), string_getptr(s));
    atomarray_getindex(copy, 1, &a);
    EXPECT_EQ(atom_getlong(&a), 7);
    // The order shows who owns what: the clone takes only its copy with it, and the original
    // string lives until x is freed.
    object_free(copy);
    EXPECT_FALSE(object_isalive(cloned));
    EXPECT_TRUE(object_isalive(s));
    object_free(x);
    EXPECT_FALSE(object_isalive(s));
    EXPECT_EQ(atomarray_clone(nullptr), nullptr);
    EXPECT_EQ(atomarray_duplicate(nullptr), nullptr);
}

// Objects that cannot be cloned, or are gone, leave a null object atom and
// a line on standard output naming the class.
TEST_F(AtomarrayTest, CloneReportsNonClonableObjects)
{
    t_linklist *list = linklist_new();
    t_string *gone = string_new("gone");
    object_free(gone);
    // The second atom refers to an object already freed, so cloning has to check that an object is
    // alive before sending it a message. No class can be read from it, hence "<NULL>" in the
    // output.
    t_atom src[2] = {O(list), O(gone)};
    t_atomarray *x = atomarray_new(2, src);
    t_atomarray *copy = nullptr;
    // The lambda captures copy by reference, so the call's result is still at hand once the output
    // has been collected.
    std::string out = stdout_of([&] { copy = (t_atomarray *)atomarray_clone(x); });
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(out.find("atomarray_clone: non-clonable entity; class is linklist"), std::string::npos) << out;
    EXPECT_NE(out.find("atomarray_clone: non-clonable entity; class is <NULL>"), std::string::npos) << out;
    // A failed clone keeps its place as an object atom holding null, so the indexes of the other
    // atoms do not shift.
    for (long i = 0; i < 2; i++) {
        t_atom a;
        atomarray_getindex(copy, i, &a);
        EXPECT_EQ(atom_gettype(&a), ATOMTYPE_OBJECT);
        EXPECT_EQ(atom_getobj(&a), nullptr);
    }
    object_free(copy);
    // The array does not own its objects, so this leaves the list for the next line and never
    // touches the string that is gone.
    object_free(x);
    object_free(list);
}

TEST_F(AtomarrayTest, FunallVisitsEachAtomInOrder)
{
    t_atom src[3] = {L(1), L(2), L(3)};
    t_atomarray *x = atomarray_new(3, src);
    std::vector<t_atom_long> seen;
    // A lambda without captures converts to a plain function pointer, so the vector has to travel
    // through the argument pointer.
    atomarray_funall(
        x, [](t_atom *a, void *arg) { ((std::vector<t_atom_long> *)arg)->push_back(atom_getlong(a)); }, &seen);
    EXPECT_EQ(seen, (std::vector<t_atom_long>{1, 2, 3}));
    object_free(x);
}

TEST_F(AtomarrayTest, ReplacepoundargsSubstitutesArguments)
{
    t_atom src[3] = {S("#1"), S("x"), S("#1-y")};
    t_atomarray *x = atomarray_new(3, src);
    // Arguments count from 0, so "#1" takes the second one, "foo", and the 9 is not used.
    t_atom args[2] = {L(9), S("foo")};
    // The result tells whether something was replaced, not how many: two atoms change here and it
    // is still 1.
    EXPECT_EQ(atomarray_replacepoundargs(x, 2, args), 1);
    t_atom a;
    atomarray_getindex(x, 0, &a);
    EXPECT_EQ(atom_getsym(&a), gensym("foo"));
    atomarray_getindex(x, 1, &a);
    EXPECT_EQ(atom_getsym(&a), gensym("x"));
    atomarray_getindex(x, 2, &a);
    EXPECT_EQ(atom_getsym(&a), gensym("foo-y"));
    EXPECT_EQ(atomarray_replacepoundargs(x, 2, args), 0);   // nothing left to replace

    // With another marker only its own placeholders are replaced.
    t_atom dollar[2] = {S("$1"), S("#1")};
    atomarray_setatoms(x, 2, dollar);
    // With '$' as the marker, "$1" becomes "foo" while "#1" passes through as an ordinary symbol.
    EXPECT_EQ(atomarray_replaceargs(x, 2, args, '$', 0), 1);
    atomarray_getindex(x, 0, &a);
    EXPECT_EQ(atom_getsym(&a), gensym("foo"));
    atomarray_getindex(x, 1, &a);
    EXPECT_EQ(atom_getsym(&a), gensym("#1"));
    object_free(x);
}

TEST_F(AtomarrayTest, BlobRoundTripsThroughJson)
{
    t_atom src[3] = {L(1), S("foo bar"), L(-3)};
    t_atomarray *x = atomarray_new(3, src);
    t_handle h = nullptr;
    ASSERT_EQ(atomarray_serializeblob(x, &h), 0);
    ASSERT_NE(h, nullptr);
    // The handle points to zero-terminated text. The copy lets the handle be freed separately from
    // the text parsed below.
    std::string text(*h);
    EXPECT_EQ(text.front(), '[') << text;
    EXPECT_NE(text.find("\"foo bar\""), std::string::npos) << text;

    // The target starts with another atom and a flag: parsing must replace the atom rather than
    // add to it, and leave the flag alone.
    t_atom other = L(42);
    t_atomarray *y = atomarray_new(1, &other);
    atomarray_flags(y, ATOMARRAY_FLAG_FREECHILDREN);
    ASSERT_EQ(atomarray_deserializeblob(y, 0, text.c_str()), 0);
    EXPECT_EQ(atomarray_getflags(y), ATOMARRAY_FLAG_FREECHILDREN);
    ASSERT_EQ(atomarray_getsize(y), 3);
    t_atom a;
    atomarray_getindex(y, 0, &a);
    EXPECT_EQ(atom_getlong(&a), 1);
    atomarray_getindex(y, 1, &a);
    EXPECT_EQ(atom_gettype(&a), ATOMTYPE_SYMBOL);   // strings come back as symbols
    EXPECT_EQ(atom_getsym(&a), gensym("foo bar"));
    atomarray_getindex(y, 2, &a);
    EXPECT_EQ(atom_getlong(&a), -3);
    // The handle was made by the serializer and belongs to the caller, who frees it as a handle,
    // not as a plain pointer.
    sysmem_freehandle(h);

    EXPECT_EQ(atomarray_serializeblob(x, nullptr), -1);
    EXPECT_EQ(atomarray_serializeblob(nullptr, &h), -1);
    object_free(x);
    object_free(y);
}

// A parse that is not an array, or fails, leaves the atoms alone; replacing
// the atoms of an array that does not own its objects leaves them alive.
TEST_F(AtomarrayTest, DeserializeblobKeepsWhatItDoesNotOwn)
{
    t_string *s = string_new("not ours");
    t_atom held = O(s);
    t_atomarray *x = atomarray_new(1, &held);
    // The texts are a valid object instead of an array, an array without its end, and no valid
    // JSON at all. Only the atoms are checked, not the result, so what the call returns for them
    // is left open.
    for (const char *text : {"{ \"key\" : 1 }", "[ 1, 2", "nonsense ["}) {
        atomarray_deserializeblob(x, 0, text);
        ASSERT_EQ(atomarray_getsize(x), 1) << text;
        t_atom a;
        atomarray_getindex(x, 0, &a);
        EXPECT_EQ(atom_getobj(&a), s) << text;
    }
    // A proper array does replace the string atom. The string survives because the owning flag was
    // never set, so the test frees it itself.
    EXPECT_EQ(atomarray_deserializeblob(x, 0, "[ 5 ]"), 0);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{5}));
    EXPECT_TRUE(object_isalive(s));
    object_free(x);
    object_free(s);
}

// The class is filed in "nobox" and its raw messages reach the functions,
// "getatoms" handing out a copy.
TEST_F(AtomarrayTest, MessagesReachTheFunctions)
{
    t_atom src[2] = {L(1), L(2)};
    auto *x = (t_atomarray *)object_new(gensym("nobox"), gensym("atomarray"), 2L, src);
    ASSERT_NE(x, nullptr);
    // A message result comes back as a pointer, so the number is cast to an integer of pointer
    // size before it is made a long.
    EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("getsize")), 2);
    t_atom three = L(3);
    object_method(x, gensym("append"), &three);
    EXPECT_EQ(longs_of(x), (std::vector<t_atom_long>{1, 2, 3}));

    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("getatoms"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    long own_ac = 0;
    t_atom *own = nullptr;
    atomarray_getatoms(x, &own_ac, &own);
    // The function lends the array's own block, while the message gives a new one. The caller
    // therefore frees av but must never free own.
    EXPECT_NE(av, own);
    sysmem_freeptr(av);

    // One atom replaces the three, so removing index 0 afterwards leaves the array empty.
    object_method(x, gensym("setvalueof"), 1L, src);
    object_method(x, gensym("chuckindex"), 0L);
    EXPECT_EQ(atomarray_getsize(x), 0);
    object_free(x);
}
