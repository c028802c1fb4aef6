// The dictionary: ordering and replacement, ownership of values, string
// values read as symbols, getters and defaults, blobs, copies, prototypes,
// box descriptions and attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/kernel.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/containers/dictionary_runtime.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/string_object.h"

namespace {

class Dictionary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class has to exist before dictionary_new can make an object of it.
        dictionary_initclass();
        dictionary_initclass();   // safe twice
        d = dictionary_new();
        ASSERT_NE(d, nullptr);
    }
    // Frees whatever d points to at the end, so a test that frees d itself has to put a new
    // dictionary in its place.
    void TearDown() override { object_free(d); }
    std::vector<std::string> keys()
    {
        // Names come in the order of the entries. They are copied into strings, so the key array
        // can be handed back before returning.
        long n = 0;
        t_symbol **kv = nullptr;
        dictionary_getkeys_ordered(d, &n, &kv);
        std::vector<std::string> out;
        for (long i = 0; i < n; i++)
            out.push_back(kv[i]->s_name);
        dictionary_freekeys(d, n, kv);
        return out;
    }
    t_dictionary *d = nullptr;
};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

TEST_F(Dictionary, AppendingAnExistingKeyMovesItLastAndFreesTheOldValue)
{
    // The count covers the whole process, so tests compare differences. It is taken after SetUp
    // and therefore already includes d.
    long before = dictionary_instancecount();
    dictionary_appenddictionary(d, sym("a"), (t_object *)dictionary_new());
    dictionary_appendlong(d, sym("b"), 2);
    EXPECT_EQ(dictionary_instancecount(), before + 1);
    // Replacing "a" removes the old entry and appends a new one: the order turns from a, b into b,
    // a. The dictionary that "a" held is freed, which brings the count back to its start.
    dictionary_appendlong(d, sym("a"), 3);
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(dictionary_instancecount(), before);
    EXPECT_EQ(dictionary_getentrycount(d), 2);
}

TEST_F(Dictionary, SharedValuesSurviveTheirEntriesAndChuckKeepsOwnedOnes)
{
    t_dictionary *shared = dictionary_new();
    t_dictionary *owned = dictionary_new();
    // Both values survive for different reasons. The reference flag keeps the entry from owning
    // its value, so deleting the entry frees nothing. A chucked entry did own its value but lets
    // go of it without freeing it. The test then frees both.
    dictionary_appendobject_flags(d, sym("shared"), (t_object *)shared, DICTIONARY_ENTRY_REFERENCE);
    dictionary_appendobject(d, sym("owned"), (t_object *)owned);
    EXPECT_EQ(dictionary_chuckentry(d, sym("owned")), 0);
    EXPECT_EQ(dictionary_deleteentry(d, sym("shared")), 0);
    EXPECT_TRUE(object_isalive(shared));
    EXPECT_TRUE(object_isalive(owned));
    // The entry is already gone, so a second delete reports -1, as chucking an unknown key does.
    EXPECT_EQ(dictionary_deleteentry(d, sym("shared")), -1);
    EXPECT_EQ(dictionary_chuckentry(d, sym("none")), -1);
    object_free(shared);
    object_free(owned);
}

// Reading a string value as an atom gives the symbol of its text, and the
// stored value stays the whole string.
TEST_F(Dictionary, StringValueReadsAsASymbolAndStaysAString)
{
    dictionary_appendstring(d, sym("s"), "hello world");
    const char *text = nullptr;
    // The text is borrowed from the dictionary: the test does not free it, and fetches it again
    // after the other reads.
    ASSERT_EQ(dictionary_getstring(d, sym("s"), &text), 0);
    EXPECT_STREQ(text, "hello world");
    EXPECT_TRUE(dictionary_entryisstring(d, sym("s")));
    t_object *o = nullptr;
    EXPECT_EQ(dictionary_getobject(d, sym("s"), &o), -1);   // read as an atom, it is a symbol
    EXPECT_TRUE(dictionary_entryisstring(d, sym("s")));
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d, sym("s"), &s), 0);
    EXPECT_EQ(s, sym("hello world"));
    ASSERT_EQ(dictionary_getstring(d, sym("s"), &text), 0);
    EXPECT_STREQ(text, "hello world");
    // Once a call has made the value a string object, it still reads as its text.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms_ext(d, sym("s"), 0, &ac, &av), 0);
    ASSERT_TRUE(atomisstring(av));
    // Cleared so that the next check cannot pass on the symbol left by the earlier read.
    s = nullptr;
    EXPECT_EQ(dictionary_getsym(d, sym("s"), &s), 0);
    EXPECT_EQ(s, sym("hello world"));
}

TEST_F(Dictionary, GettersConvertAndReportWrongKinds)
{
    // Numbers are converted on reading: the symbol 17 gives the long 17, the float 2.75 gives 2
    // with its fraction dropped, and the long 5 gives 5.0.
    dictionary_appendsym(d, sym("n"), sym("17"));
    dictionary_appendfloat(d, sym("f"), 2.75);
    dictionary_appendlong(d, sym("l"), 5);
    t_atom_long l = 0;
    double f = 0;
    EXPECT_EQ(dictionary_getlong(d, sym("n"), &l), 0);
    EXPECT_EQ(l, 17);
    EXPECT_EQ(dictionary_getlong(d, sym("f"), &l), 0);
    EXPECT_EQ(l, 2);
    EXPECT_EQ(dictionary_getfloat(d, sym("l"), &f), 0);
    EXPECT_EQ(f, 5.0);
    // An entry of the wrong kind and a missing entry differ in what they do to the output. The
    // failed symbol read overwrites s, whereas a long read of an absent key leaves l at 99.
    t_symbol *s = sym("untouched");
    EXPECT_EQ(dictionary_getsym(d, sym("l"), &s), -1);
    EXPECT_EQ(s, sym(""));
    l = 99;
    EXPECT_EQ(dictionary_getlong(d, sym("absent"), &l), -1);
    EXPECT_EQ(l, 99);
    // The default is written to the output, yet the result is still -1, so a caller can tell a
    // default from a stored value.
    EXPECT_EQ(dictionary_getdeflong(d, sym("absent"), &l, 42), -1);
    EXPECT_EQ(l, 42);
    t_symbol *def = nullptr;
    EXPECT_EQ(dictionary_getdefsym(d, sym("absent"), &def, sym("dflt")), -1);
    EXPECT_EQ(def, sym("dflt"));
    EXPECT_EQ(dictionary_hasentry(d, sym("absent")), 0);
    EXPECT_EQ(dictionary_hasentry(d, sym("l")), 1);
}

TEST_F(Dictionary, GetStringTextsByValueKind)
{
    // A non-null symbol decides which member of the atom's union is filled: w_sym if it is set,
    // otherwise w_long with the value.
    struct Case {
        short type;
        t_atom_long value;
        const char *symbol;
        const char *expected;
    };
    // A dollar atom of 3 reads as $3, whereas 12 and -1 both read as $0. A dollar symbol gets its
    // sign put back, so 1a reads as $1a.
    const Case cases[] = {
        {ATOMTYPE_DOLLAR, 3, nullptr, "$3"}, {ATOMTYPE_DOLLAR, 12, nullptr, "$0"},
        {ATOMTYPE_DOLLAR, -1, nullptr, "$0"}, {ATOMTYPE_DOLLSYM, 0, "1a", "$1a"},
        {ATOMTYPE_SEMI, 0, nullptr, ";"},     {ATOMTYPE_COMMA, 0, nullptr, ","},
        {ATOMTYPE_LONG, 4, nullptr, ""},      {ATOMTYPE_SYMBOL, 0, "x y", "x y"},
    };
    for (const Case &c : cases) {
        t_atom a{};
        a.a_type = c.type;
        if (c.symbol)
            a.a_w.w_sym = sym(c.symbol);
        else
            a.a_w.w_long = c.value;
        // The same key is used for each case, so each append replaces the value of the case
        // before.
        dictionary_appendatom(d, sym("k"), &a);
        const char *text = nullptr;
        EXPECT_EQ(dictionary_getstring(d, sym("k"), &text), 0);
        EXPECT_STREQ(text, c.expected);
    }
}

