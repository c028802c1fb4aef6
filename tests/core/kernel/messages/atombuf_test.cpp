// Box text atoms: parsing text and symbol forms, rebuilding arrays, text
// and saveable forms, box lines, evaluation with "$" arguments, "#"
// argument substitution and the cursor calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Severity numbers by which ConsoleCapture picks out messages.
constexpr long k_error = 1;
constexpr long k_warning = 2;

// Renders every atom as a tagged string such as "S:foo" or "L:5", with separators bare, so one
// comparison checks type and value together: the symbol ; shows as "S:;" and the separator as ";".
Atoms contents(const t_atombuf *x)
{
    return describe_all(atombuf_count(x), x->a_argv);
}

// An array owned by the test.
struct Arr {
    t_atombuf *x;
    // Parses text. atombuf_text takes the address of the array pointer, so x starts as an empty
    // array and whatever pointer the call leaves there is the one the destructor frees.
    explicit Arr(const std::string &text = "") : x(atombuf_new(0, nullptr))
    {
        char *p = const_cast<char *>(text.data());
        atombuf_text(&x, &p, (long)text.size());
    }
    // Takes the atoms as they are, without parsing: S(";") stays a symbol here, while the text ";"
    // becomes a separator.
    explicit Arr(std::vector<t_atom> atoms) : x(atombuf_new((long)atoms.size(), atoms.data())) {}
    ~Arr() { atombuf_free(x); }
};

// A binbuf is an object and goes back through freeobject, unlike an atombuf, which has
// atombuf_free.
struct Buf {
    t_binbuf *b = binbuf_new();
    ~Buf() { freeobject((t_object *)b); }
};

// Builds the string from the reported length and also requires the handle to be exactly that long,
// for empty text too.
std::string totext(const t_atombuf *x)
{
    t_handle h = sysmem_newhandle(0);
    // Starts at a value no text can have, so a call that leaves it unset cannot pass for one that
    // wrote nothing.
    long length = -1;
    EXPECT_EQ(atombuf_totext(x, h, &length), 0);
    std::string text(*h, (size_t)length);
    EXPECT_EQ(sysmem_handlesize(h), length);
    sysmem_freehandle(h);
    return text;
}

// A receiver that records what it is sent.
struct t_probe {
    // Must come first: the tests use the same pointer as a t_object when binding and freeing the
    // probe.
    t_object ob;
};
// The probe methods only append here, so a test clears it before each evaluation it checks.
std::vector<std::string> g_log;

void *probe_int(t_probe *, t_atom_long v)
{
    g_log.push_back("int " + std::to_string(v));
    return nullptr;
}

// Logs the selector followed by its described arguments, or the bare selector when there are none.
// It returns the probe, which lets a test see the method's result come back through atombuf_eval.
void *probe_anything(t_probe *x, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + describe(av[i]);
    g_log.push_back(line);
    return x;
}

} // namespace

