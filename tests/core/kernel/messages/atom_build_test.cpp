// Atom builders, format building and unpacking, and atoms as text under each
// text flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "atoms.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The text of the atoms in a buffer that atom_gettext allocates.
std::string text_of(std::vector<t_atom> atoms, long flags = 0)
{
    // A size of 0 with a null text pointer asks atom_gettext to allocate. The block is then the
    // caller's to free.
    long size = 0;
    char *text = nullptr;
    EXPECT_EQ(atom_gettext((long)atoms.size(), atoms.data(), &size, &text, flags), 0);
    std::string out = text ? text : "<null>";
    if (text) {
        // The reported size counts the terminating zero, except for an empty list, where the text
        // is "" and the size is 0.
        EXPECT_EQ(size, (long)strlen(text) + (atoms.empty() ? 0 : 1));
        sysmem_freeptr(text);
    }
    return out;
}

// Reads the text back with the lexer.
std::vector<t_atom> parse(const std::string &text)
{
    // A zero count and a null array ask for a new block. For blank text the array stays null; the
    // vector is then empty and the free does nothing.
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text.c_str());
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// An object that names itself by its own text.
struct t_named {
    // The object header must come first, because the kernel handles a t_named through a t_object
    // pointer.
    t_object ob;
    // Zero makes the object give no text of its own, so its class name is written instead.
    long speaks;
};

// Hands back the text through the last argument and sets the flag to say so. Both outcomes return
// 0, so it is the flag that tells them apart.
t_err named_getvaluetext(t_named *x, long *gave, char **text)
{
    // Leaves both outputs as they were, which means no text was given and is not an error.
    if (!x->speaks)
        return 0;
    *text = sysmem_newptr(8);
    strcpy(*text, "seven");
    *gave = 1;
    return 0;
}