TEST_F(Dictionary, AtomListsOwnTheirObjectsUnlessShared)
{
    long before = dictionary_instancecount();
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setobj(av + 1, dictionary_new());
    atom_setobj(av + 2, string_new("str"));
    // The entry takes over the dictionary and the string object in the list. The list appended
    // next carries the reference flag, so its dictionary stays with the test.
    dictionary_appendatoms(d, sym("owned"), 3, av);
    t_dictionary *kept = dictionary_new();
    t_atom shared;
    atom_setobj(&shared, kept);
    dictionary_appendatoms_flags(d, sym("shared"), 1, &shared, DICTIONARY_ENTRY_REFERENCE);
    EXPECT_TRUE(dictionary_entryisatomarray(d, sym("owned")));

    long ac = 0;
    t_atom *out = nullptr;
    // These atoms lie in the dictionary's own storage and are not freed here. dictionary_copyatoms
    // below allocates a block instead, which the caller has to free.
    ASSERT_EQ(dictionary_getatoms(d, sym("owned"), &ac, &out), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(out[2].a_type, ATOMTYPE_SYMBOL);   // the string was read as its symbol
    EXPECT_EQ(out[2].a_w.w_sym, sym("str"));

    long cac = 0;
    t_atom *copy = nullptr;
    ASSERT_EQ(dictionary_copyatoms(d, sym("owned"), &cac, &copy), 0);
    EXPECT_EQ(cac, 3);
    EXPECT_NE(copy, out);
    sysmem_freeptr(copy);

    // Freeing d takes the owned nested dictionary with it. The new d makes up for the old one in
    // the count, so the one instance left over is the shared dictionary.
    object_free(d);
    d = dictionary_new();
    EXPECT_EQ(dictionary_instancecount(), before + 1);   // the shared one outlives d
    EXPECT_TRUE(object_isalive(kept));
    object_free(kept);
    EXPECT_EQ(dictionary_getatoms(d, sym("x"), nullptr, &out), -1);
}

TEST_F(Dictionary, AppendRefusesObjectsOfTheWrongClass)
{
    // Refused at first, so it still belongs to the test; once appenddictionary returns 0 it
    // belongs to d and must not be freed here.
    t_dictionary *other = dictionary_new();
    EXPECT_EQ(dictionary_appendatomarray(d, sym("a"), (t_object *)other), -1);
    EXPECT_EQ(dictionary_appendatom(d, sym("a"), nullptr), -1);
    EXPECT_EQ(dictionary_appenddictionary(d, sym("a"), nullptr), -1);
    EXPECT_EQ(dictionary_appenddictionary(d, sym("a"), (t_object *)other), 0);
    EXPECT_EQ(dictionary_getentrycount(d), 1);
    t_object *got = nullptr;
    // The getters check the class of the stored object as well: asking for an atom array where a
    // dictionary stands gives -1.
    EXPECT_EQ(dictionary_getatomarray(d, sym("a"), &got), -1);
    EXPECT_EQ(dictionary_getdictionary(d, sym("a"), &got), 0);
    EXPECT_EQ(got, (t_object *)other);
}

TEST_F(Dictionary, KeysOfAnEmptyDictionaryAreNone)
{
    // Both outputs start with values that are wrong on purpose, so the checks prove that the call
    // writes 0 and null and does not leave them alone.
    long n = 5;
    t_symbol **kv = (t_symbol **)1;
    EXPECT_EQ(dictionary_getkeys(d, &n, &kv), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(kv, nullptr);
    dictionary_appendlong(d, sym("x"), 1);
    dictionary_appendlong(d, sym("y"), 1);
    EXPECT_EQ(dictionary_getkeys(d, &n, &kv), 0);
    EXPECT_EQ(n, 2);
    dictionary_freekeys(d, n, kv);
}

TEST_F(Dictionary, ClearEmptiesAndUnlocks)
{
    dictionary_readonly(d, 1);
    dictionary_appendlong(d, sym("x"), 1);
    // Clearing works on a read-only dictionary and also resets the flag, so that it can be filled
    // again.
    EXPECT_EQ(dictionary_clear(d), 0);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    EXPECT_EQ(d->d_readonly, 0);
}

TEST_F(Dictionary, BlobRoundTripAndBadTextLeavesTheDictionaryAlone)
{
    dictionary_appendlong(d, sym("a"), 1);
    dictionary_appendstring(d, sym("b"), "text");
    t_handle h = nullptr;
    // The handle is allocated by the call and belongs to the test, which frees it once the text
    // has been read back.
    ASSERT_EQ(dictionary_serializeblob(d, &h), 0);
    ASSERT_NE(h, nullptr);
    t_dictionary *back = dictionary_new();
    dictionary_appendlong(back, sym("old"), 1);
    // Reading replaces the contents: "old" is gone and two entries are left, not three, in the
    // order they were written.
    EXPECT_EQ(dictionary_deserializeblob(back, sysmem_handlesize(h), *h), 0);
    long n = 0;
    t_symbol **kv = nullptr;
    dictionary_getkeys_ordered(back, &n, &kv);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(kv[0], sym("a"));
    dictionary_freekeys(back, n, kv);
    sysmem_freehandle(h);

    // The seven bytes lack the colon after the key. The call fails before it touches the old
    // entries, so the count stays 2.
    EXPECT_EQ(dictionary_deserializeblob(back, 7, "{\"a\" 1}"), -1);
    EXPECT_EQ(dictionary_getentrycount(back), 2);
    object_free(back);
}

TEST_F(Dictionary, DeserializeStaysInsideTheGivenSize)
{
    // A block holding exactly the text, with no terminating zero after it.
    const char json[] = "{\"k\":[1,2]}";
    const long size = (long)strlen(json);
    // Allocated to the exact length of the text, so a reader that looked for a closing zero would
    // run past the end of the block.
    char *block = sysmem_newptr(size);
    memcpy(block, json, (size_t)size);
    EXPECT_EQ(dictionary_deserializeblob(d, size, block), 0);
    EXPECT_TRUE(dictionary_entryisatomarray(d, sym("k")));
    // Bytes past the size are not read, even when they would spoil the text.
    EXPECT_EQ(dictionary_deserializeblob(d, 9, "{\"x\":12}garbage"), -1);
    // Eight bytes are exactly {"x":12}, which is accepted. With nine, the g behind the brace
    // belongs to the input and the text is refused.
    EXPECT_EQ(dictionary_deserializeblob(d, 8, "{\"x\":12}garbage"), 0);
    EXPECT_TRUE(dictionary_hasentry(d, sym("x")));
    sysmem_freeptr(block);
}

TEST_F(Dictionary, DumpPostsEveryEntryAndRecurses)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, sym("i"), 2);
    dictionary_appendlong(d, sym("a"), 1);
    // The inner dictionary now belongs to d, but the pointer stays good while the entry does, and
    // it is used again below.
    dictionary_appenddictionary(d, sym("sub"), (t_object *)inner);
    t_atom av[2];
    // Checks that values are printed as data. If this symbol were used as a format string, %s and
    // %n would read and write through arguments that do not exist.
    atom_setsym(av, sym("%s%n"));
    atom_setfloat(av + 1, 0.5);
    dictionary_appendatoms(d, sym("list"), 2, av);
    ConsoleCapture cap;
    dictionary_dump(d, 1, 0);
    EXPECT_TRUE(cap.contains(0, "key: a, type 1, value 1"));
    EXPECT_TRUE(cap.contains(0, "--begin--"));
    EXPECT_TRUE(cap.contains(0, "key: i, type 1, value 2"));
    EXPECT_TRUE(cap.contains(0, "--end--"));
    EXPECT_TRUE(cap.contains(0, "-> atomarray (2 items)"));
    EXPECT_TRUE(cap.contains(0, "0: %s%n"));
    postdictionary((t_object *)inner);
    EXPECT_TRUE(cap.contains(0, "{\n\t\"i\" : 2\n}\n"));
}

TEST_F(Dictionary, MessagesReachTheDictionaryByName)
{
    // object_method takes variadic arguments, so the number is cast to the width that the method
    // reads.
    object_method(d, sym("appendlong"), sym("m"), (t_atom_long)9);
    EXPECT_EQ((long)(t_ptr_int)object_method(d, sym("getentrycount")), 1);
    // Creating an object by name works only if the class is registered in the "nobox" name space,
    // so this checks the registration made by dictionary_initclass.
    t_dictionary *by_name = (t_dictionary *)object_new(sym("nobox"), sym("dictionary"));
    ASSERT_NE(by_name, nullptr);
    object_free(by_name);
}

