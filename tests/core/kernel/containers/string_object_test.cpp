// The string object: owning its text, handing it out into caller buffers or
// new blocks, conversions to and from atoms and blobs, cloning, and turning
// string atoms into symbols.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// SetUp runs before each test, so the class is set up again and again within one process. The
// fixture keeps no string of its own; each test makes and frees the ones it needs.
class StringObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kernel start-up will make the class; a second call is harmless.
        string_initclass();
        string_initclass();
    }
};

// Makes a block from the sysmem allocator that holds the text and its closing zero, for handing to
// string_setptr, which keeps the pointer itself instead of copying. A literal or a stack array
// would not do there.
char *new_block_with(const char *text)
{
    char *p = sysmem_newptr((long)strlen(text) + 1);
    strcpy(p, text);
    return p;
}

} // namespace

TEST_F(StringObjectTest, NewCopiesTextOrHoldsNone)
{
    // A writable array, so that changing its first letter afterwards shows the string holds its
    // own copy.
    char source[] = "hello";
    t_string *x = string_new(source);
    ASSERT_NE(x, nullptr);
    source[0] = 'J';
    EXPECT_STREQ(string_getptr(x), "hello");
    EXPECT_NE(string_getptr(x), source);
    object_free(x);

    t_string *none = string_new(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(string_getptr(none), nullptr);
    // Size 0 with a null text pointer asks for a new block, which the caller then frees. A string
    // with no text still gives an empty one, and its size of 1 counts the closing zero.
    long size = 0;
    char *text = nullptr;
    ASSERT_EQ(string_getvaluetext(none, &size, &text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size, 1);
    sysmem_freeptr(text);
    object_free(none);
}

TEST_F(StringObjectTest, GetvaluetextCutsToCallerBufferOrAllocates)
{
    t_string *x = string_new("hello");
    // The size counts the closing zero: 4 leaves room for three letters, 1 for none, and 6 is an
    // exact fit for "hello".
    struct Case {
        long size;
        const char *expected;
    } cases[] = {{4, "hel"}, {1, ""}, {6, "hello"}, {64, "hello"}};
    for (const Case &c : cases) {
        // The buffer is longer than the largest size tried, 64, so buffer[c.size] can be read in
        // each case. The fill of 'x' makes a write just past the stated size show up.
        char buffer[80];
        memset(buffer, 'x', sizeof buffer);
        long size = c.size;
        char *text = buffer;
        ASSERT_EQ(string_getvaluetext(x, &size, &text), 0);
        EXPECT_EQ(text, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
    }
    long size = 0;
    char *text = nullptr;
    ASSERT_EQ(string_getvaluetext(x, &size, &text), 0);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(size, 6);
    EXPECT_GE(sysmem_ptrsize(text), 6);
    sysmem_freeptr(text);
    EXPECT_EQ(string_getvaluetext(x, nullptr, &text), -1);
    object_free(x);
}

TEST_F(StringObjectTest, SetvaluetextAndSetptrReplaceTheText)
{
    t_string *x = string_new("one");
    EXPECT_EQ(string_setvaluetext(x, "two"), 0);
    EXPECT_STREQ(string_getptr(x), "two");
    // A copy of its own text (or a part of it) is made before the old one goes.
    EXPECT_EQ(string_setvaluetext(x, string_getptr(x) + 1), 0);
    EXPECT_STREQ(string_getptr(x), "wo");

    // From the string_setptr call on, the block belongs to the string, so the test never frees it
    // and does not use it after the text is set to null.
    char *block = new_block_with("adopted");
    EXPECT_EQ(string_setptr(x, block), block);
    EXPECT_EQ(string_getptr(x), block);
    // Adopting the block it already holds keeps it.
    EXPECT_EQ(string_setptr(x, block), block);
    EXPECT_STREQ(string_getptr(x), "adopted");
    EXPECT_EQ(string_setptr(x, nullptr), nullptr);
    EXPECT_EQ(string_getptr(x), nullptr);
    object_free(x);
}

TEST_F(StringObjectTest, DeserializeblobCopiesAtMostSizeMinusOne)
{
    t_string *x = string_new("old");
    // The copy ends at the size or at the text's own zero, whichever comes first: size 4 gives
    // "hel", while 32 still gives "hello". Size 0 is an error that also drops the old text.
    struct Case {
        long size;
        const char *text;
        t_err result;
        const char *expected;   // null: no text
    } cases[] = {
        {1, "hello", 0, ""}, {4, "hello", 0, "hel"}, {32, "hello", 0, "hello"}, {0, "hello", -1, nullptr},
    };
    for (const Case &c : cases) {
        // Each case starts with text in place, so a null pointer afterwards can only come from the
        // call under test.
        string_setvaluetext(x, "old");
        EXPECT_EQ(string_deserializeblob(x, c.size, c.text), c.result) << c.size;
        if (c.expected)
            EXPECT_STREQ(string_getptr(x), c.expected) << c.size;
        else
            EXPECT_EQ(string_getptr(x), nullptr) << c.size;
    }
    // The source is the string's own text, so it has to be copied before the old block is given
    // up. Size 5 keeps four letters, "self".
    string_setvaluetext(x, "selfish");
    EXPECT_EQ(string_deserializeblob(x, 5, string_getptr(x)), 0);
    EXPECT_STREQ(string_getptr(x), "self");
    object_free(x);
}

TEST_F(StringObjectTest, SerializeblobHandsOutTextAndZero)
{
    t_string *x = string_new("abc");
    t_handle h = nullptr;
    ASSERT_EQ(string_serializeblob(x, &h), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 4);
    // Comparing four bytes takes in the closing zero as well as the letters.
    EXPECT_EQ(memcmp(*h, "abc", 4), 0);
    sysmem_freehandle(h);
    EXPECT_EQ(string_serializeblob(x, nullptr), -1);
    EXPECT_EQ(string_serializeblob(nullptr, &h), -1);
    object_free(x);
}

TEST_F(StringObjectTest, ValueofConvertsBetweenTextAndAtoms)
{
    t_string *x = string_new("1 2.5 foo");
    // A count of 0 and a null pointer ask for a new array, freed below with sysmem_freeptr.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(string_getvalueof(x, &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_FLOAT_EQ(atom_getfloat(av + 1), 2.5);
    EXPECT_EQ(atom_getsym(av + 2), gensym("foo"));
    sysmem_freeptr(av);

    // With storage passed in, the count is the room going in and the number of atoms coming out.
    // Three atoms into two places are cut to two, and av still points at storage, so there is
    // nothing to free.
    t_atom storage[2];
    ac = 2;
    av = storage;
    ASSERT_EQ(string_getvalueof(x, &ac, &av), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, storage);

    t_atom atoms[3];
    atom_setsym(atoms, gensym("bar"));
    atom_setlong(atoms + 1, 7);
    // A symbol with a space is written in quotes, which keeps it apart from two separate words.
    atom_setsym(atoms + 2, gensym("two words"));
    ASSERT_EQ(string_setvalueof(x, 3, atoms), 0);
    EXPECT_STREQ(string_getptr(x), "bar 7 \"two words\"");
    // A negative count fails and also leaves the string with no text.
    EXPECT_EQ(string_setvalueof(x, -1, atoms), -1);
    EXPECT_EQ(string_getptr(x), nullptr);

    t_string *none = string_new(nullptr);
    // Starts at 5 so that the 0 checked below must have been written by the call.
    ac = 5;
    av = nullptr;
    EXPECT_EQ(string_getvalueof(none, &ac, &av), 0);
    EXPECT_EQ(ac, 0);
    object_free(none);
    object_free(x);
}

TEST_F(StringObjectTest, CloneCopiesTheText)
{
    t_string *x = string_new("text");
    auto *y = (t_string *)object_clone((t_object *)x);
    ASSERT_NE(y, nullptr);
    EXPECT_NE(y, x);
    EXPECT_STREQ(string_getptr(y), "text");
    EXPECT_NE(string_getptr(y), string_getptr(x));
    // The original goes first, so the clone's text is read when only its own copy can be left.
    object_free(x);
    EXPECT_STREQ(string_getptr(y), "text");
    object_free(y);

    t_string *none = string_new(nullptr);
    t_string *none_copy = string_clone(none);
    ASSERT_NE(none_copy, nullptr);
    EXPECT_EQ(string_getptr(none_copy), nullptr);
    object_free(none);
    object_free(none_copy);
}

TEST_F(StringObjectTest, ToatomTurnsStringAtomsIntoSymbols)
{
    // string_toatom frees the string once its text is a symbol, so this test must not free x
    // itself.
    t_string *x = string_new("made of text");
    t_atom a;
    atom_setobj(&a, x);
    string_toatom(&a);
    EXPECT_EQ(atom_gettype(&a), ATOMTYPE_SYMBOL);
    EXPECT_EQ(atom_getsym(&a), gensym("made of text"));
    EXPECT_FALSE(object_isalive(x));

    // An atom that holds no object keeps its type and value.
    t_atom n;
    atom_setlong(&n, 3);
    string_toatom(&n);
    EXPECT_EQ(atom_gettype(&n), ATOMTYPE_LONG);
    EXPECT_EQ(atom_getlong(&n), 3);
}

// The class is filed in "nobox" and its raw messages reach the functions.
TEST_F(StringObjectTest, MessagesReachTheFunctions)
{
    auto *x = (t_string *)object_new(gensym("nobox"), gensym("string"), "first");
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ((const char *)object_method(x, gensym("getptr")), "first");
    object_method(x, gensym("setvaluetext"), "second");
    EXPECT_STREQ(string_getptr(x), "second");
    t_atom a;
    atom_setlong(&a, 12);
    // The count is written 1L because a plain 1 would be an int, and setvalueof is reached here by
    // name with its arguments passed along.
    object_method(x, gensym("setvalueof"), 1L, &a);
    EXPECT_STREQ(string_getptr(x), "12");
    object_free(x);
}