// The class is built and registered on the first call, and later calls return the same one, so the
// test's two objects share it.
t_class *named_class()
{
    static t_class *c = [] {
        t_class *k = class_new("atomtextnamed", nullptr, nullptr, sizeof(t_named), nullptr, 0);
        class_addmethod(k, (method)named_getvaluetext, "getvaluetext", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(AtomText, WritesEachTypeUnderEachFlag)
{
    struct Case {
        // A comma atom sits against the atom before it, as in "a, b", while a semicolon gets a
        // space. A symbol with a blank is put in quotes, where quotes and backslashes are still
        // escaped; one without a blank has its special characters escaped one by one unless
        // ATOMTEXT_NOESCAPE is set.
        std::vector<t_atom> atoms;
        // Flags combine. 1.0 is written "1." with its zeros cut but its point kept, so it reads
        // back as a float; keeping zeros gives "1.000000", and with two decimals as well "1.00".
        // ATOMTEXT_PRECISE writes 0.3333333 in full, and wins over two decimals in "16777216."
        // only as far as digits are needed.
        long flags;
        const char *expected;
    } cases[] = {
        {{L(1), F(2.5f), S("foo"), T(ATOMTYPE_SEMI)}, 0, "1 2.5 foo ;"},
        {{L(1), F(2.5f), S("foo"), T(ATOMTYPE_SEMI)}, ATOMTEXT_COMMAS, "1, 2.5, foo, ;"},
        {{S("a"), T(ATOMTYPE_COMMA), S("b")}, 0, "a, b"},
        {{L(-7), T(ATOMTYPE_DOLLAR, 2)}, 0, "-7 $2"},
        {{S("hello world")}, 0, "\"hello world\""},
        {{S("say \"hi\" \\o/")}, 0, "\"say \\\"hi\\\" \\\\o/\""},
        {{S("a;b")}, 0, "a\\;b"},
        {{S("a,b$c\"d\\e")}, 0, "a\\,b\\$c\\\"d\\\\e"},
        {{S("a;b")}, ATOMTEXT_NOESCAPE, "a;b"},
        {{S("hello world")}, ATOMTEXT_NOESCAPE, "\"hello world\""},
        {{S("a;b")}, ATOMTEXT_QUOTE, "\"a;b\""},
        {{S("a\"b")}, ATOMTEXT_QUOTE | ATOMTEXT_NOESCAPE, "\"a\\\"b\""},
        {{S("plain")}, 1, "plain"},
        {{F(1.0f)}, 0, "1."},
        {{F(1.0f)}, ATOMTEXT_KEEPZEROS, "1.000000"},
        {{F(1.0f)}, ATOMTEXT_TWODECIMALS, "1."},
        {{F(1.0f)}, ATOMTEXT_TWODECIMALS | ATOMTEXT_KEEPZEROS, "1.00"},
        {{F(0.25f)}, 0, "0.25"},
        {{F(0.125f)}, ATOMTEXT_TWODECIMALS, "0.12"},
        {{F(100.0f)}, 0, "100."},
        {{F(0.1f)}, ATOMTEXT_PRECISE, "0.1"},
        {{F(1.0f)}, ATOMTEXT_PRECISE | ATOMTEXT_TWODECIMALS, "1."},
        {{F(16777216.0f)}, ATOMTEXT_PRECISE, "16777216."},
        {{F(0.3333333f)}, ATOMTEXT_PRECISE, "0.3333333"},
        {{T(ATOMTYPE_NONE), T(77)}, 0, "<unknown> <unknown>"},
        {{T(ATOMTYPE_SYMBOL)}, 0, "<unknown>"},
    };
    // text_of also checks the return code and the reported size for each row.
    for (auto &c : cases)
        EXPECT_EQ(text_of(c.atoms, c.flags), c.expected) << "flags " << c.flags << " expected " << c.expected;
}

TEST(AtomText, EmptyAndFailures)
{
    EXPECT_EQ(text_of({}), "");

    // The filler has no zero before its end, so an empty result shows that the terminator was
    // really written.
    char buf[8] = "xxxxxxx";
    char *text = buf;
    long size = sizeof buf;
    EXPECT_EQ(atom_gettext(0, nullptr, &size, &text, 0), 0);
    EXPECT_EQ(buf[0], 0);

    strcpy(buf, "keep");
    t_atom a = L(1);
    // A negative count, or a positive count without atoms, is refused before the buffer is
    // touched. A count of 0 with null atoms, as above, is valid.
    EXPECT_EQ(atom_gettext(-1, &a, &size, &text, 0), -1);
    EXPECT_EQ(atom_gettext(1, nullptr, &size, &text, 0), -1);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(text, buf);
}

TEST(AtomText, CallerBufferIsCutNeverOverrun)
{
    // The buffer is 6 bytes but the call is told 4; the two marks behind them show any write past
    // the limit.
    char buf[6] = {0, 0, 0, 0, '#', '#'};
    char *text = buf;
    long size = 4;
    t_atom a = L(12345);
    // The cut is not reported: the result is 0 and size stays 4. "12345" becomes three digits and
    // the zero.
    EXPECT_EQ(atom_gettext(1, &a, &size, &text, 0), 0);
    EXPECT_STREQ(buf, "123");
    EXPECT_EQ(buf[4], '#');
    EXPECT_EQ(text, buf);
    EXPECT_EQ(size, 4);
}

TEST(AtomText, ObjectsUseTheirTextOrClassName)
{
    auto *speaker = (t_named *)object_alloc(named_class());
    auto *mute = (t_named *)object_alloc(named_class());
    speaker->speaks = 1;
    t_object fake{};   // never made by the kernel: not a live object
    t_atom atoms[3];
    atom_setobj(atoms + 0, speaker);
    atom_setobj(atoms + 1, mute);
    atom_setobj(atoms + 2, &fake);
    // The three sources in order: the object's own text, the class name when it gives none, and a
    // fixed word for a pointer that is no live object.
    EXPECT_EQ(text_of({atoms, atoms + 3}), "seven atomtextnamed <nogood_object>");
    object_free(speaker);
    object_free(mute);
}

TEST(AtomText, TextReadsBackAsTheSameAtoms)
{
    // The symbols hold a blank, a semicolon, a dollar sign, a quote and a backslash, each of which
    // the lexer would misread if written bare.
    std::vector<t_atom> atoms = {S("hello world"), S("a;b"), S("x$y"), S("q\"uote"), S("back\\slash"),
                                 F(0.1f), L(-3), DS("1-foo"), DS("2 bar")};
    for (long flags : {0L, (long)ATOMTEXT_PRECISE, (long)ATOMTEXT_QUOTE}) {
        std::vector<t_atom> back = parse(text_of(atoms, flags));
        // The sizes must match before the loop, since it indexes both vectors with the same
        // counter.
        ASSERT_EQ(back.size(), atoms.size()) << text_of(atoms, flags);
        for (size_t i = 0; i < atoms.size(); i++) {
            EXPECT_EQ(back[i].a_type, atoms[i].a_type) << i << " in " << text_of(atoms, flags);
            // The value of a float is compared just under ATOMTEXT_PRECISE; with the other flags
            // its digits may be cut, so the type alone has to survive.
            if (atoms[i].a_type == ATOMTYPE_FLOAT && flags & ATOMTEXT_PRECISE) {
                EXPECT_EQ(back[i].a_w.w_float, atoms[i].a_w.w_float);
            } else if (atoms[i].a_type == ATOMTYPE_LONG) {
                EXPECT_EQ(back[i].a_w.w_long, atoms[i].a_w.w_long);
            } else if (atoms[i].a_type != ATOMTYPE_FLOAT) {
                // gensym gives one symbol for each name, so comparing pointers compares names.
                EXPECT_EQ(back[i].a_w.w_sym, atoms[i].a_w.w_sym) << i;
            }
        }
    }
}

TEST(AtomArrays, ConvertTheSmallerCountAndReportLeftovers)
{
    t_atom av[3];
    const t_atom_long longs[4] = {1, 2, 3, 4};
    // Three atoms are filled from four values, and -1 tells of the value left over. The atoms that
    // were set are valid all the same.
    EXPECT_EQ(atom_setlong_array(3, av, 4, longs), -1);
    EXPECT_EQ(av[2].a_w.w_long, 3);
    // Room left over on the atom side is no error, so the result is 0.
    EXPECT_EQ(atom_setlong_array(3, av, 2, longs), 0);

    const unsigned char chars[2] = {200, 7};
    EXPECT_EQ(atom_setchar_array(3, av, 2, chars), 0);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_LONG);
    // The bytes are taken as unsigned: 200 stays 200 and does not become -56.
    EXPECT_EQ(av[0].a_w.w_long, 200);

    const double doubles[1] = {0.1};
    EXPECT_EQ(atom_setdouble_array(3, av, 1, doubles), 0);
    EXPECT_EQ(av[0].a_type, ATOMTYPE_FLOAT);
    // Atoms hold 32-bit floats, so the double 0.1 comes back as 0.1f.
    EXPECT_EQ(av[0].a_w.w_float, 0.1f);

    t_symbol *syms[2] = {gensym("p"), gensym("q")};
    EXPECT_EQ(atom_setsym_array(3, av, 2, syms), 0);
    EXPECT_EQ(av[1].a_w.w_sym, gensym("q"));

    // The get side: more atoms than room is -1, after converting what fits.
    t_atom in[3] = {L(300), F(2.75f), S("z")};
    unsigned char c[2] = {};
    EXPECT_EQ(atom_getchar_array(3, in, 2, c), -1);
    // 300 keeps its low 8 bits, 44, instead of being clamped to 255, and 2.75 loses its fraction.
    EXPECT_EQ(c[0], 300 & 0xff);
    EXPECT_EQ(c[1], 2);
    double d[4] = {9, 9, 9, 9};
    EXPECT_EQ(atom_getdouble_array(3, in, 4, d), 0);
    EXPECT_EQ(d[1], 2.75);
    // The fourth slot has no atom and keeps its old value.
    EXPECT_EQ(d[3], 9);
    t_symbol *s[3] = {};
    EXPECT_EQ(atom_getsym_array(3, in, 3, s), 0);
    EXPECT_EQ(s[2], gensym("z"));

    // Null arrays and empty counts convert nothing.
    EXPECT_EQ(atom_setlong_array(3, nullptr, 2, longs), 0);
    EXPECT_EQ(atom_getlong_array(0, in, 2, nullptr), 0);
}

TEST(AtomSetParse, AllocatesExactlyOrFillsCallerArray)
{
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, "1 2.5 foo; bar"), 0);
    // The semicolon becomes an atom of its own, which makes five and not four.
    ASSERT_EQ(ac, 5);
    EXPECT_EQ(sysmem_ptrsize(av), 5 * (long)sizeof(t_atom));
    EXPECT_EQ(av[3].a_type, ATOMTYPE_SEMI);
    sysmem_freeptr(av);

    t_atom mine[2];
    t_atom *p = mine;
    // A nonzero count with an array means the caller's own storage. The 9 does not fit and is
    // dropped, yet the call still returns 0.
    ac = 2;
    EXPECT_EQ(atom_setparse(&ac, &p, "7 8 9"), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(p, mine);
    EXPECT_EQ(mine[1].a_w.w_long, 8);

    ac = 0;
    av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, ""), 0);
    EXPECT_EQ(ac, 0);
    // No atoms means no block, so there is nothing to free here.
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(atom_setparse(nullptr, &av, "1"), 0);
}