// ---- copies ----

TEST_F(Dictionary, CloneIsIndependentOfItsSource)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, sym("x"), 1);
    dictionary_appenddictionary(d, sym("inner"), (t_object *)inner);
    dictionary_appendstring(d, sym("s"), "t");
    // Goes through the general object_clone, whereas the tests below call dictionary_clone
    // directly.
    t_dictionary *copy = (t_dictionary *)object_clone((t_object *)d);
    ASSERT_NE(copy, nullptr);
    t_object *copied_inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(copy, sym("inner"), &copied_inner), 0);
    // The nested dictionary has been cloned too. If the two shared it, freeing the copy would
    // leave inner dangling and the read below would fail.
    EXPECT_NE(copied_inner, (t_object *)inner);
    object_free(copy);
    t_atom_long x = 0;
    EXPECT_EQ(dictionary_getlong(inner, sym("x"), &x), 0);
    EXPECT_EQ(x, 1);
    EXPECT_TRUE(dictionary_entryisstring(d, sym("s")));
}

// Texts, lists of plain atoms and lists that hold a dictionary are each
// copied whole: the copy reads the same after its source is gone.
TEST_F(Dictionary, CloneOfEveryValueShapeOutlivesItsSource)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, sym("x"), 7);
    t_atom plain[3], nested[2];
    atom_setlong(plain, 1);
    atom_setfloat(plain + 1, 2.5);
    atom_setsym(plain + 2, sym("three"));
    atom_setsym(nested, sym("head"));
    atom_setobj(nested + 1, inner);
    dictionary_appendatoms(d, sym("plain"), 3, plain);
    // The nested list takes over inner, so it goes when d is freed.
    dictionary_appendatoms(d, sym("nested"), 2, nested);
    dictionary_appendstring(d, sym("text"), "a text");
    t_dictionary *copy = dictionary_clone(d);
    ASSERT_NE(copy, nullptr);
    // The source goes before anything is read from the copy, so a value that still pointed into it
    // would show up. The new d is there for TearDown.
    object_free(d);
    d = dictionary_new();

    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(copy, sym("plain"), &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_getfloat(av + 1), 2.5);
    EXPECT_EQ(atom_getsym(av + 2), sym("three"));
    ASSERT_EQ(dictionary_getatoms(copy, sym("nested"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), sym("head"));
    // Borrowed from the list in the copy, and freed along with it.
    auto *copied_inner = (t_dictionary *)atom_getobj(av + 1);
    t_atom_long x = 0;
    ASSERT_NE(copied_inner, nullptr);
    EXPECT_EQ(dictionary_getlong(copied_inner, sym("x"), &x), 0);
    EXPECT_EQ(x, 7);
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(copy, sym("text"), &text), 0);
    EXPECT_STREQ(text, "a text");
    object_free(copy);
}

TEST_F(Dictionary, CloneReportsObjectsThatCannotBeCloned)
{
    t_object *writer = jsonwriter_new();
    // The writer is stored twice, but only this entry owns it. The second one is a reference, so
    // freeing d frees the writer once.
    dictionary_appendobject(d, sym("w"), writer);
    dictionary_appendobject_flags(d, sym("ref"), writer, DICTIONARY_ENTRY_REFERENCE);
    // This message goes to standard output, so it is caught there and not with ConsoleCapture.
    StdoutCapture out;
    t_dictionary *copy = dictionary_clone(d);
    EXPECT_NE(out.text().find("dictionary_clone_cb: non-clonable entity for key w; class is jsonwriter"),
              std::string::npos);
    t_atom a;
    ASSERT_EQ(dictionary_getatom(copy, sym("w"), &a), 0);
    EXPECT_EQ(a.a_type, ATOMTYPE_OBJECT);
    // The clone keeps the key "w" with an object atom that is null, so a reader of a clone has to
    // check the pointer. The reference entry keeps its original pointer.
    EXPECT_EQ(a.a_w.w_obj, nullptr);
    ASSERT_EQ(dictionary_getatom(copy, sym("ref"), &a), 0);
    EXPECT_EQ(a.a_w.w_obj, writer);   // shared, not cloned
    object_free(copy);
    EXPECT_TRUE(object_isalive(writer));
}

TEST_F(Dictionary, CopyUniqueNeverReplacesAndCopyEntriesPicksKeys)
{
    dictionary_appendlong(d, sym("a"), 1);
    t_dictionary *src = dictionary_new();
    dictionary_appendlong(src, sym("a"), 100);
    dictionary_appendlong(src, sym("b"), 2);
    dictionary_appendlong(src, sym("c"), 3);
    // The existing "a" keeps its 1 and does not become 100. The missing keys are appended in
    // source order, which gives a, b, c.
    EXPECT_EQ(dictionary_copyunique(d, src), 0);
    t_atom_long v = 0;
    dictionary_getlong(d, sym("a"), &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "c"}));
    t_dictionary *picked = dictionary_new();
    // The list of keys ends with a null pointer. The name zz is not in the source and is skipped.
    t_symbol *wanted[] = {sym("c"), sym("zz"), nullptr};
    dictionary_copyentries(src, picked, wanted);
    EXPECT_EQ(dictionary_getentrycount(picked), 1);
    EXPECT_TRUE(dictionary_hasentry(picked, sym("c")));
    object_free(picked);
    object_free(src);
}

t_class *prototype_class()
{
    // A prototype stays with its class for the rest of the process, so the entries a test adds to
    // it stay too. For that reason this class serves a single test.
    static t_class *c = [] {
        t_class *k = class_new("dicttestproto", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Dictionary, PrototypeIsMadeOnceReadOnlyAndFillsMissingKeys)
{
    EXPECT_EQ(dictionary_prototypefromclass(nullptr), nullptr);
    t_dictionary *proto = dictionary_prototypefromclass(prototype_class());
    ASSERT_NE(proto, nullptr);
    // A second request gives the same object, so what is added to proto below is what
    // copyunique_defaults later reads.
    EXPECT_EQ(dictionary_prototypefromclass(prototype_class()), proto);
    EXPECT_NE(proto->d_readonly, 0);
    // The read-only mark does not stop these direct appends: the list added here is found in the
    // prototype further down.
    dictionary_appendlong(proto, sym("size"), 10);
    dictionary_appendatoms(proto, sym("list"), 0, nullptr);
    dictionary_appendlong(d, sym("size"), 3);
    // Fills in what is missing: "size" stays 3 and is not set to the prototype's 10, while "list"
    // is added.
    EXPECT_EQ(dictionary_copyunique_defaults(d, prototype_class()), 0);
    t_atom_long size = 0;
    dictionary_getlong(d, sym("size"), &size);
    EXPECT_EQ(size, 3);
    t_object *list = nullptr, *proto_list = nullptr;
    ASSERT_EQ(dictionary_getatomarray(d, sym("list"), &list), 0);
    ASSERT_EQ(dictionary_getatomarray(proto, sym("list"), &proto_list), 0);
    EXPECT_NE(list, proto_list);   // cloned, so the prototype keeps its own
    EXPECT_TRUE(object_isalive(proto));
}

// A destination keeps every key it has, whether it has a few keys or more
// than a box dictionary has, and gains each one of the prototype it lacks,
// from a prototype of a box's few dozen keys or of more.
TEST_F(Dictionary, ClassDefaultsKeepTheDestinationsKeysAtAnySize)
{
    // Each call needs a name of its own, since the class is registered and never removed here. Key
    // p0 gets the value 100, p1 gets 101, and so on.
    auto prototype_of = [](const char *name, int count) {
        t_class *k = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), k);
        t_dictionary *proto = dictionary_prototypefromclass(k);
        for (int i = 0; i < count; i++)
            dictionary_appendlong(proto, sym(("p" + std::to_string(i)).c_str()), 100 + i);
        return k;
    };
    // Static, so that repeated runs of the test in one process do not register the same class
    // names again.
    static t_class *few = prototype_of("dicttestprotomany", 12);
    static t_class *many = prototype_of("dicttestprotomore", 100);
    for (auto [c, count] : {std::pair{few, 12}, std::pair{many, 100}}) {
        // Three sizes of destination against two prototypes give six combinations.
        for (int own : {1, 5, 40}) {
            t_dictionary *dst = dictionary_new();
            // The destination holds every third prototype key under its own
            // value, among keys of its own.
            for (int i = 0; i < 12; i += 3)
                dictionary_appendlong(dst, sym(("p" + std::to_string(i)).c_str()), -i);
            for (int i = 0; i < own; i++)
                dictionary_appendlong(dst, sym(("own" + std::to_string(i)).c_str()), i);
            EXPECT_EQ(dictionary_copyunique_defaults(dst, c), 0);
            // The four keys p0, p3, p6 and p9 are in both and count once. With a prototype of 12
            // and 5 own keys, the destination starts with 9 entries, gains 8 and ends with 17.
            EXPECT_EQ(dictionary_getentrycount(dst), count + own) << count << " " << own;
            for (int i = 0; i < count; i++) {
                t_atom_long v = 0;
                EXPECT_EQ(dictionary_getlong(dst, sym(("p" + std::to_string(i)).c_str()), &v), 0)
                    << count << " " << own << " " << i;
                // The destination's own values win: p3 stays -3. The others come from the
                // prototype: p4 is 104, and p12 is 112, because only keys below 12 were set
                // beforehand.
                EXPECT_EQ(v, i % 3 == 0 && i < 12 ? -i : 100 + i) << count << " " << own << " " << i;
            }
            object_free(dst);
        }
    }
}

