// The keyed list and keyed array: first-entry look-ups, type conversions and
// their result codes, growth of the array, refusal of indexes outside it, and
// ownership of the objects their values hold.
#include <gtest/gtest.h>

#include "core/kernel/containers/dict.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// An object that counts its frees, to see who owns what.
struct t_counted {
    t_object ob;
};
// Shared by all tests here, so a test that reads it sets it to 0 first.
int s_freed = 0;

// Runs when such an object is freed. It just counts, since t_counted holds nothing beyond its
// header.
void counted_free(t_counted *)
{
    s_freed++;
}

// The class is made on the first call and kept. The new object belongs to the caller until a list
// or an array takes it over.
t_object *counted_new()
{
    static t_class *c = class_new("dict_test_counted", nullptr, (method)counted_free, sizeof(t_counted),
                                  nullptr, 0);
    return (t_object *)object_alloc(c);
}

t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

} // namespace

TEST(KeyedList, FindsTheFirstEntryOfARepeatedKey)
{
    t_atom holder;
    // The new list is returned and also written into the atom. Both name one object, so it is
    // freed once; passing null skips the atom.
    t_linklist *x = dict_new(&holder);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(atom_getobj(&holder), x);
    // A repeated key adds a second entry and replaces nothing: the calls return 1 and 2, both
    // entries are counted, and a look-up by key stops at the first, giving 1.
    EXPECT_EQ(dict_appendlong(x, "a", 1), 1);
    EXPECT_EQ(dict_appendlong(x, "a", 2), 2);
    t_atom_long v = 0;
    EXPECT_EQ(dict_getlong(x, "a", &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(dict_getentrycount(x), 2);
    t_atom got;
    EXPECT_EQ(dict_getatom(x, "nosuch", &got), -1);
    object_free(x);
}

TEST(KeyedList, ConvertsValuesOrRefusesTheirType)
{
    t_linklist *x = dict_new(nullptr);
    dict_appendfloat(x, "f", 2.9);
    dict_appendsym(x, "s", gensym("foo"));
    dict_appendlong(x, "l", -7);

    // The three result codes are 0 for a value read, -2 for an entry of a type that does not
    // convert, and -1 for a key that is absent.
    struct Case {
        const char *key;
        long as_long;
        t_atom_long long_value;
        long as_float;
        double float_value;
        long as_sym;
    };
    // The float 2.9 reads as the long 2, since the fraction is dropped. It is expected as
    // (double)2.9f because the list keeps single precision, and 2.9f widened to double is not
    // equal to 2.9.
    const Case cases[] = {
        {"f", 0, 2, 0, (double)2.9f, -2},
        {"l", 0, -7, 0, -7.0, -2},
        {"s", -2, 0, -2, 0.0, 0},
        {"absent", -1, 0, -1, 0.0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        t_atom_long l = 0;
        double f = 0;
        t_symbol *s = nullptr;
        EXPECT_EQ(dict_getlong(x, c.key, &l), c.as_long);
        EXPECT_EQ(dict_getfloat(x, c.key, &f), c.as_float);
        EXPECT_EQ(dict_getsym(x, c.key, &s), c.as_sym);
        if (c.as_long == 0) {
            EXPECT_EQ(l, c.long_value);
        }
        if (c.as_float == 0) {
            EXPECT_EQ(f, c.float_value);
        }
    }
    t_symbol *s = nullptr;
    dict_getsym(x, "s", &s);
    EXPECT_EQ(s, gensym("foo"));
    object_free(x);
}

TEST(KeyedList, TellsNestedListsAndArraysAndFreesThemWithTheList)
{
    s_freed = 0;
    t_linklist *x = dict_new(nullptr);
    t_atom nested, array, counted;
    // The nested list and the array are reachable only through their atoms. Once appended they
    // belong to x, so the test frees nothing but x.
    dict_new(&nested);
    dictarray_new(0, nullptr, &array);
    atom_setobj(&counted, counted_new());
    dict_appendatom2(x, gensym("n"), &nested);
    dict_appendatom2(x, gensym("a"), &array);
    dict_appendatom(x, "c", &counted);
    dict_appendlong(x, "l", 1);

    EXPECT_EQ(dict_entryisdict(x, gensym("n")), 1);
    EXPECT_EQ(dict_entryisarray(x, gensym("n")), 0);
    EXPECT_EQ(dict_entryisarray(x, gensym("a")), 1);
    EXPECT_EQ(dict_entryisdict(x, gensym("a")), 0);
    EXPECT_EQ(dict_entryisarray(x, gensym("l")), 0);
    EXPECT_EQ(dict_entryisdict(x, gensym("absent")), 0);

    // The count must be exactly 1: 0 would mean the value was lost, 2 that it was freed twice.
    object_free(x);
    EXPECT_EQ(s_freed, 1);
}

TEST(KeyedArray, GrowsWhenSetPastItsEnd)
{
    t_atom two[2] = {sym_atom("x"), sym_atom("y")};
    t_atom a;
    ASSERT_NE(dictarray_new(2, two, &a), nullptr);
    // Writing index 5 of a two-atom array makes its length 6. Indexes 0 and 1 keep their symbols,
    // 2 to 4 are the gap, and index 5 holds a long, so reading it as a symbol gives -2.
    dictarray_setlong(&a, 5, 42);
    long count = 0;
    EXPECT_EQ(dictarray_getlength(&a, &count), 0);
    EXPECT_EQ(count, 6);
    t_atom_long v = 0;
    EXPECT_EQ(dictarray_getlong(&a, 5, &v), 0);
    EXPECT_EQ(v, 42);
    t_symbol *s = nullptr;
    EXPECT_EQ(dictarray_getsym(&a, 1, &s), 0);
    EXPECT_EQ(s, gensym("y"));
    EXPECT_EQ(dictarray_gettype(&a, 3), ATOMTYPE_NONE);   // the gap is cleared
    EXPECT_EQ(dictarray_getsym(&a, 5, &s), -2);
    object_free(atom_getobj(&a));
}

TEST(KeyedArray, RefusesIndexesOutsideItAndAtomsThatHoldNoArray)
{
    t_atom a;
    dictarray_new(2, nullptr, &a);
    dictarray_setsym(&a, 0, gensym("keep"));
    dictarray_setsym(&a, -1, gensym("before"));   // must not write before the block
    dictarray_setlong(&a, -3, 9);

    t_symbol *s = nullptr;
    t_atom_long l = 0;
    double f = 0;
    t_atom got;
    long count = 0;
    // Index 2 is the first one past the end of this two-atom array. The getters answer -1, but
    // dictarray_gettype answers 0, because its result is a type and not an error code.
    for (long index : {-1L, -100L, 2L}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dictarray_getsym(&a, index, &s), -1);
        EXPECT_EQ(dictarray_getlong(&a, index, &l), -1);
        EXPECT_EQ(dictarray_getfloat(&a, index, &f), -1);
        EXPECT_EQ(dictarray_getatom(&a, index, &got), -1);
        EXPECT_EQ(dictarray_gettype(&a, index), 0);
    }
    // Still 2, so neither the negative writes nor the failed reads have grown the array.
    EXPECT_EQ(dictarray_getlength(&a, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dictarray_getsym(&a, 0, &s), 0);
    EXPECT_EQ(s, gensym("keep"));

    t_atom list;
    // Two atoms that hold no array: one holds a list, which is an object of another kind, the
    // other a symbol. The list must still be empty after the write below.
    t_linklist *other = dict_new(&list);
    t_atom number = sym_atom("x");
    dictarray_setlong(&list, 0, 1);   // does nothing
    EXPECT_EQ(dictarray_getlength(&list, &count), -1);
    EXPECT_EQ(dictarray_getlength(&number, &count), -1);
    EXPECT_EQ(dictarray_gettype(&number, 0), 0);
    EXPECT_EQ(linklist_getsize(other), 0);
    object_free(other);
    object_free(atom_getobj(&a));
}

TEST(KeyedArray, FreesTheObjectsItHolds)
{
    s_freed = 0;
    t_atom a, counted;
    atom_setobj(&counted, counted_new());
    // The array takes over the counted object. Growing from one atom to four must carry the
    // pointer along, so that it is freed once with the array.
    dictarray_new(1, &counted, &a);
    dictarray_setlong(&a, 3, 0);   // growing moves the block; the object goes with it
    object_free(atom_getobj(&a));
    EXPECT_EQ(s_freed, 1);
}