TEST(AtomSetBinbuf, CopiesAtomsWithinTheCallerArray)
{
    t_binbuf *b = binbuf_new();
    // binbuf_text takes the address of a char pointer, so the literal needs a variable of its own.
    char *text = (char *)"1 two 3.5";
    binbuf_text(b, &text, (long)strlen(text));

    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setbinbuf(&ac, &av, b), 0);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(av[1].a_w.w_sym, gensym("two"));
    sysmem_freeptr(av);

    t_atom mine[3] = {L(-1), L(-1), L(-1)};
    t_atom *p = mine;
    ac = 2;
    EXPECT_EQ(atom_setbinbuf(&ac, &p, b), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(mine[2].a_w.w_long, -1);   // never past the caller's count

    ac = 0;
    av = nullptr;
    // A null binbuf counts as an empty one and is no error.
    EXPECT_EQ(atom_setbinbuf(&ac, &av, nullptr), 0);
    EXPECT_EQ(ac, 0);
    freeobject((t_object *)b);
}

TEST(AtomSetFormat, BuildsEachLetter)
{
    t_binbuf *b = binbuf_new();
    char *text = (char *)"x y";
    binbuf_text(b, &text, (long)strlen(text));
    t_atom one = S("one");
    const t_atom_long longs[2] = {4, 5};
    const unsigned char chars[1] = {250};
    const float floats[1] = {0.5f};
    const char *texts[2] = {"t1", nullptr};
    t_atom atoms[1] = {L(42)};

    long ac = 0;
    t_atom *av = nullptr;
    // An array letter takes two arguments, a count and then a pointer, so "L" with 2, longs gives
    // 4 5. The letters b and p can add several atoms each. Null arguments still take a place: z
    // gives <NULL>, o gives <nogood_object> and a gives 0. Arguments and letters must stay in
    // step, because the compiler cannot check them.
    ASSERT_EQ(atom_setformat(&ac, &av, "c l f d s z z o a a b p L C F Z A", 'A', 3, 2.5, 0.1, gensym("foo"),
                             "txt", (const char *)nullptr, (t_object *)nullptr, &one, (t_atom *)nullptr, b,
                             "p1 2", 2, longs, 1, chars, 1, floats, 2, texts, 1, atoms),
              0);
    std::string got = text_of({av, av + ac});
    EXPECT_EQ(got, "65 3 2.5 0.1 foo txt <NULL> <nogood_object> one 0 x y p1 2 4 5 250 0.5 t1 <NULL> 42");
    // The block ends up exactly as large as the atoms placed, though b, p and the arrays add more
    // atoms than there are letters.
    EXPECT_EQ(sysmem_ptrsize(av), ac * (long)sizeof(t_atom));
    EXPECT_EQ(av[3].a_w.w_float, 0.1f);
    sysmem_freeptr(av);
    freeobject((t_object *)b);
}