// ---- box descriptions ----

TEST_F(Dictionary, BoxTextBecomesABoxDescription)
{
    struct Case {
        const char *text;
        const char *zunclass;
        const char *boxtext;   // null: no "text" entry
    };
    // Plain text becomes a newobj whose "text" is the whole line, quotes included. When the line
    // itself starts with newobj, its @text argument gives the text.
    const Case cases[] = {
        {"metro 100", "newobj", "metro 100"},
        {"print \"a b\"", "newobj", "print \"a b\""},
        {"newobj @text hi", "newobj", "hi"},
    };
    for (const Case &c : cases) {
        t_dictionary *box = dictionary_fromboxtext(c.text);
        ASSERT_NE(box, nullptr);
        t_symbol *s = nullptr;
        EXPECT_EQ(dictionary_getsym(box, sym("zunclass"), &s), 0) << c.text;
        EXPECT_EQ(s, sym(c.zunclass)) << c.text;
        EXPECT_EQ(dictionary_getsym(box, sym("text"), &s), 0) << c.text;
        EXPECT_STREQ(s->s_name, c.boxtext) << c.text;
        object_free(box);
    }
    // Gives the entries size and name; @empty has no value after it and adds none, so the count is
    // 2.
    t_dictionary *f = dictionary_sprintf("@size %d @name %s @empty", 12, "x");
    EXPECT_EQ(dictionary_getentrycount(f), 2);
    object_free(f);
    // Text of 10000 characters is cut to fewer than 4096 and still gives a usable dictionary.
    std::string huge(10000, 'q');
    t_dictionary *cut = dictionary_fromboxtext(huge.c_str());
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(cut, sym("text"), &text), 0);
    EXPECT_LT(strlen(text), 4096u);
    object_free(cut);
}

TEST_F(Dictionary, ReplaceArgsSubstitutesAndHandsBackTheOldText)
{
    dictionary_appendsym(d, sym("k"), sym("#2"));
    t_atom args[2];
    atom_setlong(args, 9);
    atom_setsym(args + 1, sym("foo"));
    long oldac = -1;
    t_atom *oldav = nullptr;
    t_atom one;
    atom_setsym(&one, sym("#1"));   // replaces the first value of k
    dictionary_appendatom(d, sym("k"), &one);
    // With these arguments #1 picks args[1], the symbol foo, and not args[0], the 9. A result of 1
    // says that something was replaced, and the old atoms are then the caller's to free.
    EXPECT_EQ(dictionary_replaceargs(d, sym("k"), 2, args, '#', 0, &oldac, &oldav), 1);
    t_symbol *s = nullptr;
    dictionary_getsym(d, sym("k"), &s);
    EXPECT_EQ(s, sym("foo"));
    ASSERT_EQ(oldac, 1);
    EXPECT_EQ(oldav[0].a_w.w_sym, sym("#1"));
    sysmem_freeptr(oldav);
    // The value foo has no # left, so the result is 0. The outputs are reset to null and 0, so the
    // block freed above is not left in oldav.
    EXPECT_EQ(dictionary_replaceargs(d, sym("k"), 2, args, '#', 0, &oldac, &oldav), 0);
    EXPECT_EQ(oldav, nullptr);
    EXPECT_EQ(oldac, 0);
    EXPECT_EQ(dictionary_replaceargs(d, sym("absent"), 2, args, '#', 0, &oldac, &oldav), 0);
}

// ---- attributes ----

struct Probe {
    // The header comes first here too. The list has its own count, which says how many of the
    // three places are in use.
    t_object ob;
    t_atom_long size;
    long color_count;
    float color[4];
    t_atom_long list_count;
    t_atom_long list[3];
};

