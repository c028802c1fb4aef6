// Attribute objects: value conversions of the three storage kinds, the
// clip and procedure filters, flags that forbid reading or writing, and the
// results that the "get" and "set" messages answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Target for the offset attributes. It is a plain struct, not made by object_alloc; the accessors
// get the address of ob and add a field's offset to it, so ob has to stay first. guard directly
// follows arr with the same element type, so a fourth array element would land on it.
struct Owner {
    t_object ob;
    t_atom_long n;
    double d;
    char c;
    t_atom_long count;
    t_atom_long arr[3];
    t_atom_long guard;   // must never be written by the accessors
};

// Starts each test from zeroed fields, so a field that still reads 0 was not written, and from a
// known value in guard.
class Attr : public ::testing::Test {
protected:
    void SetUp() override
    {
        attr_init();
        attr_init();   // a second start-up changes nothing
        memset(&owner, 0, sizeof owner);
        owner.guard = 77;
    }
    Owner owner;
    t_object *own() { return &owner.ob; }
};

// Goes through the "set" message and not the setter itself, so filters and flags take part as
// well. The pointer-sized answer is narrowed in two casts to get back the error code.
t_err send_set(t_attr *a, t_object *owner, long ac, t_atom *av)
{
    return (t_err)(t_ptr_int)object_method(a, gensym("set"), owner, ac, av);
}

// ac and av work both ways. With 0 and null the attribute allocates a block that the caller must
// free; with a count and a pointer it fills the caller's room. On return ac is the number of atoms
// given.
t_err send_get(t_attr *a, t_object *owner, long *ac, t_atom **av)
{
    return (t_err)(t_ptr_int)object_method(a, gensym("get"), owner, ac, av);
}