TEST(AtomSetFormat, LimitsSkipsAndEmptyResults)
{
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atom_setformat(&ac, &av, "l l", 1, 2), 0);
    EXPECT_EQ(ac, 2);
    sysmem_freeptr(av);

    av = nullptr;
    // A letter with no meaning is skipped, and a format that yields no atoms leaves the array
    // null.
    EXPECT_EQ(atom_setformat(&ac, &av, "x"), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);

    t_atom mine[3] = {L(-1), L(-1), L(-1)};
    t_atom *p = mine;
    ac = 2;
    // Blanks between letters are optional. The third value finds no room and is dropped without an
    // error.
    EXPECT_EQ(atom_setformat(&ac, &p, "lll", 1, 2, 3), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(mine[2].a_w.w_long, -1);

    // Arrays and multi-atom letters place only what still fits.
    const t_atom_long longs[3] = {7, 8, 9};
    ac = 2;
    EXPECT_EQ(atom_setformat(&ac, &p, "lL", 1, 3, longs), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(mine[1].a_w.w_long, 7);
    EXPECT_EQ(mine[2].a_w.w_long, -1);
    ac = 2;
    EXPECT_EQ(atom_setformat(&ac, &p, "lp", 1, "5 6 7"), 0);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(mine[1].a_w.w_long, 5);
    EXPECT_EQ(mine[2].a_w.w_long, -1);

    // An empty multi-atom source places nothing.
    ac = 0;
    av = nullptr;
    // Both p letters add nothing, one for empty text and one for null, so the 4 between them is
    // the one atom.
    EXPECT_EQ(atom_setformat(&ac, &av, "plp", "", 4, (const char *)nullptr), 0);
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);
}