t_class *probe_class()
{
    static t_class *c = [] {
        attr_init();
        t_class *k = class_new("dicttestprobe", nullptr, nullptr, sizeof(Probe), nullptr, 0);
        class_addattr(k, (t_object *)attr_offset_new("size", sym("long"), 0, nullptr, nullptr, offsetof(Probe, size)));
        // The count offset is 0, so the colour is always read as four floats. For the list below,
        // list_count is given and the length can vary.
        class_addattr(k, (t_object *)attr_offset_array_new("color", sym("float32"), 4, 0, nullptr, nullptr, 0,
                                                           offsetof(Probe, color)));
        // Has to follow the class_addattr of "color", since the style is attached to that
        // attribute by name.
        class_attr_addattr_parse(k, "color", "style", sym("symbol"), 0, "rgba");
        class_addattr(k, (t_object *)attr_offset_array_new("list", sym("long"), 3, 0, nullptr, nullptr,
                                                           offsetof(Probe, list_count), offsetof(Probe, list)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

TEST_F(Dictionary, AttributesGoIntoAndComeFromEntries)
{
    auto *x = (Probe *)object_alloc(probe_class());
    ASSERT_NE(x, nullptr);
    x->size = 5;
    // With a count of 2 only 7 and 8 are in use, and the third place is not part of the value.
    x->list_count = 2;
    x->list[0] = 7;
    x->list[1] = 8;
    // The key and the attribute name are separate arguments: the attribute "size" goes into the
    // entry "sz". An attribute the object does not have gives -1.
    EXPECT_EQ(dictionary_appendattribute(d, sym("sz"), sym("size"), (t_object *)x), 0);
    EXPECT_EQ(dictionary_appendattribute(d, sym("l"), sym("list"), (t_object *)x), 0);
    EXPECT_EQ(dictionary_appendattribute(d, sym("none"), sym("nosuch"), (t_object *)x), -1);
    t_atom_long v = 0;
    dictionary_getlong(d, sym("sz"), &v);
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(dictionary_entryisatomarray(d, sym("l")));

    dictionary_appendlong(d, sym("size"), 11);
    // The other direction: the entry is written into the object, whose size goes from 5 to 11. A
    // null object gives -1.
    EXPECT_EQ(dictionary_getattribute(d, sym("size"), sym("size"), (t_object *)x), 0);
    EXPECT_EQ(x->size, 11);
    EXPECT_EQ(dictionary_getattribute(d, sym("size"), sym("size"), nullptr), -1);

    t_atom rgba[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(rgba + i, 0.25 * i);
    // Its components of 2.0 lie outside the range from 0 to 1, while those of rgba, 0 to 0.75, lie
    // within it.
    t_atom toobig[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(toobig + i, 2.0);
    t_dictionary *colors = dictionary_new();
    dictionary_appendatoms(colors, sym("big"), 4, toobig);
    dictionary_appendatoms(colors, sym("bgcolor"), 4, rgba);
    // Afterwards the colour holds the atoms of "bgcolor": color[3] is 0.25 * 3 = 0.75 and not the
    // 2.0 of "big". The name given is that of the attribute, and no entry has to be called
    // "color".
    EXPECT_EQ(dictionary_applyattributes(colors, (t_object *)x, sym("color")), 0);
    EXPECT_FLOAT_EQ(x->color[3], 0.75f);
    EXPECT_EQ(dictionary_applyattributes(colors, (t_object *)x, sym("size")), -1);
    object_free(colors);
    object_free(x);
}

// ---- values read from JSON ----

t_dictionary *read_json(const char *text)
{
    // The dictionary outlives its reader and belongs to the caller. The atom starts zeroed, so a
    // parse that sets nothing returns null. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    t_object *reader = jsonreader_new();
    t_atom value{};
    EXPECT_EQ(jsonreader_parse(reader, text, &value), 0) << text;
    object_free(reader);
    return (t_dictionary *)value.a_w.w_obj;
}

// The text serves the tests as a fingerprint: equal strings mean equal entries in the same order.
std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    EXPECT_EQ(dictionary_serializeblob(d, &h), 0);
    std::string text = h ? *h : "";
    sysmem_freehandle(h);
    return text;
}

// An empty list appended reads, as an empty list read from text does, as an
// atom array of no atoms, and is written as one.
TEST_F(Dictionary, EmptyListIsAnEmptyAtomArrayForEveryReader)
{
    dictionary_appendatoms(d, sym("l"), 0, nullptr);
    t_dictionary *read = read_json("{\"l\":[]}");
    // The same checks run on both origins of an empty list: one appended as zero atoms, one parsed
    // from [].
    for (t_dictionary *x : {d, read}) {
        EXPECT_EQ(dictionary_entryisatomarray(x, sym("l")), 1);
        long n = -1;
        t_atom *atoms = nullptr;
        EXPECT_EQ(dictionary_getatoms(x, sym("l"), &n, &atoms), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(json_of(x), "{\n\t\"l\" : [  ]\n}\n");
        t_object *array = nullptr;
        ASSERT_EQ(dictionary_getatomarray(x, sym("l"), &array), 0);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(object_classname(array), sym("atomarray"));
        EXPECT_EQ(atomarray_getsize((t_atomarray *)array), 0);
        // Written a second time because the atom array object has been asked for in between, and
        // that must not change the text.
        EXPECT_EQ(json_of(x), "{\n\t\"l\" : [  ]\n}\n");
    }
    object_free(read);
}

// Clearing lets go of every value, whatever plain values stand before or
// after one that holds more (a dictionary, an atom array of objects).
TEST_F(Dictionary, ClearFreesEveryValueWhereverItStands)
{
    long before = dictionary_instancecount();
    // The two entries that hold dictionaries are put before the plain entries of round 0, 1, 2 or
    // 3, so they stand once at the front and then further and further back.
    for (int place = 0; place < 4; place++) {
        t_atom inner;
        atom_setobj(&inner, dictionary_new());
        for (int i = 0; i < 4; i++) {
            std::string key = "k" + std::to_string(i);
            if (i == place) {
                dictionary_appenddictionary(d, sym("nested"), (t_object *)dictionary_new());
                dictionary_appendatoms(d, sym("objects"), 1, &inner);
            }
            t_atom list[2];
            atom_setlong(&list[0], i);
            atom_setsym(&list[1], sym("x"));
            dictionary_appendatoms(d, sym((key + "list").c_str()), 2, list);
            dictionary_appendstring(d, sym((key + "text").c_str()), "text");
            dictionary_appendlong(d, sym(key.c_str()), i);
        }
        // Two more than before: the dictionary under "nested" and the one inside the list
        // "objects".
        EXPECT_EQ(dictionary_instancecount(), before + 2);
        ASSERT_EQ(dictionary_clear(d), 0);
        EXPECT_EQ(dictionary_getentrycount(d), 0);
        EXPECT_EQ(dictionary_instancecount(), before) << place;
        // The atom still carries the old address. It is only looked up as an address, since the
        // object itself is gone.
        EXPECT_FALSE(object_isalive(inner.a_w.w_obj));
    }
    // The dictionary has to be usable after clearing, and no earlier entry may show up in its
    // text.
    dictionary_appendlong(d, sym("again"), 1);
    EXPECT_EQ(json_of(d), "{\n\t\"again\" : 1\n}\n");
}

// Values kept without objects are handed out as the objects they stand for
// (entries, strings, atom arrays, dictionaries), and stay the same values.
TEST(DictionaryFromJson, ValuesAreObjectsWhenAskedForAndStayTheSame)
{
    t_dictionary *d = read_json("{\"s\":\"text\",\"l\":[1,\"x\",[2]],\"d\":{\"n\":3}}");
    std::string before = json_of(d);
    struct Seen {
        std::vector<std::string> keys;
        std::vector<std::string> classes;
    } seen;
    // The callback is a plain function pointer, to which only a lambda without captures converts.
    // The results therefore travel through the void pointer to seen.
    dictionary_funall(
        d,
        [](t_dictionary_entry *e, void *arg) {
            auto *s = (Seen *)arg;
            auto *key = (t_symbol *)object_method(e, gensym("getkey"));
            s->keys.push_back(key->s_name);
            t_atom v;
            dictionary_entry_getvalue(e, &v);
            s->classes.push_back(v.a_type == ATOMTYPE_OBJECT ? object_classname(v.a_w.w_obj)->s_name : "?");
        },
        &seen);
    EXPECT_EQ(seen.keys, (std::vector<std::string>{"s", "l", "d"}));
    EXPECT_EQ(seen.classes, (std::vector<std::string>{"string", "atomarray", "dictionary"}));

    long ac = 0;
    t_atom *av = nullptr;
    // The _ext call hands out the elements as objects, so the word is a string object. The plain
    // dictionary_getatoms below gives the same element as a symbol.
    ASSERT_EQ(dictionary_getatoms_ext(d, gensym("l"), 0, &ac, &av), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_TRUE(atomisstring(av + 1));
    EXPECT_TRUE(atomisatomarray(av + 2));
    ASSERT_EQ(dictionary_getatoms(d, gensym("l"), &ac, &av), 0);
    EXPECT_EQ(av[1].a_type, ATOMTYPE_SYMBOL);
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("d"), &inner), 0);
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong((t_dictionary *)inner, gensym("n"), &n), 0);
    EXPECT_EQ(n, 3);
    // All the reads above asked for objects, and the text is still the one taken before them.
    EXPECT_EQ(json_of(d), before);
    object_free(d);
}

// A list of plain atoms is read in place, as an atom array's own atoms are:
// a change made through them stays, the atom array asked for later holds
// it, and the list is written as that atom array would be.
TEST(DictionaryLists, PlainListsAreReadInPlaceAndWrittenAsTheirAtomArray)
{
    t_dictionary *d = dictionary_new();
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("x"));
    ASSERT_EQ(dictionary_appendatoms(d, gensym("plain"), 3, av), 0);
    EXPECT_TRUE(dictionary_entryisatomarray(d, gensym("plain")));
    long ac = 0;
    t_atom *first = nullptr, *again = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("plain"), &ac, &first), 0);
    ASSERT_EQ(ac, 3);
    // Writes straight into the dictionary's own atoms. The next read returns the same address and
    // finds the 7.
    atom_setlong(first, 7);
    ASSERT_EQ(dictionary_getatoms(d, gensym("plain"), &ac, &again), 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(atom_getlong(again), 7);

    t_dictionary *held = dictionary_new();
    // The first atom is changed from 1 to 7 to match the write made through the dictionary above,
    // so that the two texts can be compared.
    atom_setlong(av, 7);
    dictionary_appendatomarray(held, gensym("plain"), (t_object *)atomarray_new(3, av));
    EXPECT_EQ(json_of(d), json_of(held));

    t_object *array = nullptr;
    // Asked for after the change in place, so the array must be made from the current atoms: it
    // holds 7 and not the 1 that was appended.
    ASSERT_EQ(dictionary_getatomarray(d, gensym("plain"), &array), 0);
    ASSERT_NE(array, nullptr);
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms((t_atomarray *)array, &n, &atoms);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(atom_getlong(atoms), 7);
    EXPECT_EQ(atom_getsym(atoms + 2), gensym("x"));
    EXPECT_EQ(json_of(d), json_of(held));
    object_free(held);
    object_free(d);
}

// A loader reads a document's lists element by element. Only a document
// marked read once lets an element go when its reader is done with it;
// any other keeps every element, and freeing either leaves no dictionary.
TEST(DictionaryFromJson, ElementsOfADocumentReadOnceGoWhenDone)
{
    long before = dictionary_instancecount();
    t_dictionary *d = read_json("{\"boxes\":[{\"a\":1},{\"b\":\"x\"},5],\"one\":{\"c\":2}}");
    const std::string text = json_of(d);
    // A list counts its elements, a single value counts as one, and a missing key as none.
    EXPECT_EQ(dictionary_elementcount(d, gensym("boxes")), 3);
    EXPECT_EQ(dictionary_elementcount(d, gensym("one")), 1);
    EXPECT_EQ(dictionary_elementcount(d, gensym("none")), 0);
    EXPECT_EQ(dictionary_elementdictionary(d, gensym("boxes"), 2), nullptr);   // a number
    EXPECT_EQ(dictionary_elementdictionary(d, gensym("boxes"), 3), nullptr);
    EXPECT_NE(dictionary_elementdictionary(d, gensym("one"), 0), nullptr);

    // The pointer is borrowed from the document. It is kept to see later whether the element is
    // still alive.
    t_dictionary *first = dictionary_elementdictionary(d, gensym("boxes"), 0);
    ASSERT_NE(first, nullptr);
    dictionary_elementdone(d, gensym("boxes"), 0);   // not read once: kept
    EXPECT_TRUE(object_isalive(first));
    EXPECT_EQ(json_of(d), text);

    // Lets elements go from here on. The same elementdone call that had no effect above now frees
    // the first element.
    dictionary_readonce(d);
    dictionary_elementdone(d, gensym("boxes"), 0);
    EXPECT_FALSE(object_isalive(first));
    // Letting element 0 go does not shift the others: the second is still at index 1 and readable.
    t_dictionary *second = dictionary_elementdictionary(d, gensym("boxes"), 1);
    ASSERT_NE(second, nullptr);
    const char *b = nullptr;
    ASSERT_EQ(dictionary_getstring(second, gensym("b"), &b), 0);
    EXPECT_STREQ(b, "x");
    dictionary_elementdone(d, gensym("one"), 0);   // a single value stays
    EXPECT_NE(dictionary_elementdictionary(d, gensym("one"), 0), nullptr);
    object_free(d);
    EXPECT_EQ(dictionary_instancecount(), before);

    t_dictionary *made = dictionary_new();   // not read from text: never let go
    t_atom inner;
    atom_setobj(&inner, dictionary_new());
    dictionary_appendatoms(made, gensym("boxes"), 1, &inner);
    dictionary_readonce(made);
    dictionary_elementdone(made, gensym("boxes"), 0);
    EXPECT_TRUE(object_isalive(inner.a_w.w_obj));
    object_free(made);
    EXPECT_EQ(dictionary_instancecount(), before);
}

// A loader takes the box of an element where it stands: the element stays a
// table, the box is the same dictionary the element would hand out, and it
// goes with the element. Elements of other shapes give nothing, so that the
// loader reads them as before.
TEST(DictionaryFromJson, AnEntryOfAnElementIsTakenWhereItStands)
{
    long before = dictionary_instancecount();
    const char *text = "{\"boxes\":[{\"box\":{\"a\":1,\"t\":\"x\"}},{\"other\":{\"a\":1}},{\"box\":5},7,"
                       "{\"box\":{\"b\":2}}],\"one\":{\"box\":{\"c\":3}}}";
    t_dictionary *d = read_json(text);
    // The comparison needs a second copy, because fetching an element of d as a dictionary would
    // turn it into one, and elemententry then gives null, as checked below for index 4.
    t_dictionary *twin = read_json(text);
    const std::string whole = json_of(d);
    t_symbol *boxes = gensym("boxes"), *key = gensym("box");

    t_dictionary *first = dictionary_elemententry(d, boxes, 0, key);
    ASSERT_NE(first, nullptr);
    t_object *expected = nullptr;
    ASSERT_EQ(dictionary_getdictionary(dictionary_elementdictionary(twin, boxes, 0), key, &expected), 0);
    EXPECT_EQ(json_of(first), json_of((t_dictionary *)expected));
    EXPECT_EQ(dictionary_elemententry(d, boxes, 0, key), first);   // made once
    EXPECT_NE(dictionary_elemententry(d, gensym("one"), 0, key), nullptr);
    struct Case {
        const char *list;
        long index;
    };
    // In order: an element without the key, one whose "box" is a number, an element that is itself
    // a number, an index past the end, a negative index and a key that is missing.
    const Case none[] = {{"boxes", 1}, {"boxes", 2}, {"boxes", 3}, {"boxes", 5}, {"boxes", -1}, {"missing", 0}};
    for (const Case &c : none)
        EXPECT_EQ(dictionary_elemententry(d, gensym(c.list), c.index, key), nullptr) << c.list << " " << c.index;
    ASSERT_NE(dictionary_elementdictionary(d, boxes, 4), nullptr);   // made a dictionary by a reader
    EXPECT_EQ(dictionary_elemententry(d, boxes, 4, key), nullptr);
    EXPECT_EQ(json_of(d), whole);

    dictionary_readonce(d);
    // The box belongs to its element, so letting the element go frees the box as well, and asking
    // for it again gives null.
    dictionary_elementdone(d, boxes, 0);
    EXPECT_FALSE(object_isalive((t_object *)first));
    EXPECT_EQ(dictionary_elemententry(d, boxes, 0, key), nullptr);
    object_free(d);
    object_free(twin);
    EXPECT_EQ(dictionary_instancecount(), before);
}

// Reading an entry into the caller's room gives the atoms a view of the
// entry gives, for every shape of value; a value longer than the room is
// read as before, and the documents stay the same.
TEST(DictionaryFromJson, ReadingIntoRoomGivesWhatTheEntryShows)
{
    const char *text = "{\"l\":5,\"f\":2.5,\"s\":\"word\",\"list\":[1,\"two\",3.5],\"plain\":[1,2],"
                       "\"d\":{\"x\":1},\"nested\":[1,[2,3]],\"empty\":[],\"long\":[1,2,3,4,5,6]}";
    const char *keys[] = {"l", "f", "s", "list", "plain", "d", "nested", "empty", "long", "str"};
    // The size tells the call how much of the room it may use. With 4, the six atoms of "long" do
    // not fit; with 1, only single values do; with 0, nothing fits.
    for (long size : {4L, 1L, 0L}) {
        SCOPED_TRACE(size);
        // Two copies of the text, so that one way of reading cannot change what the other finds.
        t_dictionary *viewed = read_json(text), *roomed = read_json(text);
        // A string appended by a call is added to the values that come from the parser, so both
        // origins are read.
        for (t_dictionary *d : {viewed, roomed})
            dictionary_appendstring(d, gensym("str"), "made");
        for (const char *key : keys) {
            SCOPED_TRACE(key);
            long vn = -1, rn = -1;
            t_atom *va = nullptr, *ra = nullptr, room[4];
            ASSERT_EQ(dictionary_getatoms(viewed, gensym(key), &vn, &va), 0);
            ASSERT_EQ(dictionary_getatoms_room(roomed, gensym(key), room, size, &rn, &ra), 0);
            ASSERT_EQ(rn, vn);
            for (long i = 0; i < vn; i++) {
                ASSERT_EQ(ra[i].a_type, va[i].a_type) << i;
                // Each document has its own objects, so only their classes can be compared. Other
                // values are compared as raw bytes, which works for symbols too, since equal names
                // share one pointer.
                if (va[i].a_type == ATOMTYPE_OBJECT)
                    EXPECT_EQ(object_classname(ra[i].a_w.w_obj), object_classname(va[i].a_w.w_obj));
                else
                    EXPECT_EQ(std::memcmp(&ra[i].a_w, &va[i].a_w, sizeof va[i].a_w), 0) << i;
            }
        }
        long n = 0;
        t_atom *av = nullptr, room[4];
        EXPECT_NE(dictionary_getatoms_room(roomed, gensym("missing"), room, 4, &n, &av), 0);
        EXPECT_EQ(json_of(roomed), json_of(viewed));
        object_free(viewed);
        object_free(roomed);
    }
}

// Reading a table of keys in one visit gives, for each key wanted, what
// reading it alone into room gives; a key the dictionary lacks, or one not
// wanted, is only reported there or not.
TEST(DictionaryFromJson, ReadingATableOfKeysGivesWhatEachReadAloneGives)
{
    const char *text = "{\"l\":5,\"f\":2.5,\"s\":\"word\",\"list\":[1,\"two\",3.5],\"plain\":[1,2],"
                       "\"d\":{\"x\":1},\"long\":[1,2,3,4,5,6],\"other\":1}";
    // The table is read from one dictionary and the single reads come from another, so neither
    // benefits from the other's work.
    t_dictionary *d = read_json(text), *alone = read_json(text);
    std::vector<t_symbol *> keys;
    for (const char *key : {"l", "f", "s", "list", "plain", "d", "long", "missing", "l"})
        keys.push_back(gensym(key));
    t_dictionary_keytable table;
    ASSERT_TRUE(dictionary_keytable_init(&table, keys.data(), (long)keys.size()));
    ASSERT_EQ(table.count, 8);   // the repeated key counts once
    const long n = table.count;
    // Bit i stands for table.keys[i]. All keys but "f" are wanted: with eight keys and "f" at
    // index 1 the mask would be 0xFD. The 1 is widened to 64 bits before the shift, because a
    // table can have up to 64 keys.
    uint64_t wanted = 0;
    for (long i = 0; i < n; i++)
        if (table.keys[i] != gensym("f"))
            wanted |= uint64_t(1) << i;
    std::vector<t_dictionary_read> out((size_t)n);
    // The result has a bit for each key that is present, wanted or not, so the bit for "f" is set
    // although its atoms are not asked for.
    const uint64_t has = dictionary_getatoms_table(d, &table, wanted, out.data());
    for (long i = 0; i < n; i++) {
        t_symbol *key = table.keys[i];
        SCOPED_TRACE(key->s_name);
        EXPECT_EQ(table.find(key), i);
        long an = -1;
        t_atom *av = nullptr, room[4];
        const bool there = dictionary_getatoms_room(alone, key, room, 4, &an, &av) == ERR_NONE;
        EXPECT_EQ((has >> i & 1) != 0, key != gensym("missing"));
        // A key that is missing or not wanted has no atoms to compare, so just its presence bit
        // has been checked.
        if (!there || !(wanted >> i & 1))
            continue;
        ASSERT_EQ(out[(size_t)i].err, ERR_NONE);
        ASSERT_EQ(out[(size_t)i].argc, an);
        for (long j = 0; j < an; j++) {
            const t_atom &got = out[(size_t)i].argv[j];
            ASSERT_EQ(got.a_type, av[j].a_type) << j;
            if (got.a_type == ATOMTYPE_OBJECT)
                EXPECT_EQ(object_classname(got.a_w.w_obj), object_classname(av[j].a_w.w_obj));
            else
                EXPECT_EQ(std::memcmp(&got.a_w, &av[j].a_w, sizeof got.a_w), 0) << j;
        }
    }
    // The dictionary has this key but the table does not, and find looks in the table only.
    EXPECT_EQ(table.find(gensym("other")), -1);
    EXPECT_EQ(json_of(d), json_of(alone));
    // No dictionary has none of the keys; a table takes at most 64 keys.
    EXPECT_EQ(dictionary_getatoms_table(nullptr, &table, wanted, out.data()), 0u);
    // One name more than a table takes, so the first init fails and the second, with 64, succeeds
    // on the same table. Each key must then be found at the index it was given.
    std::vector<t_symbol *> many;
    for (int i = 0; i < 65; i++)
        many.push_back(gensym(("zunkey" + std::to_string(i)).c_str()));
    EXPECT_FALSE(dictionary_keytable_init(&table, many.data(), 65));
    EXPECT_TRUE(dictionary_keytable_init(&table, many.data(), 64));
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(table.find(many[(size_t)i]), i);
    object_free(d);
    object_free(alone);
}

// A nested dictionary taken out of a read document outlives the document.
TEST(DictionaryFromJson, NestedDictionaryTakenOutOutlivesItsDocument)
{
    long before = dictionary_instancecount();
    t_dictionary *d = read_json("{\"a\":{\"b\":[1,\"x\",{\"c\":\"y\"}]},\"t\":\"z\"}");
    // Three dictionaries: the document, the one under "a" and the one inside the list.
    EXPECT_EQ(dictionary_instancecount(), before + 3);
    t_object *a = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("a"), &a), 0);
    // Removes the entry without freeing its value, so that a belongs to the test and is freed by
    // it further down.
    ASSERT_EQ(dictionary_chuckentry(d, gensym("a")), 0);
    object_free(d);
    EXPECT_EQ(json_of((t_dictionary *)a), "{\n\t\"b\" : [ 1, \"x\", \t\t{\n\t\t\t\"c\" : \"y\"\n\t\t}\n ]\n}\n");
    // The dictionary can still be changed after its document has gone, so it must not depend on
    // the document's storage.
    dictionary_appendstring((t_dictionary *)a, gensym("more"), "added");
    object_free(a);
    EXPECT_EQ(dictionary_instancecount(), before);
}

