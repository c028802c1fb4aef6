// Atoms: setters and getters, conversions, comparison and clamping, the
// hand-back convention, the text renderers and placeholder substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The level under which the capture files warnings.
constexpr long k_warning = 2;

// ---- Setters and getters

TEST(Atom, SettersStoreTypeAndValueAndRefuseNull)
{
    // Code that sizes arrays of atoms by hand depends on these 16 bytes.
    EXPECT_EQ(sizeof(t_atom), 16u);
    t_atom a = L(-7);
    EXPECT_EQ(a.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(a.a_w.w_long, -7);
    EXPECT_EQ(atom_setfloat(&a, 1.0 / 3.0), 0);
    EXPECT_EQ(a.a_type, ATOMTYPE_FLOAT);
    EXPECT_EQ(a.a_w.w_float, (float)(1.0 / 3.0));
    // Any address will do here, since the setter stores the pointer and the test does not look
    // inside it.
    t_object *o = (t_object *)&a;
    EXPECT_EQ(atom_setobj(&a, o), 0);
    EXPECT_EQ(a.a_type, ATOMTYPE_OBJECT);
    EXPECT_EQ(a.a_w.w_obj, o);

    // A null atom is reported through the return code instead of being written to.
    EXPECT_EQ(atom_setlong(nullptr, 1), ERR_INVALID_PTR);
    EXPECT_EQ(atom_setfloat(nullptr, 1), ERR_INVALID_PTR);
    EXPECT_EQ(atom_setsym(nullptr, gensym("x")), ERR_INVALID_PTR);
    EXPECT_EQ(atom_setobj(nullptr, o), ERR_INVALID_PTR);
}

TEST(Atom, NumericGettersConvertEachType)
{
    struct Case {
        t_atom atom;
        // The first pair of results is from atom_getlong and atom_getfloat, which read a number
        // from the start of a symbol's text: "12abc" gives 12.
        t_atom_long as_long;
        double as_float;
        // The second pair is from atom_toint and atom_tofloat, which give 0 for any symbol, even
        // "12abc". Fractions are cut toward zero in both pairs, so -2.7 becomes -2, and 1e20 is
        // held at INT32_MAX.
        t_atom_long to_int;
        double to_float;
    };
    const Case cases[] = {
        {L(7), 7, 7.0, 7, 7.0},
        {L(16777217), 16777217, 16777216.0, 16777217, 16777217.0},   // via a 32-bit float
        {F(-2.7), -2, (float)-2.7, -2, (float)-2.7},
        {F(2.7), 2, (float)2.7, 2, (float)2.7},
        {F(1e20), INT32_MAX, (float)1e20, INT32_MAX, (float)1e20},
        {S("12abc"), 12, 12.0, 0, 0},
        {S("  -4"), -4, -4.0, 0, 0},
        {S("2.5x"), 2, 2.5, 0, 0},
        {S("99999999999"), INT32_MAX, (float)99999999999.0, 0, 0},
        {T(ATOMTYPE_NONE), 0, 0, 0, 0},
        {T(ATOMTYPE_SEMI), 0, 0, 0, 0},
        {T(ATOMTYPE_DOLLAR, 3), 0, 0, 0, 0},
    };
    ConsoleCapture cap;
    for (const Case &c : cases) {
        SCOPED_TRACE(atom_string(&c.atom));
        EXPECT_EQ(atom_getlong(&c.atom), c.as_long);
        EXPECT_EQ(atom_getfloat(&c.atom), c.as_float);
        EXPECT_EQ(atom_toint(&c.atom), c.to_int);
        EXPECT_EQ(atom_tofloat(&c.atom), c.to_float);
    }
    // Trailing letters after a number are accepted in silence; the next test shows that a symbol
    // with no number at all does warn.
    EXPECT_EQ(cap.count(), 0u);
}

TEST(Atom, SymbolThatIsNoNumberWarnsAndGivesZero)
{
    ConsoleCapture cap;
    t_atom a = S("abc");
    EXPECT_EQ(atom_getlong(&a), 0);
    EXPECT_EQ(atom_getfloat(&a), 0.0);
    // Each of the two getters warns for itself.
    EXPECT_EQ(cap.count(k_warning), 2u);
    EXPECT_TRUE(cap.contains(k_warning, "abc: bad number"));
}

TEST(Atom, SymbolAndObjectGetters)
{
    t_symbol *empty = gensym("");
    t_atom sym = S("foo"), num = L(1), obj{};
    // The stored address belongs to another atom, not to a live object, and atom_getobj still
    // returns it unchanged. Code that needs a real object has to check for itself.
    atom_setobj(&obj, &num);
    EXPECT_EQ(atom_getsym(&sym), gensym("foo"));
    // A wrong type gives the empty symbol rather than null, so the name can be read without a
    // test. The object getter gives null instead.
    EXPECT_EQ(atom_getsym(&num), empty);
    EXPECT_EQ(atom_getsym(nullptr), empty);
    EXPECT_EQ(atom_getobj(&obj), (void *)&num);
    EXPECT_EQ(atom_getobj(&sym), nullptr);
    EXPECT_EQ(atom_getobj(nullptr), nullptr);
    EXPECT_EQ(atom_gettype(&obj), ATOMTYPE_OBJECT);
    EXPECT_EQ(atom_gettype(nullptr), 0);
}

// Floats are scaled by 255, cut and clamped: 0.5 gives 127.5 and so 127, and 2.0 gives 255. Longs
// are clamped without scaling, so 128 stays 128. NaN and symbols give 0.
TEST(Atom, CharfixScalesAndClamps)
{
    struct Case {
        t_atom atom;
        long want;
    };
    const Case cases[] = {
        {F(0.5), 127}, {F(1.0), 255}, {F(2.0), 255}, {F(-0.1), 0}, {F(NAN), 0},
        {L(-3), 0},    {L(300), 255}, {L(128), 128}, {S("9"), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(atom_getcharfix(&c.atom), c.want) << atom_string(&c.atom);
    EXPECT_EQ(atom_getcharfix(nullptr), 0);
}

TEST(Atom, ArgumentGettersWriteOnlyForAnExistingAtom)
{
    t_atom av[3] = {L(4), F(0.1), S("x")};
    // The variables start with marks, so a write by a refused call would show.
    t_atom_long l = -1;
    float f = -1;
    double d = -1;
    t_symbol *s = nullptr;

    struct Bad {
        long idx, ac;
        const t_atom *atoms;
    };
    // The rows are an index equal to the count, an empty list, a null list and a negative index.
    const Bad bad[] = {{3, 3, av}, {0, 0, av}, {0, 3, nullptr}, {-1, 3, av}};
    for (const Bad &b : bad) {
        EXPECT_EQ(atom_arg_getlong(&l, b.idx, b.ac, b.atoms), -1);
        EXPECT_EQ(atom_arg_getfloat(&f, b.idx, b.ac, b.atoms), -1);
        EXPECT_EQ(atom_arg_getdouble(&d, b.idx, b.ac, b.atoms), -1);
        EXPECT_EQ(atom_arg_getsym(&s, b.idx, b.ac, b.atoms), -1);
    }
    EXPECT_EQ(atom_arg_getlong(nullptr, 0, 3, av), -1);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(f, -1);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(s, nullptr);

    // The atom at index 1 is the float 0.1, cut to 0 as a long. The result 0 means that the atom
    // exists, not that it had the type asked for.
    EXPECT_EQ(atom_arg_getlong(&l, 1, 3, av), 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(atom_arg_getfloat(&f, 1, 3, av), 0);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(atom_arg_getdouble(&d, 1, 3, av), 0);
    EXPECT_EQ(d, (double)0.1f);   // the 32-bit value, not 0.1
    // A long asked for as a symbol still succeeds and stores the empty symbol.
    EXPECT_EQ(atom_arg_getsym(&s, 0, 3, av), 0);
    EXPECT_EQ(s, gensym(""));
    EXPECT_EQ(atom_arg_getsym(&s, 2, 3, av), 0);
    EXPECT_EQ(s, gensym("x"));
}

// A plain object of a class with the given name.
t_object *object_of_class(const char *name)
{
    // The class is not registered under its name; the instance is made straight from the class
    // pointer.
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return c ? (t_object *)object_alloc(c) : nullptr;
}

// The objects are bare t_objects whose classes merely carry the right names. Passing these tests
// therefore says nothing about an object's layout, and a cast to the real type would be wrong
// here.
TEST(Atom, ObjectKindsAreKnownByClassName)
{
    t_object *str = object_of_class("string");
    t_object *arr = object_of_class("atomarray");
    t_object *dict = object_of_class("dictionary");
    ASSERT_TRUE(str && arr && dict);
    t_atom a_str{}, a_arr{}, a_dict{}, a_null{};
    atom_setobj(&a_str, str);
    atom_setobj(&a_arr, arr);
    atom_setobj(&a_dict, dict);
    atom_setobj(&a_null, nullptr);
    t_atom sym = S("string");

    EXPECT_EQ(atomisstring(&a_str), 1);
    EXPECT_EQ(atomisstring(&a_arr), 0);
    EXPECT_EQ(atomisatomarray(&a_arr), 1);
    EXPECT_EQ(atomisdictionary(&a_dict), 1);
    EXPECT_EQ(atomisdictionary(&a_str), 0);
    // A null object, and a symbol that happens to spell "string", belong to none of the kinds.
    for (const t_atom *a : {&a_null, &sym}) {
        EXPECT_EQ(atomisstring(a), 0);
        EXPECT_EQ(atomisatomarray(a), 0);
        EXPECT_EQ(atomisdictionary(a), 0);
    }
    EXPECT_EQ(atomisstring(nullptr), 0);

    EXPECT_EQ(atom_getobjclass(&a_arr, gensym("atomarray")), arr);
    EXPECT_EQ(atom_getobjclass(&a_arr, gensym("string")), nullptr);
    t_atom av[2] = {sym, a_dict};
    t_object *out = nullptr;
    // The first call meets a symbol and the second an index past the end; both leave out as it
    // was.
    EXPECT_EQ(atom_arg_getobjclass(&out, 0, 2, av, gensym("dictionary")), -1);
    EXPECT_EQ(atom_arg_getobjclass(&out, 2, 2, av, gensym("dictionary")), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(atom_arg_getobjclass(&out, 1, 2, av, gensym("dictionary")), 0);
    EXPECT_EQ(out, dict);

    object_free(str);   // a freed object is no longer taken for a string
    // The atom still holds the old address, so the check has to find out that the object is gone
    // before it looks at the class.
    EXPECT_EQ(atomisstring(&a_str), 0);
    EXPECT_EQ(atom_getobjclass(&a_str, gensym("string")), nullptr);
    object_free(arr);
    object_free(dict);
}

// Serves just as an address to look up; the test does not call it.
void *method_foo(t_object *x)
{
    return x;
}

TEST(Atom, GetmethodGivesNullForAMissingMethod)
{
    t_class *c = class_new("atom_test_getmethod", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    class_addmethod(c, (method)(void (*)(void))method_foo, "foo", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    t_object *x = (t_object *)object_alloc(c);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(my_object_getmethod(x, gensym("foo")), (method)(void (*)(void))method_foo);
    // my_object_getmethod gives null for a missing name, while object_getmethod gives something
    // that is not null. A test for null after the latter would not detect a missing method.
    EXPECT_EQ(my_object_getmethod(x, gensym("atom_test_nothing")), nullptr);
    EXPECT_NE(object_getmethod(x, gensym("atom_test_nothing")), nullptr);   // the lookup's stand-in
    object_free(x);
}

// ---- Comparison and clamping

TEST(Atom, Equality)
{
    struct Case {
        t_atom a, b;
        long want;
    };
    // Numbers of different types compare by value, so 3 equals 3.0, but a symbol "3" does not
    // equal the number 3. Symbols are equal when they have the same name. Separators and
    // placeholders are not equal even to an identical atom, and NaN is not equal to itself.
    const Case cases[] = {
        {L(3), F(3.0), 1},          {F(3.0), L(3), 1},      {L(0), F(0.1), 0},
        {S("a"), S("a"), 1},        {S("a"), S("b"), 0},    {S("3"), L(3), 0},
        {L(16777217), F(16777216.0), 1},   // the long is taken as a 32-bit float
        {F(NAN), F(NAN), 0},        {L(5), L(5), 1},        {T(ATOMTYPE_SEMI), T(ATOMTYPE_SEMI), 0},
        {T(ATOMTYPE_DOLLAR, 1), T(ATOMTYPE_DOLLAR, 1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(atom_equal(&c.a, &c.b), c.want) << atom_string(&c.a) << " vs " << atom_string(&c.b);
}

TEST(Atom, ConstrainTestsTheMinimumFirst)
{
    // The 100 would pull 500 down if it were used as a maximum, so the result below shows that the
    // type switches the bound off.
    t_atom none = T(ATOMTYPE_NONE, 100);
    t_atom lo = L(10), hi = L(5), lo2 = L(0), hi2 = L(20);
    EXPECT_EQ(aconstrain(7, &lo, &hi), 10);   // both crossed: the minimum wins
    EXPECT_EQ(aconstrain(25, &lo2, &hi2), 20);
    EXPECT_EQ(aconstrain(-5, &lo2, &hi2), 0);
    EXPECT_EQ(aconstrain(15, &lo2, &hi2), 15);
    EXPECT_EQ(aconstrain(500, &none, &none), 500);   // ATOMTYPE_NONE bounds are off

    t_atom flo = F(0.5), fhi = F(1.5);
    EXPECT_EQ(fconstrain(0.25, &flo, &fhi), 0.5);
    EXPECT_EQ(fconstrain(2.0, &flo, &fhi), 1.5);
    // A bound of type none is off for floats too, so each side can be left open by itself.
    EXPECT_EQ(fconstrain(1.0, &flo, &none), 1.0);
    // The value word is read as the value's type whatever the bound's type.
    t_atom sym_as_float = T(ATOMTYPE_SYMBOL);
    // The atom keeps its symbol type but carries the float 2.0, which raises 1.0 to 2.0. A bound
    // must therefore hold the kind of value the function reads.
    sym_as_float.a_w.w_float = 2.0f;
    EXPECT_EQ(fconstrain(1.0, &sym_as_float, &none), 2.0);
}

// ---- Handing atoms to a caller

TEST(Atom, AllocUsesCallerStorageOrAllocates)
{
    t_atom mine[2];
    long ac = 2;
    t_atom *av = mine;
    // The 9 is neither of the two answers, so the test sees that the flag was really written. A
    // flag of 1 tells the caller to free the block.
    char alloc = 9;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(alloc, 0);
    EXPECT_EQ(ac, 2);   // not examined further
    EXPECT_EQ(av, mine);

    ac = 0;
    av = nullptr;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(alloc, 1);
    // The new block is announced as one atom.
    EXPECT_EQ(ac, 1);
    ASSERT_NE(av, nullptr);
    EXPECT_GE(sysmem_ptrsize(av), (long)sizeof(t_atom));
    sysmem_freeptr(av);

    ac = 3;   // a count without storage still asks for a new block
    av = nullptr;
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);
}

TEST(Atom, AllocArrayChecksCallerRoom)
{
    t_atom mine[3];
    long ac = 3;
    t_atom *av = mine;
    char alloc = 9;
    // Three atoms of room cannot hold four, so the call fails and leaves the count alone. It does
    // not fall back to allocating.
    EXPECT_EQ(atom_alloc_array(4, &ac, &av, &alloc), -1);
    EXPECT_EQ(alloc, 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(atom_alloc_array(2, &ac, &av, &alloc), 0);
    // On success the count becomes the number asked for, 2, and no longer the room of 3.
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, mine);

    // A count of 0 means no storage even though av still points to the array, so a new block
    // replaces the pointer.
    ac = 0;
    av = mine;
    EXPECT_EQ(atom_alloc_array(50, &ac, &av, &alloc), 0);
    EXPECT_EQ(alloc, 1);
    EXPECT_EQ(ac, 50);
    ASSERT_NE(av, mine);
    EXPECT_GE(sysmem_ptrsize(av), 50 * (long)sizeof(t_atom));
    // Writes to all 50 atoms, which makes a block that is too short visible to a memory checker.
    for (int i = 0; i < 50; i++)
        atom_setlong(av + i, i);
    sysmem_freeptr(av);

    ac = 0;
    av = nullptr;
    // A negative count ends as an out-of-memory error with the count still 0.
    EXPECT_EQ(atom_alloc_array(-1, &ac, &av, &alloc), ERR_OUT_OF_MEM);
    EXPECT_EQ(ac, 0);
}

TEST(Atom, CopyatomsFillsCallerStorageOrAllocates)
{
    t_atom src[5] = {L(1), L(2), L(3), L(4), L(5)};
    t_atom mine[3];
    long ac = 3;
    t_atom *av = mine;
    // Three of five atoms fit. The result is 0 all the same, so a caller learns of the cut by
    // comparing counts.
    EXPECT_EQ(copyatoms(5, src, &ac, &av), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(mine[2].a_w.w_long, 3);

    ac = 0;
    av = nullptr;
    EXPECT_EQ(copyatoms(5, src, &ac, &av), 0);
    ASSERT_EQ(ac, 5);
    EXPECT_EQ(av[4].a_w.w_long, 5);
    sysmem_freeptr(av);

    // Both the count and the array address are required, because the result is handed back through
    // them.
    EXPECT_EQ(copyatoms(5, src, nullptr, &av), -1);
    EXPECT_EQ(copyatoms(5, src, &ac, nullptr), -1);
    ac = 0;
    av = nullptr;
    // Copying zero atoms without storage is a failure, unlike atom_setparse, which returns 0 for
    // empty text.
    EXPECT_EQ(copyatoms(0, src, &ac, &av), -1);   // nothing to allocate
    EXPECT_EQ(ac, 0);
}

TEST(Atom, DynamicArrayOnlyWhenTheStackArrayIsTooSmall)
{
    t_atom stack[4] = {};
    // A need equal to the size of the stack array still fits; the fifth atom is the first to call
    // for a block.
    EXPECT_EQ(atom_dynamic_start(stack, 4, 4), stack);
    EXPECT_EQ(atom_dynamic_start(stack, 4, 0), stack);
    t_atom *big = atom_dynamic_start(stack, 4, 5);
    ASSERT_NE(big, stack);
    ASSERT_NE(big, nullptr);
    atom_setlong(big + 4, 1);
    atom_dynamic_end(stack, big);     // freed (ASan would report a leak otherwise)
    atom_dynamic_end(stack, stack);   // the stack array is left alone
    // A null second argument is accepted, so the end call may follow a start call that gave
    // nothing.
    atom_dynamic_end(stack, nullptr);
}

TEST(Atom, CopyAllowsOverlap)
{
    t_atom av[4] = {L(1), L(2), L(3), L(4)};
    // Count, source, destination: 1 2 3 4 becomes 1 1 2 3. A forward loop would spread the first
    // atom and give 1 1 1 1.
    atom_copy(3, av, av + 1);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_w.w_long, 1);
    EXPECT_EQ(av[3].a_w.w_long, 3);
    atom_copy(0, av + 3, av);
    atom_copy(-2, av + 3, av);
    EXPECT_EQ(av[0].a_w.w_long, 1);
}

// ---- Text out

TEST(Atom, PrintWritesNumbersAndSymbols)
{
    struct Case {
        t_atom atom;
        // "untouched" stands for a type the function does not write at all. atomintprint skips
        // symbols, though atomprint writes them, so a caller must fill the buffer beforehand.
        const char *print, *intprint;
    };
    const Case cases[] = {
        {T(ATOMTYPE_NONE), "None", "None"},
        {L(-12), "-12", "-12"},
        {F(2.75), "2.750000", "2"},
        {F(-2.75), "-2.750000", "-2"},
        {S("foo"), "foo", "untouched"},
        {T(ATOMTYPE_SEMI), "untouched", "untouched"},
    };
    for (const Case &c : cases) {
        char buf[64] = "untouched";
        atomprint(&c.atom, buf);
        EXPECT_STREQ(buf, c.print);
        // The buffer is filled again so that text from atomprint cannot pass for a result of
        // atomintprint.
        strcpy(buf, "untouched");
        atomintprint(&c.atom, buf);
        EXPECT_STREQ(buf, c.intprint);
    }
}

TEST(Atom, AppendatomPiecesAndAtomsTotext)
{
    struct Case {
        t_atom atom;
        const char *piece;
    };
    const Case cases[] = {
        {L(5), "5 "},
        {F(0.5), "0.500000 "},
        {S("foo"), "foo "},
        {T(ATOMTYPE_DOLLAR, 2), "$2 "},
        {DS("1-x"), "$1-x"},   // no trailing blank
        {T(ATOMTYPE_SEMI), ""},
        {T(ATOMTYPE_COMMA), ""},
    };
    for (const Case &c : cases) {
        // The "a" in front shows that the piece is added behind existing text, so the buffer must
        // hold a terminated string before the call.
        char text[64] = "a";
        appendatom(&c.atom, text);
        EXPECT_EQ(std::string(text), std::string("a") + c.piece);
    }
    t_atom obj{};
    atom_setobj(&obj, nullptr);
    char text[64] = "";
    appendatom(&obj, text);
    EXPECT_STREQ(text, "NULL ");

    t_atom av[] = {L(1), F(2.5), S("foo"), T(ATOMTYPE_SEMI), S("bar")};
    // Unlike appendatom, atoms_totext starts over and the old text is gone. The blank after the
    // last atom is removed, and the semicolon adds nothing between foo and bar.
    char out[128] = "old text";
    atoms_totext(out, 5, av);
    EXPECT_STREQ(out, "1 2.500000 foo bar");
    atoms_totext(out, 0, av);
    EXPECT_STREQ(out, "");
    // A dollar symbol adds no blank of its own. With one in last place there is no blank to
    // remove, and the 2 must not be cut off in its stead.
    t_atom ds[] = {L(1), DS("2")};
    atoms_totext(out, 2, ds);
    EXPECT_STREQ(out, "1 $2");
}

TEST(Atom, SingleValueTexts)
{
    struct Case {
        t_atom atom;
        // The two differ for floats: attostr gives "?" and atom_string two decimals. 1.005 comes
        // out as "1.00" because the nearest 32-bit float lies just below it.
        const char *attostr, *atom_string;
    };
    const Case cases[] = {
        {T(ATOMTYPE_NONE), "(end)", "(end)"},
        {L(-3), "-3", "-3"},
        {F(1.005), "?", "1.00"},
        {F(2.5), "?", "2.50"},
        {S("foo"), "foo", "foo"},
        {T(ATOMTYPE_SEMI), ";", ";"},
        {T(ATOMTYPE_COMMA), ",", ","},
        {T(ATOMTYPE_DOLLAR, 4), "$4", "$4"},
        {DS("1-x"), "$1-x", "$1-x"},
        {T(ATOMTYPE_GIMME), "?", "?"},
    };
    for (const Case &c : cases) {
        // attostr takes the type and the value word separately, so it can be used without a whole
        // atom.
        EXPECT_STREQ(attostr(c.atom.a_type, &c.atom.a_w), c.attostr);
        EXPECT_STREQ(atom_string(&c.atom), c.atom_string);
    }
    t_atom obj{};
    atom_setobj(&obj, nullptr);
    EXPECT_STREQ(atom_string(&obj), "NULL");
    t_atom l = L(9);
    EXPECT_STREQ(attostr(0x100 | ATOMTYPE_LONG, &l.a_w), "9");   // only the low 8 bits name the type
}

TEST(Atom, TextToAtomsLexesEveryAtom)
{
    t_atom av[8];
    // The count is a short here. The call is not told how much room av has, so the array must be
    // large enough for the text; this one gives 6 atoms for 8 places.
    short ac = 99;
    text_toatoms("1 2.5 foo; $1 \"a b\"", &ac, av);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_w.w_float, 2.5f);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("foo"));
    EXPECT_EQ(av[3].a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(av[4].a_type, ATOMTYPE_DOLLAR);
    EXPECT_EQ(av[5].a_w.w_sym, gensym("a b"));
    // Blank text sets the count to 0, replacing the 6 from before.
    textToAtoms("   ", &ac, av);
    EXPECT_EQ(ac, 0);
}

TEST(Atom, DedollarTurnsPlaceholdersIntoHashSymbols)
{
    // A dollar number 3 becomes the symbol "#3" and a dollar symbol 1-foo becomes "#1-foo". A long
    // is left alone.
    t_atom d = T(ATOMTYPE_DOLLAR, 3), ds = DS("1-foo"), l = L(3);
    atom_dedollar(&d);
    atom_dedollar(&ds);
    atom_dedollar(&l);
    EXPECT_EQ(d.a_type, ATOMTYPE_SYMBOL);
    EXPECT_EQ(d.a_w.w_sym, gensym("#3"));
    EXPECT_EQ(ds.a_w.w_sym, gensym("#1-foo"));
    EXPECT_EQ(l.a_type, ATOMTYPE_LONG);
}

TEST(Atom, PostargsFramesTheAtoms)
{
    ConsoleCapture cap;
    t_atom av[] = {L(1), S("x")};
    postargs(2, av);
    // Each atom is posted as a piece of its own with a blank behind it, between two single blanks,
    // all at level 0.
    std::vector<std::string> want = {" ", "1 ", "x ", " "};
    EXPECT_EQ(cap.texts(0), want);
}

// ---- Argument substitution

struct ReplaceCase {
    t_atom atom;
    // The character that starts a placeholder in a symbol. With '$' the dollar types count as
    // placeholders too; with '#' they are left alone.
    char marker;
    // Decides about a placeholder whose argument is missing: 0 puts the number 0 in its place, 1
    // keeps its name, written with '#'.
    long keepnames;
    // Is 1 whenever a placeholder was found, even if its name was kept and the atom looks the same
    // as before.
    long replaced;
    t_atom want;
};

TEST(Atom, ReplaceargSubstitutesPlaceholders)
{
    // Arguments count from 0, so #0 is 9 and #1 is 5. #2 is the first one missing: "#2-x" becomes
    // "0-x", or stays "#2-x" when names are kept. "#x" has no number and is not a placeholder.
    t_atom args[2] = {L(9), L(5)};
    const ReplaceCase cases[] = {
        {S("#1"), '#', 0, 1, L(5)},
        {S("#0"), '#', 0, 1, L(9)},
        {S("#2"), '#', 0, 1, L(0)},
        {S("#2"), '#', 1, 1, S("#2")},
        {S("#1-x"), '#', 0, 1, S("5-x")},
        {S("#2-x"), '#', 0, 1, S("0-x")},
        {S("#2-x"), '#', 1, 1, S("#2-x")},
        {S("#x"), '#', 0, 0, S("#x")},
        {S("foo"), '#', 0, 0, S("foo")},
        {S("$1"), '#', 0, 0, S("$1")},
        {S("$1"), '$', 0, 1, L(5)},
        {T(ATOMTYPE_DOLLAR, 1), '$', 0, 1, L(5)},
        {T(ATOMTYPE_DOLLAR, 1), '#', 0, 0, T(ATOMTYPE_DOLLAR, 1)},
        {T(ATOMTYPE_DOLLAR, 7), '$', 0, 1, L(0)},
        {T(ATOMTYPE_DOLLAR, 7), '$', 1, 1, S("#7")},
        {T(ATOMTYPE_DOLLAR, -1), '$', 0, 1, L(0)},
        {DS("0-foo"), '$', 0, 1, S("9-foo")},
        {DS("3-foo"), '$', 1, 1, S("#3-foo")},
        {DS("3-foo"), '$', 0, 1, S("0-foo")},
        {L(1), '$', 0, 0, L(1)},
    };
    for (const ReplaceCase &c : cases) {
        // Works on a copy, since the call rewrites the atom in place and the table is const.
        t_atom a = c.atom;
        std::string before = atom_string(&c.atom);
        EXPECT_EQ(atom_replacearg(&a, 2, args, c.marker, c.keepnames, 0), c.replaced) << before << " " << c.marker;
        EXPECT_EQ(a.a_type, c.want.a_type) << before << " " << c.marker;
        // Compares the whole value word whatever the type, which for a symbol is its pointer.
        EXPECT_EQ(a.a_w.w_long, c.want.a_w.w_long) << before << " " << c.marker;
        if (a.a_type == ATOMTYPE_SYMBOL) {
            EXPECT_EQ(a.a_w.w_sym, c.want.a_w.w_sym) << a.a_w.w_sym->s_name;
        }
    }
}

TEST(Atom, ReplaceargUsesTheArgumentsText)
{
    t_atom args[2] = {F(1.5), S("name")};
    t_atom a = S("#0x");
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 1);
    // Inside a longer name a float argument is written with two decimals, so 1.5 gives "1.50x".
    EXPECT_EQ(a.a_w.w_sym, gensym("1.50x"));
    a = S("#1/#0");
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("name/#0"));   // only the leading placeholder
    a = S("#1");
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("name"));
    a = S("#1");
    // With no arguments at all every number is missing. A null list is accepted because the count
    // is 0.
    EXPECT_EQ(atom_replacearg(&a, 0, nullptr, '#', 1, 0), 1);
    EXPECT_EQ(a.a_w.w_sym, gensym("#1"));
}

TEST(Atom, ReplaceargOnStringAtoms)
{
    // The sixth argument says who keeps the old string: 1 leaves it to the caller, 0 has the call
    // free it once it is replaced.
    t_atom args[2] = {L(9), S("name")};
    t_string *old = string_new("#1.txt");
    ASSERT_NE(old, nullptr);
    t_atom a{};
    atom_setobj(&a, old);
    ASSERT_EQ(atomisstring(&a), 1);
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 1), 1);   // the caller keeps the old string
    ASSERT_EQ(atomisstring(&a), 1);
    EXPECT_STREQ(string_getptr((t_string *)a.a_w.w_obj), "name.txt");
    EXPECT_TRUE(object_isalive(old));
    // The replacement is a new string object owned by whoever holds the atom, so it has to be
    // freed apart from the old one.
    object_free(a.a_w.w_obj);

    atom_setobj(&a, old);
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 1);   // replaced and freed
    EXPECT_FALSE(object_isalive(old));
    ASSERT_EQ(atomisstring(&a), 1);
    // The atom is about to be used again, so the pointer is kept here to free the string at the
    // end.
    t_object *made = a.a_w.w_obj;
    t_string *whole = string_new("#0");
    atom_setobj(&a, whole);
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 1);
    // A string that is nothing but a placeholder takes over the argument itself with its type,
    // here the long 9 and not a string "9".
    EXPECT_EQ(a.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(a.a_w.w_long, 9);
    EXPECT_FALSE(object_isalive(whole));
    object_free(made);

    t_string *plain = string_new("plain");
    atom_setobj(&a, plain);
    // Without a placeholder the result is 0 and the string is not freed, even with 0 as the last
    // argument, so the test still has to release it.
    EXPECT_EQ(atom_replacearg(&a, 2, args, '#', 0, 0), 0);
    EXPECT_EQ(a.a_w.w_obj, (t_object *)plain);
    object_free(plain);
}

}  // namespace