TEST(AtomGetFormat, StoresIntoVariablesAndArrays)
{
    t_atom in[8] = {L(7), S("bar"), F(1.5f), L(300), L(1), L(2), L(3), S("end")};
    t_atom_long l = 0;
    t_symbol *s = nullptr;
    double d = 0;
    char c = 0;
    t_atom_long arr[3] = {};
    char *z = nullptr;
    // The atoms are used up from left to right: 7, bar, 1.5 and 300 go to single variables, L
    // takes its count of 3 by value and then three atoms, and z gets "end".
    EXPECT_EQ(atom_getformat(8, in, "l s d c L z", &l, &s, &d, &c, 3, arr, &z), 0);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(s, gensym("bar"));
    EXPECT_EQ(d, 1.5);
    // The long is cut to a char, which gives 44.
    EXPECT_EQ(c, (char)300);
    EXPECT_EQ(arr[1], 2);
    EXPECT_STREQ(z, "end");

    // A null pointer consumes its atom without storing.
    s = nullptr;
    EXPECT_EQ(atom_getformat(2, in, "ls", (t_atom_long *)nullptr, &s), 0);
    EXPECT_EQ(s, gensym("bar"));

    // Arrays stop at the last atom; letters after it take nothing.
    float f[4] = {-1, -1, -1, -1};
    t_atom_long after = -5;
    // Starting at 1.5 there are two atoms for an array of four, so two slots are filled and the l
    // after it finds none. Running out is not an error, and a caller notices it by values it set
    // beforehand.
    EXPECT_EQ(atom_getformat(2, in + 2, "Fl", 4, f, &after), 0);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], 300.0f);
    EXPECT_EQ(f[2], -1);
    EXPECT_EQ(after, -5);
}