// A value someone else still holds a reference to outlives the table that
// held it, whole: it is read, changed and freed by its last holder.
TEST(DictionaryFromJson, RetainedValuesOutliveTheTableThatHeldThem)
{
    long before = dictionary_instancecount();
    t_dictionary *d = read_json("{\"a\":{\"b\":[1,2]},\"l\":[3,{\"c\":4}]}");
    t_object *a = nullptr;
    t_object *l = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("a"), &a), 0);
    ASSERT_EQ(dictionary_getatomarray(d, gensym("l"), &l), 0);
    // The extra references must be taken before d is freed: they keep both values alive when the
    // table lets go of its own.
    object_retain(a);
    object_retain(l);
    object_free(d);
    ASSERT_TRUE(object_isalive(a));
    ASSERT_TRUE(object_isalive(l));
    EXPECT_EQ(json_of((t_dictionary *)a), "{\n\t\"b\" : [ 1, 2 ]\n}\n");
    EXPECT_EQ(dictionary_appendlong((t_dictionary *)a, gensym("more"), 5), 0);
    EXPECT_EQ(dictionary_getentrycount((t_dictionary *)a), 2);
    long argc = 0;
    t_atom *argv = nullptr;
    atomarray_getatoms((t_atomarray *)l, &argc, &argv);
    ASSERT_EQ(argc, 2);
    EXPECT_EQ(atom_getlong(&argv[0]), 3);
    // A retained list keeps its elements alive too, here the dictionary that it holds.
    EXPECT_TRUE(object_isalive(atom_getobj(&argv[1])));
    // Drops the last references. The count returning to its start shows that nested values went
    // with their holders.
    object_release(a);
    object_release(l);
    EXPECT_EQ(dictionary_instancecount(), before);
}