TEST_F(Attr, FreeStandingAttributeConvertsEachType)
{
    struct Case {
        const char *type;
        t_atom in;
        short out_type;
        double out;
    };
    // Input, the atom type read back, and its value. 300 keeps its low 8 bits, 300 - 256 = 44, and
    // -1 comes back as 255. A long drops the fraction of 2.9, and 0.1 returns as the nearest
    // 32-bit float.
    const Case cases[] = {
        {"char", L(300), ATOMTYPE_LONG, 44},           // cut to 8 bits
        {"char", L(-1), ATOMTYPE_LONG, 255},           // read back unsigned
        {"long", F(2.9), ATOMTYPE_LONG, 2},
        {"float32", L(3), ATOMTYPE_FLOAT, 3.0},
        {"float64", F(0.1), ATOMTYPE_FLOAT, (float)0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        t_attr *a = attribute_new("v", gensym(c.type), 0, nullptr, nullptr);
        ASSERT_NE(a, nullptr);
        // Copied because the table is const and the message takes atoms that may be changed.
        t_atom in = c.in;
        EXPECT_EQ(send_set(a, nullptr, 1, &in), 0);
        t_atom out;
        // One atom of room on the stack, so the getter allocates nothing and there is nothing to
        // free.
        long ac = 1;
        t_atom *av = &out;
        EXPECT_EQ(send_get(a, nullptr, &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        EXPECT_EQ(out.a_type, c.out_type);
        EXPECT_DOUBLE_EQ(atom_getfloat(&out), c.out);
        object_free(a);
    }
}

TEST_F(Attr, UntypedAttributeHoldsOneEmptyAtom)
{
    // A null type stands for "atom". Nothing is ever set here, yet the read gives one atom, of
    // type none, and not an empty list.
    t_attr *a = attribute_new("v", nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(a->type, gensym("atom"));
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(send_get(a, nullptr, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_NONE);
    sysmem_freeptr(av);
    object_free(a);
}

// A list of atoms is handed out as it was stored: into a new block, into
// the caller's room, or cut to the room's size.
TEST_F(Attr, AtomListIsHandedOutAsStored)
{
    t_attr *a = attribute_new("v", gensym("atom"), 0, nullptr, nullptr);
    t_atom in[3] = {L(1), F(2.5), S("three")};
    ASSERT_EQ(send_set(a, nullptr, 3, in), 0);
    // Compares the count first: a failed ASSERT leaves only this lambda, but that is enough to
    // keep the loop from indexing past either list.
    auto expect_prefix = [&](long ac, const t_atom *av, long n) {
        ASSERT_EQ(ac, n);
        for (long i = 0; i < n; i++) {
            EXPECT_EQ(av[i].a_type, in[i].a_type);
            EXPECT_EQ(atom_getfloat(av + i), atom_getfloat(in + i));
            EXPECT_EQ(atom_getsym(av + i), atom_getsym(in + i));
        }
    };
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(send_get(a, nullptr, &ac, &av), 0);
    expect_prefix(ac, av, 3);
    sysmem_freeptr(av);
    // One room larger than the three stored atoms and one smaller: 4 gives back 3 atoms and 2
    // gives back the first 2.
    for (long room : {4L, 2L}) {
        SCOPED_TRACE(room);
        t_atom out[4] = {};
        // Both are set again each round, because the read before has replaced the room's size with
        // the number of atoms it gave.
        ac = room;
        av = out;
        EXPECT_EQ(send_get(a, nullptr, &ac, &av), 0);
        // The pointer is unchanged, so the caller's room was used and no block has to be freed.
        EXPECT_EQ(av, out);
        expect_prefix(ac, av, std::min(room, 3L));
        EXPECT_EQ(out[3].a_type, ATOMTYPE_NONE);   // nothing past the value
    }
    object_free(a);
}

// A long reaches a double exactly: a 32-bit float in between would round
// 16777217 to 16777216.
TEST_F(Attr, DoubleFieldKeepsLongsExactly)
{
    t_attr *free_standing = attribute_new("v", gensym("float64"), 0, nullptr, nullptr);
    t_atom big = L(16777217);
    send_set(free_standing, nullptr, 1, &big);
    double stored;
    // Copies the raw bytes of the attribute's own storage, so the check sees the double as stored
    // and not a value converted on its way out through an atom.
    memcpy(&stored, ((_attr_attribute *)free_standing)->data, sizeof stored);
    EXPECT_EQ(stored, 16777217.0);

    // The same value again through an offset, since a field of the owner is a different place to
    // store to than the attribute's own data.
    t_attr *field = attr_offset_new("d", gensym("float64"), 0, nullptr, nullptr, offsetof(Owner, d));
    send_set(field, own(), 1, &big);
    EXPECT_EQ(owner.d, 16777217.0);
    object_free(free_standing);
    object_free(field);
}

TEST_F(Attr, OffsetAttributeReadsAndWritesItsFieldOnly)
{
    t_attr *n = attr_offset_new("n", gensym("long"), 0, nullptr, nullptr, offsetof(Owner, n));
    t_attr *c = attr_offset_new("c", gensym("char"), 0, nullptr, nullptr, offsetof(Owner, c));
    t_atom in[2] = {L(300), L(9)};
    // 300 is cut to 44 on its way into the char, and the extra 9 is ignored without an error.
    EXPECT_EQ(send_set(c, own(), 2, in), 0);   // only the first atom is used
    EXPECT_EQ(owner.c, 44);
    EXPECT_EQ(send_set(n, own(), 1, in), 0);
    EXPECT_EQ(owner.n, 300);
    // Calls the setter directly with no atoms. It refuses, and the read that follows still finds
    // 300 in the field.
    EXPECT_EQ(attr_offset_set(own(), n, 0, in), ERR_INVALID_PTR);

    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(send_get(n, own(), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 300);
    sysmem_freeptr(av);
    EXPECT_EQ(owner.guard, 77);
    object_free(n);
    object_free(c);
}

TEST_F(Attr, ArrayAttributeStoresAtMostItsSize)
{
    t_atom in[5] = {L(1), L(2), L(3), L(4), L(5)};
    // Room for 3 longs, with the number in use kept in the owner's count field.
    t_attr *counted = attr_offset_array_new("arr", gensym("long"), 3, 0, nullptr, nullptr, offsetof(Owner, count),
                                            offsetof(Owner, arr));
    // Five values are offered and the answer is still 0: the surplus is dropped, not reported as
    // an error.
    EXPECT_EQ(send_set(counted, own(), 5, in), 0);
    EXPECT_EQ(owner.count, 3);
    EXPECT_EQ(owner.arr[2], 3);
    EXPECT_EQ(owner.guard, 77);
    // One value, the 5 at in[4]. The count goes down to 1, so the next read gives one atom,
    // although arr still has room for three.
    send_set(counted, own(), 1, in + 4);
    long ac = 0;
    t_atom *av = nullptr;
    send_get(counted, own(), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 5);
    sysmem_freeptr(av);

    // A count field holding nonsense never makes the getter read past the array.
    owner.count = 1000;
    // Reset to ask for a new block, as the one before has been freed.
    ac = 0;
    av = nullptr;
    send_get(counted, own(), &ac, &av);
    // The 1000 in the count field is limited to the array's 3 elements.
    EXPECT_EQ(ac, 3);
    sysmem_freeptr(av);

    // Without a count field the rest of the array is cleared.
    t_attr *plain = attr_offset_array_new("arr", gensym("long"), 3, 0, nullptr, nullptr, 0, offsetof(Owner, arr));
    // Fills the array with 1 2 3 first, so that the zeros after the second, shorter set can only
    // come from clearing: the result is 5 0 0.
    send_set(plain, own(), 5, in);
    send_set(plain, own(), 1, in + 4);
    EXPECT_EQ(owner.arr[0], 5);
    EXPECT_EQ(owner.arr[1], 0);
    EXPECT_EQ(owner.arr[2], 0);
    object_free(counted);
    object_free(plain);
}

// The filter's settings are attributes of the filter object and are set by name. The atom is
// passed by value so that a temporary can be given and its address taken here.
void clip_set(t_object *f, const char *name, t_atom v)
{
    object_attr_setvalueof(f, gensym(name), 1, &v);
}

TEST_F(Attr, ClipFilterScalesClipsAndTruncates)
{
    struct Case {
        const char *type;
        bool scale10;
        bool usemin;
        bool usemax;
        double in;
        short out_type;
        double out;
    };
    // No limits are set, so the built-in 0 and 1 apply: 1.7 becomes 1 and -3 becomes 0. For longs
    // the scale comes first and the cut goes towards zero, 0.25 * 10 = 2.5 giving 2 and -2.5
    // giving -2. With the lower limit on, -0.7 * 10 = -7 ends at 0. The symbol case keeps its 5
    // despite scale and limits.
    const Case cases[] = {
        {"float64", false, true, true, 1.7, ATOMTYPE_FLOAT, 1.0},
        {"float64", false, true, true, -3, ATOMTYPE_FLOAT, 0.0},
        {"long", true, false, false, 0.25, ATOMTYPE_LONG, 2},
        {"long", true, false, false, -0.25, ATOMTYPE_LONG, -2},
        {"long", true, true, false, -0.7, ATOMTYPE_LONG, 0},
        {"symbol", true, true, true, 5, ATOMTYPE_FLOAT, 5},   // other types are left alone
    };
    for (const Case &c : cases) {
        t_object *f = attr_filter_clip_new();
        clip_set(f, "type", [&] { t_atom a; atom_setsym(&a, gensym(c.type)); return a; }());
        // The factor and the switch for it are separate settings, and both are made here.
        if (c.scale10) {
            clip_set(f, "scale", L(10));
            clip_set(f, "usescale", L(1));
        }
        // Written for either value, so a case does not depend on how a new filter starts out.
        clip_set(f, "usemin", L(c.usemin));
        clip_set(f, "usemax", L(c.usemax));
        t_atom v = F(c.in);
        // Calls the filter directly, without an attribute. It changes v in place, which is why
        // both the type and the value are read from v afterwards.
        EXPECT_EQ((t_err)(t_ptr_int)object_method(f, gensym("filter"), gensym("filter"), 1L, &v, own(), nullptr), 0);
        EXPECT_EQ(v.a_type, c.out_type) << c.type << " " << c.in;
        EXPECT_FLOAT_EQ(atom_getfloat(&v), c.out) << c.type << " " << c.in;
        object_free(f);
    }
}

TEST_F(Attr, SetFilterRunsBeforeTheSetter)
{
    t_attr *a = attribute_new("v", gensym("float64"), 0, nullptr, nullptr);
    // Used just as created, it already limits to the range 0 to 1.
    t_object *f = attr_filter_clip_new();
    EXPECT_EQ((t_err)(t_ptr_int)object_method(a, gensym("filterset"), f), 0);
    // Attaching a filter puts the wrapper in the setter's place; it filters first and then passes
    // the values on.
    EXPECT_EQ(fn_cast<method>(attr_filterset_wrap),
              (method)object_method(a, gensym("getmethod"), gensym("set")));
    t_atom v = F(1.7);
    send_set(a, nullptr, 1, &v);
    EXPECT_FLOAT_EQ(atom_getfloat(&v), 1.7f);   // the caller's atoms are not changed
    t_atom out;
    long ac = 1;
    t_atom *av = &out;
    send_get(a, nullptr, &ac, &av);
    // 1.7 was cut to 1.0 before it was stored, while v still holds 1.7, so the filter worked on a
    // copy.
    EXPECT_DOUBLE_EQ(atom_getfloat(&out), 1.0);

    // An object that does not filter is refused and the old filter stays.
    t_object *not_a_filter = (t_object *)attribute_new("x", gensym("long"), 0, nullptr, nullptr);
    EXPECT_EQ((t_err)(t_ptr_int)object_method(a, gensym("filterset"), not_a_filter), ERR_GENERIC);
    // The refused object was not taken over, which is why the test frees it itself, separately
    // from the attribute.
    EXPECT_EQ(a->filterset, f);
    object_free(not_a_filter);
    object_free(a);   // frees its filter too
}

// The two counts are the only way out for what the callbacks below saw, as neither of them touches
// the atoms.
long g_filtered_count;
long g_set_count;

// Answers 0, so the set goes on to the setter.
t_err counting_filter(t_object *, t_attr *, long ac, t_atom *)
{
    g_filtered_count = ac;
    return 0;
}

// Answers a code other than 0, so that the tests can recognise the setter's own result when it
// comes back through the "set" message.
t_err counting_setter(t_object *, t_attr *, long ac, t_atom *)
{
    g_set_count = ac;
    return -4;
}

TEST_F(Attr, FilteredSetReachesTheSetterWithAtMost256AtomsAndItsResult)
{
    t_attr *a = attribute_new("v", gensym("long"), 0, nullptr, fn_cast<method>(counting_setter));
    // The attribute owns the filter from here on, and freeing the attribute frees both.
    object_method(a, gensym("filterset"), attr_filter_proc_new(fn_cast<method>(counting_filter)));
    std::vector<t_atom> many(300, L(1));
    // Of 300 atoms the filter and the setter both see 256, and the setter's -4 comes back
    // unchanged through the wrapper.
    EXPECT_EQ(send_set(a, own(), (long)many.size(), many.data()), -4);
    EXPECT_EQ(g_filtered_count, 256);
    EXPECT_EQ(g_set_count, 256);
    object_free(a);
}

// Reports an error and a count of 0, and leaves the pointer alone, so the caller has no block to
// free.
t_err failing_getter(t_object *, t_attr *, long *ac, t_atom **)
{
    *ac = 0;
    return -4;
}

// Flags that forbid an access are enforced, and the accessor's own result
// comes back instead of a success it did not have.
TEST_F(Attr, GetAndSetEnforceFlagsAndAnswerTheAccessorResult)
{
    // Both offset attributes point at the same field n, so a write through the second can be
    // checked in the owner even though it refuses to be read.
    t_attr *ro = attr_offset_new("n", gensym("long"), ATTRFLAG_NOSET, nullptr, nullptr, offsetof(Owner, n));
    t_attr *wo = attr_offset_new("n", gensym("long"), ATTRFLAG_NOGET, nullptr, nullptr, offsetof(Owner, n));
    t_attr *bad = attribute_new("v", gensym("long"), 0, fn_cast<method>(failing_getter), fn_cast<method>(counting_setter));
    t_atom v = L(5);
    EXPECT_EQ(send_set(ro, own(), 1, &v), ERR_GENERIC);
    // The refused write did not reach the field.
    EXPECT_EQ(owner.n, 0);
    EXPECT_EQ(send_set(wo, own(), 1, &v), 0);
    EXPECT_EQ(owner.n, 5);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(send_get(wo, own(), &ac, &av), ERR_GENERIC);
    // A refused read leaves the count at 0 and hands out no block.
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(send_get(bad, own(), &ac, &av), -4);
    EXPECT_EQ(send_set(bad, own(), 1, &v), -4);
    EXPECT_EQ((long)(t_ptr_int)object_method(ro, gensym("canset")), 0);
    // The two questions depend on different flags: forbidding the set altogether does not change
    // the answer about the user.
    EXPECT_EQ((long)(t_ptr_int)object_method(ro, gensym("usercanset")), 1);
    object_free(ro);
    object_free(wo);
    object_free(bad);
}

TEST_F(Attr, MethodTypeFollowsTheFlagBits)
{
    struct Case {
        long flags;
        const char *which;
        long type;
    };
    // Shifted down by 16 bits, the get flags 1, 3 and 9 answer 0x41, 0x42 and 0x44. The set flags
    // lie 8 bits higher, where 0x5000000 leaves 5 and answers 0x43. Without flags, or for a name
    // other than "get" and "set", the answer is ATOMTYPE_GIMME.
    const Case cases[] = {
        {0x30000, "get", 0x42}, {0x90000, "get", 0x44}, {0x10000, "get", 0x41},
        {0, "get", ATOMTYPE_GIMME}, {0x5000000, "set", 0x43}, {0x30000, "other", ATOMTYPE_GIMME},
    };
    for (const Case &c : cases) {
        t_attr *a = attribute_new("v", gensym("long"), c.flags, nullptr, nullptr);
        EXPECT_EQ((long)(t_ptr_int)object_method(a, gensym("getmethodtype"), gensym(c.which)), c.type)
            << std::hex << c.flags << " " << c.which;
        object_free(a);
    }
}

TEST_F(Attr, CloneOwnsItsOwnValue)
{
    t_attr *a = attribute_new("v", gensym("long"), 0, nullptr, nullptr);
    t_atom v = L(7);
    send_set(a, nullptr, 1, &v);
    // The order matters: clone while the value is 7, then change the original to 8 and free it. If
    // the two shared their storage, the clone would read 8 or freed memory and not 7.
    auto *b = (t_attr *)object_clone((t_object *)a);
    ASSERT_NE(b, nullptr);
    v = L(8);
    send_set(a, nullptr, 1, &v);
    object_free(a);
    t_atom out;
    long ac = 1;
    t_atom *av = &out;
    send_get(b, nullptr, &ac, &av);
    EXPECT_EQ(atom_getlong(&out), 7);
    object_free(b);
}

TEST_F(Attr, TypeChangeNeverOverrunsStorage)
{
    t_attr *a = attribute_new("v", gensym("char"), 0, nullptr, nullptr);
    // The storage was made for a single char, and an atom needs more bytes, so changing the type
    // has to provide room for the wider value.
    object_method(a, gensym("settype"), gensym("atom"));
    t_atom v;
    atom_setsym(&v, gensym("wide"));
    t_atom out;
    long ac = 1;
    t_atom *av = &out;
    send_get(a, nullptr, &ac, &av);
    // After the change the value starts as an empty atom; the old char's bytes are not taken for
    // one.
    EXPECT_EQ(out.a_type, ATOMTYPE_NONE);
    send_set(a, nullptr, 1, &v);
    send_get(a, nullptr, &ac, &av);
    EXPECT_EQ(atom_getsym(&out), gensym("wide"));
    object_free(a);
}

TEST_F(Attr, UnknownTypeIsReportedAndHasNoSize)
{
    ConsoleCapture cap;
    // An unknown name and a null type both have size 0, and each is reported, the null as 'NULL'.
    EXPECT_EQ(attribute_sizeof(gensym("quaternion")), 0);
    EXPECT_EQ(attribute_sizeof(nullptr), 0);
    EXPECT_TRUE(cap.contains(0, "attribute: unknown type 'quaternion'"));
    EXPECT_TRUE(cap.contains(0, "attribute: unknown type 'NULL'"));
}

TEST_F(Attr, FormatGivesOnePlaceholderPerValueUpToNine)
{
    struct Case {
        long values;
        long expected;
    };
    // Twelve values stop at nine placeholders, and an attribute with no values still gets one.
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{12, 9}, Case{0, 1}}) {
        t_attr *a = attribute_new("v", gensym("float64"), 0, nullptr, nullptr);
        std::vector<t_atom> vals(c.values, F(0.5));
        send_set(a, nullptr, c.values, vals.data());
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(attr_getformat(a, own(), &ac, &av), 0);
        ASSERT_EQ(ac, c.expected) << c.values;
        EXPECT_EQ(av[0].a_type, ATOMTYPE_DOLLAR);
        // The placeholders are numbered from 1, so the last one carries the same number as the
        // count: three values end in 3, twelve in 9.
        EXPECT_EQ(av[ac - 1].a_w.w_long, c.expected);
        sysmem_freeptr(av);
        object_free(a);
    }
}

TEST_F(Attr, TextStopsAtTheAtomAndCharacterLimits)
{
    struct Case {
        long atomlimit;
        long charlimit;
        const char *text;
    };
    // 0 means no limit. Three atoms give "0 1 2" and then the dots. A limit of 5 characters cuts
    // at the same place, since "0 1 2" is 5 characters long; the " ..." comes on top of the limit.
    const Case cases[] = {
        {0, 0, "0 1 2 3 4 5 6 7 8 9"},
        {3, 0, "0 1 2 ..."},
        {0, 5, "0 1 2 ..."},
    };
    t_attr *a = attribute_new("v", gensym("long"), 0, nullptr, nullptr);
    std::vector<t_atom> vals;
    for (int i = 0; i < 10; i++)
        vals.push_back(L(i));
    send_set(a, nullptr, 10, vals.data());
    for (const Case &c : cases) {
        // A size of 0 and a null pointer ask for a new block each round, which the loop frees.
        long size = 0;
        char *text = nullptr;
        EXPECT_EQ(attr_gettext(a, own(), &size, &text, c.atomlimit, c.charlimit, 0), 0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
        sysmem_freeptr(text);
    }
    // Room for five characters and the terminating zero. The text is cut to "0 1 2", and here no
    // dots are added.
    char small[6];
    long size = sizeof small;
    char *text = small;
    EXPECT_EQ(attr_gettext(a, own(), &size, &text, 0, 0, 0), 0);
    EXPECT_STREQ(small, "0 1 2");   // cut within the caller's buffer
    object_free(a);
}

TEST_F(Attr, TextOfAnObjectAttributeIsLeftUntouched)
{
    t_attr *a = attribute_new("o", gensym("object"), 0, nullptr, nullptr);
    long size = 0;
    char *text = nullptr;
    // Succeeds without producing text: the pointer stays null, so a caller must test it before
    // use, and there is nothing to free.
    EXPECT_EQ(attr_gettext(a, own(), &size, &text, 0, 0, 0), 0);
    EXPECT_EQ(text, nullptr);
    // A null owner is an error for the text call, even though this attribute holds its own value.
    EXPECT_EQ(attr_gettext(a, nullptr, &size, &text, 0, 0, 0), ERR_GENERIC);
    object_free(a);
}

} // namespace