TEST(Atombuf, TextKeepsSeparatorsAndMiscReportsThem)
{
    Arr a("foo ; 5");
    EXPECT_EQ(contents(a.x), (Atoms{"S:foo", ";", "L:5"}));
    EXPECT_EQ(atombuf_misc(a.x), 2);

    struct Case { const char *text; long misc; };
    // A semicolon with atoms after it gives 2 above, but one that ends the text, as in "x 1;",
    // gives 0. "p 1" gives 1 while "pat" gives 0, so the start of a longer word is not enough.
    const Case cases[] = {{"p 1", 1}, {"patcher, x", 3}, {"x 1;", 0}, {"", 0}, {"pat", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(atombuf_misc(Arr(c.text).x), c.misc) << c.text;

    Arr empty("   ");
    EXPECT_EQ(atombuf_count(empty.x), 0);
}

TEST(Atombuf, TextOfTooManyAtomsKeepsTheFirstAndReports)
{
    std::string text;
    // Each number equals its own index, so the last atom kept must hold ATOMBUF_MAXATOMS - 1.
    for (long i = 0; i < ATOMBUF_MAXATOMS + 5; i++)
        text += std::to_string(i) + " ";
    // Has to exist before the array is built, since the message comes out during parsing.
    ConsoleCapture cap;
    Arr a(text);
    ASSERT_EQ(atombuf_count(a.x), ATOMBUF_MAXATOMS);
    EXPECT_EQ(a.x->a_argv[ATOMBUF_MAXATOMS - 1].a_w.w_long, ATOMBUF_MAXATOMS - 1);
    EXPECT_TRUE(cap.contains(3, "atombuf_text"));
}

TEST(Atombuf, SetParsesSymbolForms)
{
    struct Case { const char *symbol; std::string expected; };
    // A dollar and one digit from 1 to 9 make a placeholder; $0, $12 and a lone $ stay symbols.
    // With more text after the digit the result is a dollar-symbol stored without its dollar. A
    // leading separator wins over the rest, so ",x" loses its x, and a backslash before a
    // semicolon is dropped.
    const Case cases[] = {
        {";", ";"},           {",x", ","},          {"$1", "D:1"},        {"$9", "D:9"},
        {"$0", "S:$0"},       {"$1-x", "DS:1-x"},   {"$1a\\;b", "DS:1a;b"}, {"$12", "S:$12"},
        {"a\\;b", "S:a;b"},  {"plain", "S:plain"}, {"$", "S:$"},
    };
    for (const Case &c : cases) {
        Arr a(std::vector<t_atom>{S(c.symbol)});
        // The two numbers are the first and last index, both included: 0, 0 converts one atom. A
        // last index past the end, as in 2, 100 below, stops at the array's end.
        atombuf_set(a.x, 0, 0);
        EXPECT_EQ(contents(a.x), Atoms{c.expected}) << c.symbol;
    }

    // Only the given range is converted.
    Arr r(std::vector<t_atom>{S(";"), S(";"), S(";")});
    atombuf_set(r.x, 1, 1);
    EXPECT_EQ(contents(r.x), (Atoms{"S:;", ";", "S:;"}));
    atombuf_set(r.x, 2, 100);
    EXPECT_EQ(contents(r.x), (Atoms{"S:;", ";", ";"}));
}

TEST(Atombuf, AppendPrependReplaceConvertOnlyTheNewAtoms)
{
    // Left unconverted on purpose of the check: if a later call converted the whole array, this
    // would turn into D:1.
    Arr a(std::vector<t_atom>{S("$1")});
    t_atom more[] = {S(";"), L(2)};
    // The array is passed by address and a.x is read afresh afterwards; a pointer kept from before
    // the call must not be relied on.
    atombuf_append(&a.x, nullptr, 2, more);
    EXPECT_EQ(contents(a.x), (Atoms{"S:$1", ";", "L:2"}));
    EXPECT_EQ(describe(more[0]), "S:;");   // the caller's atoms stay as they were

    t_atom front[] = {S("$2")};
    atombuf_prepend(&a.x, nullptr, 1, front);
    EXPECT_EQ(contents(a.x), (Atoms{"D:2", "S:$1", ";", "L:2"}));

    t_atom only[] = {S(","), S("x")};
    atombuf_replace(&a.x, nullptr, 2, only);
    EXPECT_EQ(contents(a.x), (Atoms{",", "S:x"}));
    // No atoms and a null pointer are accepted and leave an empty array that can still be counted
    // and freed.
    atombuf_replace(&a.x, nullptr, 0, nullptr);
    EXPECT_EQ(atombuf_count(a.x), 0);
}

TEST(Atombuf, TotextWritesMessageText)
{
    Arr a("foo 1 2.5, \"a b\" \\; $1 $2-x;");
    // The final semicolon is followed by a carriage return. The symbol with a space gets its
    // quotes back and the symbol ; its backslash, which keeps it apart from a separator.
    EXPECT_EQ(totext(a.x), "foo 1 2.5, \"a b\" \\; $1 $2-x;\r");
    Arr empty;
    EXPECT_EQ(totext(empty.x), "");
}

// The text appended to a string is the handle's text, after what the
// string held.
TEST(Atombuf, AppendedTextIsTheHandleText)
{
    // Compared with totext, not with literals, so this fixes only that both writers agree, also on
    // numbers such as 1e+30.
    for (const char *text : {"foo 1 2.5, \"a b\" \\; $1 $2-x;", "+ 1", "", "t b i; , 1e+30 -0.5"}) {
        Arr a(text);
        std::string out = "before:";
        atombuf_appendtext(a.x, out);
        EXPECT_EQ(out, "before:" + totext(a.x)) << text;
    }
}

TEST(Atombuf, TotextFailsWhenALockedHandleCannotGrow)
{
    Arr a("one two three");
    t_handle h = sysmem_newhandle(0);
    // Locked before the call, so the text cannot be given room. The failure must still set length,
    // from -1 to 0.
    sysmem_lockhandle(h, 1);
    long length = -1;
    EXPECT_NE(atombuf_totext(a.x, h, &length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(sysmem_handlesize(h), 1);
    // The unlocking call returns the state before it, so this both checks the lock and releases
    // it.
    EXPECT_EQ(sysmem_lockhandle(h, 0), SYSMEM_HANDLE_LOCKED);   // still locked
    sysmem_freehandle(h);
}

TEST(Atombuf, SaveGivesSymbolsThatReadBack)
{
    Arr a(std::vector<t_atom>{L(3), S("a;b"), T(ATOMTYPE_SEMI), T(ATOMTYPE_COMMA), T(ATOMTYPE_DOLLAR, 2),
                              DS("1-x"), S("$1"), S("plain")});
    t_atom out[8];
    EXPECT_EQ(atombuf_save(a.x, out, 8), 8);
    // Separators and placeholders turn into symbols in their text form. A symbol that merely looks
    // like one gets a backslash: S("$1") becomes \$1, while placeholder 2 becomes $2.
    EXPECT_EQ(describe_all(8, out),
              (Atoms{"L:3", "S:a\\;b", "S:;", "S:,", "S:$2", "S:$1-x", "S:\\$1", "S:plain"}));
    // With room for two of the eight atoms it stops there and returns the number written.
    EXPECT_EQ(atombuf_save(a.x, out, 2), 2);
}

TEST(Atombuf, SaveboxAppendsTheBoxLine)
{
    Arr a("+ 1");
    Buf b;
    EXPECT_EQ(atombuf_savebox(a.x, b.b, gensym("newex"), 70000, -5, 40, 1033, 1, 1), 0);
    // The first coordinate is cut to 16 bits: 70000 - 65536 = 4464. With both last arguments at 1,
    // hidden and user stand before the class name, and the box's own atoms come last before the
    // semicolon.
    EXPECT_EQ(contents(b.b), (Atoms{"S:#P", "S:hidden", "S:user", "S:newex", "L:4464", "L:-5", "L:40", "L:1033",
                                    "S:+", "L:1", ";"}));

    // One atom over the limit is enough for the warning.
    std::vector<t_atom> many((size_t)ATOMBUF_MAXATOMS + 1, L(1));
    Arr big(many);
    Buf b2;
    ConsoleCapture cap;
    atombuf_savebox(big.x, b2.b, gensym("x"), 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(cap.contains(k_warning, "atombuf_savebox: buffer truncated"));
}

TEST(Atombuf, EvalFillsDollarsFromTheGivenArguments)
{
    t_class *c = class_new("atombufprobe", nullptr, nullptr, sizeof(t_probe), nullptr, 0);
    class_addmethod(c, (method)probe_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_anything, "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    auto *x = (t_object *)object_alloc(c);
    // The name in a message finds its receiver through the symbol's s_thing.
    gensym("abprobe")->s_thing = x;

    Arr a("abprobe $1");
    t_atom args[] = {L(9)};
    g_log.clear();
    // Once $1 is filled the message is a lone long, so it reaches the int method.
    atombuf_eval(a.x, 1, args, nullptr);
    EXPECT_EQ(g_log, (Atoms{"int 9"}));

    ConsoleCapture cap;
    g_log.clear();
    // With nothing to fill it, $1 is reported and sent on as a plain symbol, so the message is
    // still delivered and its result returned.
    EXPECT_EQ(atombuf_eval(a.x, 0, nullptr, nullptr), x);
    EXPECT_EQ(g_log, (Atoms{"$1"}));
    EXPECT_EQ(cap.texts(k_error), (Atoms{"\"$\" variable out of range (1)"}));

    // Only the first twenty arguments are passed on.
    std::vector<t_atom> lots;
    for (int i = 1; i <= 25; i++)
        lots.push_back(L(i));
    Arr b(std::vector<t_atom>{S("abprobe"), S("set"), T(ATOMTYPE_DOLLAR, 20), T(ATOMTYPE_DOLLAR, 21)});
    cap.clear();
    g_log.clear();
    atombuf_eval(b.x, 25, lots.data(), nullptr);
    EXPECT_EQ(g_log, (Atoms{"set L:20 S:$21"}));
    EXPECT_EQ(cap.texts(k_error), (Atoms{"\"$\" variable out of range (21)"}));

    // Unbound before the object goes, because the symbol outlives it and would keep pointing at
    // freed memory.
    gensym("abprobe")->s_thing = nullptr;
    object_free(x);
}

TEST(Atombuf, ReplacepoundargsUsesArgumentListElements)
{
    Arr a(std::vector<t_atom>{S("#1"), S("x"), S("#2")});
    t_atom two[] = {L(9), L(5)};
    // The number is used directly as an index into the arguments: #1 takes element 1, the 5, and
    // element 0 is passed over. #2 lies past the end and becomes the long 0. The result tells
    // whether anything was replaced.
    EXPECT_EQ(atombuf_replacepoundargs(a.x, 2, two), 1);
    EXPECT_EQ(contents(a.x), (Atoms{"L:5", "S:x", "L:0"}));

    Arr b(std::vector<t_atom>{S("#1")});
    t_atom one[] = {L(9)};
    EXPECT_EQ(atombuf_replacepoundargs(b.x, 1, one), 1);
    EXPECT_EQ(contents(b.x), (Atoms{"L:0"}));

    Arr c(std::vector<t_atom>{S("plain"), L(3)});
    EXPECT_EQ(atombuf_replacepoundargs(c.x, 2, two), 0);
}

TEST(Atombuf, CursorCallsWalkTheAtoms)
{
    // Six atoms: table at 0, 1 at 1, two at 2, the semicolon at 3, 3 at 4 and 4 at 5.
    Arr a("table 1 two ; 3 4");
    long i = 0;
    t_symbol *s = nullptr;
    t_atom_long v = 0;
    t_atom atom;
    EXPECT_EQ(atombuf_firstatom(a.x, &atom), 0);
    EXPECT_EQ(atombuf_issym(a.x, gensym("table")), 1);
    EXPECT_EQ(atombuf_issym(a.x, gensym("tab")), 0);
    EXPECT_EQ(atombuf_nextsymbol(a.x, &i, &s), 0);
    EXPECT_EQ(s, gensym("table"));
    EXPECT_EQ(atombuf_nextsymbol(a.x, &i, &s), 1);   // a long: refused, but passed
    EXPECT_EQ(i, 2);
    // Refuses the symbol two and moves to 3, just as the call at the semicolon below moves to 4. A
    // caller cannot retry an atom of another type without setting the index back.
    EXPECT_EQ(atombuf_nextint(a.x, &i, &v), 1);
    EXPECT_EQ(atombuf_nextargc(&a.x->a_argc, i), 3);
    EXPECT_EQ(describe(*atombuf_nextargv(a.x, i)), ";");
    EXPECT_EQ(atombuf_nextint(a.x, &i, &v), 1);
    EXPECT_EQ(atombuf_nextint(a.x, &i, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(atombuf_next(a.x, &i, &atom), 0);
    // At the end the calls return 1 and leave the index at 6.
    EXPECT_EQ(atombuf_next(a.x, &i, &atom), 1);
    EXPECT_EQ(atombuf_nextint(a.x, &i, &v), 1);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(atombuf_nextargc(&a.x->a_argc, i), 0);
    EXPECT_EQ(atombuf_nextargv(a.x, i), nullptr);

    long at = 0;
    // Counts the atoms up to the next separator and puts the index after it: 3 atoms from 0, then
    // on to 4. The last run ends with the array, giving 2 and 6.
    EXPECT_EQ(atombuf_moveargc(a.x, &at), 3);
    EXPECT_EQ(at, 4);
    EXPECT_EQ(atombuf_moveargc(a.x, &at), 2);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(atombuf_moveargc(a.x, &at), 0);

    Arr empty;
    EXPECT_EQ(atombuf_firstatom(empty.x, &atom), 1);
}

TEST(Atombuf, SubstMatchAndFrombinbuf)
{
    Arr a("x 1 2.5");
    t_atom want[] = {S("x"), L(1), T(ATOMTYPE_FLOAT)};
    want[2].a_w.w_float = 2.5f;
    EXPECT_EQ(atombuf_match(a.x, 3, want), 1);
    // The counts must agree too; two matching leading atoms out of three are no match.
    EXPECT_EQ(atombuf_match(a.x, 2, want), 0);
    t_atom seven = L(7);
    atombuf_subst(a.x, &seven, 1);
    EXPECT_EQ(atombuf_match(a.x, 3, want), 0);
    EXPECT_EQ(contents(a.x), (Atoms{"S:x", "L:7", "F:2.5"}));
    ConsoleCapture cap;
    // Index 3 is one past the last atom, so nothing changes.
    atombuf_subst(a.x, &seven, 3);
    EXPECT_EQ(contents(a.x), (Atoms{"S:x", "L:7", "F:2.5"}));

    Buf b;
    char text[] = "#P newex 1 2, x;";
    char *p = text;
    binbuf_text(b.b, &p, (long)strlen(text));
    long tp = 0, vp = 0;
    t_atom skipped;
    // Two reads move both cursors past #P and newex, and the new array starts from there. tp and
    // vp belong together and must come from the same walk.
    binbuf_getatom(b.b, &tp, &vp, &skipped);
    binbuf_getatom(b.b, &tp, &vp, &skipped);
    t_atombuf *rest = atombuf_frombinbuf(b.b, tp, vp, 2);
    EXPECT_EQ(contents(rest), (Atoms{"L:1", "L:2", ",", "S:x", ";"}));
    atombuf_free(rest);
}

TEST(Atombuf, GethandleTakesTheLongsAfterTheSymbol)
{
    std::vector<t_atom> atoms{S("table"), L(4), L(-2), L(9), S("tail")};
    t_handle h = nullptr;
    long count = 0;
    ConsoleCapture cap;
    // Collects longs after the name until the first other atom, so 4, -2 and 9 are taken and tail
    // draws the warning without failing the call.
    ASSERT_EQ(atombuf_gethandle((long)atoms.size(), atoms.data(), &h, &count, gensym("table")), 0);
    ASSERT_EQ(count, 3);
    auto *values = (t_atom_long *)*h;
    EXPECT_EQ(std::vector<t_atom_long>(values, values + 3), (std::vector<t_atom_long>{4, -2, 9}));
    EXPECT_EQ(cap.texts(k_warning), (Atoms{"extra baggage after table"}));
    sysmem_freehandle(h);

    // A list that starts with another name is refused, and so is an empty one.
    EXPECT_EQ(atombuf_gethandle((long)atoms.size(), atoms.data(), &h, &count, gensym("other")), 1);
    EXPECT_EQ(atombuf_gethandle(0, atoms.data(), &h, &count, gensym("table")), 1);
}