// However its keys came in (read with few or many entries, appended,
// copied with a clone, refilled after a clear, removed, read into a
// dictionary that had others), a table finds every key it holds and no other.
TEST(DictionaryKeys, EveryKeyATableHoldsIsFoundAndNoOther)
{
    // Alternates lists and strings: for n = 2 the text is {"k0":[1,2],"k1":"t"}. The helper names
    // gives the matching keys.
    auto object_text = [](int n) {
        std::string text = "{";
        for (int i = 0; i < n; i++)
            text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + (i % 2 ? "\"t\"" : "[1,2]");
        return text + "}";
    };
    auto names = [](int n) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; i++)
            keys.push_back("k" + std::to_string(i));
        return keys;
    };
    // Each case makes a table in another way. The list "present" has to be complete, since its
    // length is compared with the entry count, while "gone" names keys that must not be found.
    struct Case {
        const char *name;
        std::function<t_dictionary *(std::vector<t_dictionary *> &)> make;   // may keep others to free
        std::vector<std::string> present;
        std::vector<std::string> gone;
    } cases[] = {
        {"read, few", [&](auto &) { return read_json(object_text(6).c_str()); }, names(6), {}},
        {"read, indexed", [&](auto &) { return read_json(object_text(40).c_str()); }, names(40), {}},
        {"read, slots of the reader's own", [&](auto &) { return read_json(object_text(5000).c_str()); }, names(5000), {}},
        {"appended",
         [](auto &) {
             t_dictionary *d = dictionary_new();
             for (const char *k : {"a", "b", "c"})
                 dictionary_appendlong(d, gensym(k), 1);
             return d;
         },
         {"a", "b", "c"}, {}},
        {"nested table of a clone",
         [](auto &keep) {
             t_dictionary *read = read_json("{\"in\":{\"a\":1,\"b\":\"x\"}}");
             t_dictionary *copy = dictionary_clone(read);
             object_free(read);
             // The dictionary returned belongs to the copy, so the copy goes into keep: the loop
             // then frees the owner and not the inner dictionary.
             keep.push_back(copy);
             t_object *in = nullptr;
             EXPECT_EQ(dictionary_getdictionary(copy, gensym("in"), &in), 0);
             return (t_dictionary *)in;
         },
         {"a", "b"}, {"in"}},
        {"cleared and refilled",
         [](auto &) {
             t_dictionary *d = read_json("{\"a\":1,\"b\":2}");
             dictionary_clear(d);
             dictionary_appendsym(d, gensym("c"), gensym("x"));
             return d;
         },
         {"c"}, {"a", "b"}},
        {"removed",
         [](auto &) {
             t_dictionary *d = read_json("{\"a\":1,\"b\":2,\"c\":3}");
             dictionary_deleteentry(d, gensym("b"));
             return d;
         },
         {"a", "c"}, {"b"}},
        {"read into a dictionary",
         [](auto &) {
             t_dictionary *d = dictionary_new();
             dictionary_appendlong(d, gensym("old"), 1);
             const char *text = "{\"new\":[1],\"other\":2}";
             EXPECT_EQ(dictionary_deserializeblob(d, (long)strlen(text), text), 0);
             return d;
         },
         {"new", "other"}, {"old"}},
    };
    for (Case &c : cases) {
        std::vector<t_dictionary *> keep;
        t_dictionary *d = c.make(keep);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(dictionary_getentrycount(d), (t_atom_long)c.present.size()) << c.name;
        for (const std::string &k : c.present)
            EXPECT_EQ(dictionary_hasentry(d, gensym(k.c_str())), 1) << c.name << ": " << k;
        std::vector<std::string> absent = c.gone;
        // Adds 300 names that no case uses, so that many look-ups have to end without a match.
        for (int i = 0; i < 300; i++)
            absent.push_back("absent" + std::to_string(i));
        for (const std::string &k : absent)
            EXPECT_EQ(dictionary_hasentry(d, gensym(k.c_str())), 0) << c.name << ": " << k;
        // An empty keep means that the test owns d itself. Otherwise d goes together with the
        // owner in keep, and freeing it here too would free it twice.
        if (keep.empty())
            object_free(d);
        for (t_dictionary *k : keep)
            object_free(k);
    }
}

// ---- hostile inputs ----

// Reading a string value, however long, never changes what the dictionary
// holds: later reads and saves see the whole text.
TEST(HostileInputs, ReadingALongStringLeavesItWhole)
{
    std::string big(100000, 'x');
    // Marks the last character, so a text that was cut short cannot compare equal.
    big[99999] = 'y';
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("s"), big.c_str());
    t_atom a;
    struct Read {
        const char *name;
        void (*read)(t_dictionary *, t_atom *);
    };
    // Each row reads the same entry through a different call, and the results are ignored: what
    // counts is the stored text, checked after each one.
    const Read reads[] = {
        {"getatom", [](t_dictionary *x, t_atom *out) { dictionary_getatom(x, gensym("s"), out); }},
        {"getsym", [](t_dictionary *x, t_atom *) { t_symbol *s; dictionary_getsym(x, gensym("s"), &s); }},
        {"getatoms", [](t_dictionary *x, t_atom *) {
             long n;
             t_atom *av;
             dictionary_getatoms(x, gensym("s"), &n, &av);
         }},
        {"hasentry", [](t_dictionary *x, t_atom *) { dictionary_hasentry(x, gensym("s")); }},
    };
    for (const Read &r : reads) {
        r.read(d, &a);
        const char *text = nullptr;
        ASSERT_EQ(dictionary_getstring(d, gensym("s"), &text), 0);
        EXPECT_EQ(std::string(text), big) << r.name;
        EXPECT_TRUE(dictionary_entryisstring(d, gensym("s"))) << r.name;
    }
    t_handle h = nullptr;
    ASSERT_EQ(dictionary_serializeblob(d, &h), 0);
    EXPECT_NE(std::string(*h).find(big), std::string::npos);
    sysmem_freehandle(h);
    object_free(d);
}

// Eight threads share two dictionaries: they read, add, replace (also with
// nested dictionaries and lists), delete, copy and write them at once. Each
// call is atomic and hands back nothing another thread can free meanwhile.
TEST(HostileInputs, DictionariesSharedByEightThreads)
{
    t_dictionary *shared[2] = {dictionary_new(), dictionary_new()};
    t_symbol *keys[6];
    for (int i = 0; i < 6; i++)
        keys[i] = gensym(("shared_" + std::to_string(i)).c_str());
    // Captures the dictionaries and keys by reference, which holds because the threads are joined
    // before these go out of scope. It has no expectations of its own.
    auto work = [&](int t) {
        for (int i = 0; i < 1500; i++) {
            t_dictionary *d = shared[(i + t) % 2];
            t_symbol *k = keys[(i * 7 + t) % 6];
            // The dictionary, key and action follow from i and t alone, so each thread makes the
            // same calls in each run; only their interleaving differs. In 1500 rounds a thread
            // performs each of the ten actions 150 times.
            switch ((i + t * 3) % 10) {
            case 0: dictionary_appendlong(d, k, i); break;
            case 1: dictionary_appendstring(d, k, "some text"); break;
            case 2: {
                t_dictionary *inner = dictionary_new();
                dictionary_appendlong(inner, gensym("n"), i);
                dictionary_appenddictionary(d, k, (t_object *)inner);
                break;
            }
            case 3: {
                t_atom av[2];
                atom_setlong(av, i);
                atom_setobj(av + 1, string_new("in a list"));
                dictionary_appendatoms(d, k, 2, av);
                break;
            }
            case 4: dictionary_deleteentry(d, k); break;
            case 5: {
                long n = 0;
                t_atom *av = nullptr;
                // Another thread may have deleted the key, so a failure is normal here and leaves
                // nothing to free. The atoms are a copy, which a replacement elsewhere cannot take
                // away.
                if (dictionary_copyatoms(d, k, &n, &av) == 0)
                    sysmem_freeptr(av);
                break;
            }
            case 6: {
                // The outputs are not read, since a missing key may leave them unset. The getters
                // used here hand out a number and a symbol, not a pointer into the dictionary.
                t_atom_long v;
                t_symbol *s;
                dictionary_getlong(d, k, &v);
                dictionary_getsym(d, k, &s);
                dictionary_entryisdictionary(d, k);
                break;
            }
            // The clone belongs to this thread alone, so it can be freed without regard to the
            // others.
            case 7: object_free(dictionary_clone(d)); break;
            case 8: {
                t_handle h = nullptr;
                if (dictionary_serializeblob(d, &h) == 0)
                    sysmem_freehandle(h);
                break;
            }
            default: {
                long n = 0;
                t_symbol **kv = nullptr;
                if (dictionary_getkeys_ordered(d, &n, &kv) == 0)
                    dictionary_freekeys(d, n, kv);
                dictionary_funall(d, [](t_dictionary_entry *e, void *) { dictionary_entry_getkey(e); }, nullptr);
                break;
            }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back(work, t);
    // Every thread must have finished before the dictionaries are counted and freed below.
    for (std::thread &th : threads)
        th.join();
    for (t_dictionary *d : shared) {
        // Six keys are shared, and an append under a held key replaces its value, so more than six
        // entries would mean that a key stands twice.
        EXPECT_LE(dictionary_getentrycount(d), 6);
        object_free(d);
    }
}

} // namespace
