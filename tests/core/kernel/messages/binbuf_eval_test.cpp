// Message evaluation: receivers chosen by bound names, semicolons and
// commas, "$" placeholders in and out of range, the error texts of both
// stored forms, buffers that grow while they are evaluated, and appending
// messages from type strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Level passed to ConsoleCapture when error texts are compared. The type-string test at the end
// asks for level 3 instead.
constexpr long k_error = 1;

// The object header comes first and nothing follows it, so t_object and t_probe pointers can be
// cast both ways. Methods record what they see in the globals below, not in the receiver.
struct t_probe {
    t_object ob;
};

// One line per delivered message, in order of arrival: receiver, selector, arguments. SetUp clears
// it, and so do tests that loop over several cases.
std::vector<std::string> g_log;
t_object *g_foo = nullptr;
t_object *g_baz = nullptr;
// Buffer that probe_grow and probe_wipe modify. Set it before evaluating a "grow" or "wipe"
// message, and reset it before the buffer is freed.
t_binbuf *g_growing = nullptr;
// Starts at -1 so that a "lockout" message that never arrived can't pass for a reading of 0 or 1.
long g_lockout_seen = -1;

// Floats get an "f" suffix so the log tells 2.f ("2f") from the integer 2 ("2"). Placeholder atoms
// have no case of their own, so an expected "$2" matches only if the receiver was handed a symbol
// spelled that way.
std::string text_of(const t_atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_LONG: return std::to_string(a.a_w.w_long);
    case ATOMTYPE_FLOAT: snprintf(buf, sizeof buf, "%gf", (double)a.a_w.w_float); return buf;
    case ATOMTYPE_SYMBOL: return a.a_w.w_sym->s_name;
    case ATOMTYPE_OBJECT: return "obj";
    default: return "?" + std::to_string(a.a_type);
    }
}

// Object made by probe_dieandrealloc, if any. TearDown frees it.
t_object *g_newcomer = nullptr;

// The newcomer is compared first, so a message that reached it would be logged under its own name
// even if it took over the freed receiver's address.
std::string who(t_probe *x)
{
    if ((t_object *)x == g_newcomer)
        return "newcomer";
    return (t_object *)x == g_foo ? "foo" : (t_object *)x == g_baz ? "baz" : "other";
}

void record(t_probe *x, const char *selector, long ac, const t_atom *av)
{
    std::string line = who(x) + " " + selector;
    for (long i = 0; i < ac; i++)
        line += " " + text_of(av[i]);
    g_log.push_back(line);
}

// Like most probes it returns its receiver, which lets tests compare the result of an evaluation
// with g_foo or g_baz.
void *probe_int(t_probe *x, t_atom_long v)
{
    g_log.push_back(who(x) + " int " + std::to_string(v));
    return x;
}

void *probe_float(t_probe *x, double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, " float %gf", v);
    g_log.push_back(who(x) + buf);
    return x;
}

// Ignores the symbol it is given and logs the fixed word "list", so a message of bare numbers
// reads the same whatever selector accompanied it.
void *probe_list(t_probe *x, t_symbol *, long ac, t_atom *av)
{
    record(x, "list", ac, av);
    return x;
}

// Catches every selector without a method of its own, such as "set", "bar" or "after", and logs
// the selector that was actually sent.
void *probe_anything(t_probe *x, t_symbol *s, long ac, t_atom *av)
{
    record(x, s->s_name, ac, av);
    return x;
}

// Appends a long message to the buffer under evaluation: enough atoms to
// move its value area and reallocate its storage.
void *probe_grow(t_probe *x, t_symbol *, long, t_atom *)
{
    g_log.push_back(who(x) + " grow");
    std::vector<t_atom> atoms(2);
    atom_setsym(&atoms[0], gensym("foo"));
    atom_setsym(&atoms[1], gensym("done"));
    for (int i = 0; i < 60; i++) {
        atoms.emplace_back();
        atom_setlong(&atoms.back(), i);
    }
    // Inserts 62 atoms, "foo done" followed by 0 to 59, while the evaluator is still reading this
    // same buffer.
    binbuf_insert(g_growing, nullptr, (long)atoms.size(), atoms.data());
    return x;
}

// Empties the buffer its own message came from, so any position the evaluator still holds in it
// lies past the end.
void *probe_wipe(t_probe *x)
{
    g_log.push_back(who(x) + " wipe");
    binbuf_clear(g_growing);
    return x;
}

// Frees the receiver and makes an object of the same class at once, which
// the allocator may well place where the receiver was.
void *probe_dieandrealloc(t_probe *x)
{
    g_log.push_back(who(x) + " dieandrealloc");
    // The class and the identity of the receiver must be read before object_free, since x can't be
    // used afterwards.
    t_class *c = ob_class(x);
    bool was_foo = (t_object *)x == g_foo;
    object_free(x);
    g_newcomer = (t_object *)object_alloc(c);
    // Clearing the pointer keeps TearDown from freeing the same object a second time.
    if (was_foo)
        g_foo = nullptr;
    return nullptr;
}

void *probe_lockout(t_probe *x)
{
    g_lockout_seen = lockout_get();
    return x;
}

const t_atom SEMI = T(ATOMTYPE_SEMI);
const t_atom COMMA = T(ATOMTYPE_COMMA);

using Log = std::vector<std::string>;

// A buffer freed at the end of the test.
struct Buf {
    t_binbuf *b = binbuf_new();
    // binbuf_text takes the address of the text pointer, so it gets a local cursor and the
    // string's own pointer stays untouched.
    explicit Buf(const std::string &text = "")
    {
        char *p = const_cast<char *>(text.data());
        binbuf_text(b, &p, (long)text.size());
    }
    // Buf owns the binbuf, so pointers taken from it, including g_growing, are valid only while
    // the Buf is in scope.
    ~Buf() { freeobject((t_object *)b); }
    operator t_binbuf *() const { return b; }
};

class Eval : public ::testing::Test {
protected:
    // Runs once for the Eval suite and again for HostileInputs, which inherits it. The second run
    // makes another class and points s_class at that one.
    static void SetUpTestSuite()
    {
        t_class *c = class_new("evalprobe", nullptr, nullptr, sizeof(t_probe), nullptr, 0);
        class_addmethod(c, (method)probe_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(c, (method)probe_float, "float", ATOMTYPE_FLOAT, 0);
        // Methods declared with ATOMTYPE_GIMME receive the selector symbol, a count and an atom
        // array; "int" and "float" above receive one typed value instead.
        class_addmethod(c, (method)probe_list, "list", ATOMTYPE_GIMME, 0);
        class_addmethod(c, (method)probe_grow, "grow", ATOMTYPE_GIMME, 0);
        // A type list holding only its closing 0 means the method is called with the receiver
        // alone. The signatures of the C functions must match these lists.
        class_addmethod(c, (method)probe_lockout, "lockout", 0);
        class_addmethod(c, (method)probe_wipe, "wipe", 0);
        class_addmethod(c, (method)probe_dieandrealloc, "dieandrealloc", 0);
        class_addmethod(c, (method)probe_anything, "anything", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    void SetUp() override
    {
        g_foo = (t_object *)object_alloc(s_class);
        g_baz = (t_object *)object_alloc(s_class);
        gensym("foo")->s_thing = g_foo;
        gensym("baz")->s_thing = g_baz;
        // "abc" is a second name for baz, so a "$1" filled with the symbol abc can select a
        // receiver. Derived names such as "abc-y" stay unbound.
        gensym("abc")->s_thing = g_baz;
        g_log.clear();
    }
    void TearDown() override
    {
        // Names are unbound before the objects go, so no symbol is left pointing at freed memory.
        gensym("foo")->s_thing = nullptr;
        gensym("baz")->s_thing = nullptr;
        gensym("abc")->s_thing = nullptr;
        object_free(g_foo);
        object_free(g_baz);
        object_free(g_newcomer);
        // SetUp replaces g_foo and g_baz but not this pointer, so it is reset here; otherwise the
        // next TearDown would free it again.
        g_newcomer = nullptr;
    }
    // Puts a 0 in slot 0 so that "$1" is args[1], and leaves that slot out of the count. With args
    // {7} the array becomes {0, 7} and the count 1: "$1" gives 7 and "$2" is out of range.
    void *run(std::vector<t_atom> atoms, std::vector<t_atom> args = {}, t_object *receiver = nullptr)
    {
        args.insert(args.begin(), L(0));
        return aeval((long)atoms.size(), atoms.data(), (long)args.size() - 1, args.data(), receiver);
    }

    static t_class *s_class;
};
t_class *Eval::s_class = nullptr;

} // namespace

// The 3 after the comma is not read as a receiver; it goes to foo again. Two numbers arrive as a
// list, a single one as "int".
TEST_F(Eval, Aeval_CommaKeepsReceiverAndSendsListThenInt)
{
    void *result = run({S("foo"), L(1), L(2), COMMA, L(3)});
    EXPECT_EQ(g_log, (Log{"foo list 1 2", "foo int 3"}));
    EXPECT_EQ(result, g_foo);
}

// The leading semicolon sends nothing and reports no receiver. After each semicolon the first atom
// names the next receiver.
TEST_F(Eval, Aeval_SemicolonsChooseNewReceivers)
{
    run({SEMI, S("foo"), S("bar"), L(1), SEMI, S("baz"), L(2)});
    EXPECT_EQ(g_log, (Log{"foo bar 1", "baz int 2"}));
}

// With a receiver given, the first atom is already message content, so 1.5 arrives as a float. The
// receiver lasts across the comma and ends at the semicolon, where baz is looked up by name.
TEST_F(Eval, Aeval_GivenReceiverTakesFirstMessageOnly)
{
    run({F(1.5f), COMMA, F(2.f), L(3), SEMI, S("baz"), S("x")}, {}, g_foo);
    EXPECT_EQ(g_log, (Log{"foo float 1.5f", "foo list 2f 3", "baz x"}));
}

TEST_F(Eval, Aeval_MessageAtomsAreSubstituted)
{
    struct Case {
        std::vector<t_atom> message;
        std::vector<t_atom> args;
        std::string sent;
        std::string error;   // "" for none
    };
    t_object *obj = g_baz;
    // An out-of-range placeholder doesn't stop the message: "$2" is sent as text, while "$2-x"
    // loses its dollar sign and arrives as "2-x". "#i" or "#f" followed by a nonzero digit becomes
    // 0 or 0.0, but "#i0" stays a symbol. Substitution precedes the choice of method, so a lone
    // "#i1" arrives as "int 0".
    const Case cases[] = {
        {{S("set"), D(1)}, {L(7)}, "foo set 7", ""},
        {{S("set"), D(2)}, {L(7)}, "foo set $2", "\"$\" variable out of range (2)"},
        {{S("set"), D(0)}, {L(7)}, "foo set $0", "\"$\" variable out of range (0)"},
        {{S("set"), DS("1-x")}, {S("abc")}, "foo set abc-x", ""},
        {{S("set"), DS("2-x")}, {S("abc")}, "foo set 2-x", "\"$\" symbol variable out of range"},
        {{S("set"), S("#i1"), S("#f9zz"), S("#i0"), S("#x1")}, {}, "foo set 0 0f #i0 #x1", ""},
        {{S("#i1")}, {}, "foo int 0", ""},
        {{D(1), L(2)}, {F(0.5f)}, "foo list 0.5f 2", ""},
        {{S("set"), D(1)}, {O(obj)}, "foo set obj", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        g_log.clear();
        ConsoleCapture cap;
        std::vector<t_atom> atoms{S("foo")};
        atoms.insert(atoms.end(), c.message.begin(), c.message.end());
        run(atoms, c.args);
        EXPECT_EQ(g_log, Log{c.sent});
        // An empty error text stands for an empty list, so such a case also fails if an unexpected
        // error is reported.
        EXPECT_EQ(cap.texts(k_error), c.error.empty() ? Log{} : Log{c.error});
    }
}

TEST_F(Eval, ReceiverErrorsSkipToTheNextSeparator)
{
    struct Case {
        t_atom receiver;
        std::vector<t_atom> args;
        std::string error;
    };
    // The error names the value when substitution succeeded and the placeholder when it didn't.
    // With argument 4, "$1" reports "4: not a symbol", while "$3" reports itself. In the last case
    // "$1-y" becomes "abc-y", which is bound to nothing although abc is.
    const Case cases[] = {
        {S("nobody"), {}, "nobody: no such object"},
        {L(5), {}, "5: not a symbol"},
        {D(1), {S("nobody")}, "nobody: no such object"},
        {D(1), {L(4)}, "4: not a symbol"},
        {D(3), {L(4)}, "$3: argument out of range"},
        {DS("1-y"), {}, "$1-y: argument out of range"},
        {DS("1-y"), {S("abc")}, "abc-y: no such object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        g_log.clear();
        ConsoleCapture cap;
        // "lost 1" must vanish with its receiver, and evaluation must pick up again right after
        // the semicolon.
        run({c.receiver, S("lost"), L(1), SEMI, S("baz"), S("kept")}, c.args);
        EXPECT_EQ(g_log, Log{"baz kept"});
        EXPECT_EQ(cap.texts(k_error), Log{c.error});
    }
}

// Each bad message is dropped only up to its comma, and foo stays the receiver, so "b" still
// arrives. An object is accepted as an argument, as in the substitution cases, but a message can't
// begin with one.
TEST_F(Eval, Aeval_BadMessagesAreSkippedAndEvaluationGoesOn)
{
    ConsoleCapture cap;
    t_object *obj = g_baz;
    void *result = run({S("foo"), S("a"), T(ATOMTYPE_GIMME), COMMA, D(1), L(2), COMMA, S("b")}, {O(obj)});
    EXPECT_EQ(g_log, Log{"foo b"});
    EXPECT_EQ(cap.texts(k_error), (Log{"bad argument (8)", "badly formed message"}));
    EXPECT_EQ(result, g_foo);

    g_log.clear();
    // The result is null when nothing was sent, whether the only message was refused or the array
    // held just a name.
    EXPECT_EQ(run({S("foo"), T(ATOMTYPE_GIMME)}), nullptr);
    EXPECT_EQ(run({S("lonely")}), nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Eval, PackedForm_SendsAndSwitchesReceivers)
{
    Buf b("foo 1 2, 3.5; baz bar -4, \"hello world\";");
    // Slot 0 is present even though the count passed is 0, because the count covers only "$1" and
    // up.
    t_atom args[1] = {L(0)};
    void *result = eval(b.b->b_storage, b.b->b_valoffset, 0, args, nullptr);
    EXPECT_EQ(g_log, (Log{"foo list 1 2", "foo float 3.5f", "baz bar -4", "baz hello world"}));
    EXPECT_EQ(result, g_baz);
}

TEST_F(Eval, PackedForm_DollarWordingAndPadding)
{
    struct Case {
        const char *text;
        bool padded;   // binbuf_eval (arguments padded) or eval (as given)
        long argc;     // arguments abc and 7 given
        Log sent;
        Log errors;
    };
    // Padding supplies 0 for missing arguments: "foo $3" then arrives as "int 0", and "$1" as
    // receiver fails as "0: not a symbol" instead of out of range. Unpadded, the text is kept and
    // the error carries no number, unlike in the atom-array form. "#i1" isn't replaced here
    // either, neither as receiver nor as message.
    const Case cases[] = {
        {"$1 x", false, 0, {}, {"$1: argument out of range"}},
        {"$1 x", true, 0, {}, {"0: not a symbol"}},
        {"$1 hit", true, 2, {"baz hit"}, {}},
        {"foo $3", true, 2, {"foo int 0"}, {}},
        {"foo $3", false, 2, {"foo $3"}, {"\"$\" variable out of range"}},
        {"foo set $2-x", false, 1, {"foo set 2-x"}, {"\"$\" variable out of range"}},
        {"foo set $1-x $2", false, 2, {"foo set abc-x 7"}, {}},
        {"#i1 x", false, 0, {}, {"#i1: no such object"}},
        {"foo #i1", false, 0, {"foo #i1"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.padded ? " padded" : ""));
        g_log.clear();
        ConsoleCapture cap;
        Buf b(c.text);
        t_atom args[3] = {L(0), S("abc"), L(7)};
        // binbuf_eval takes the arguments without slot 0, so it gets args + 1; eval expects the
        // whole array.
        if (c.padded)
            binbuf_eval(b, c.argc, args + 1, nullptr);
        else
            eval(b.b->b_storage, b.b->b_valoffset, c.argc, args, nullptr);
        EXPECT_EQ(g_log, c.sent);
        EXPECT_EQ(cap.texts(k_error), c.errors);
    }
}

TEST_F(Eval, PackedForm_DollarZeroTakesTheNextCounterValue)
{
    Buf b("foo $0-x");
    binbuf_eval(b, 0, nullptr, nullptr);
    binbuf_eval(b, 0, nullptr, nullptr);
    ASSERT_EQ(g_log.size(), 2u);
    // Skips "foo " and reads digits up to the dash, so "foo 17-x" gives 17 and the second line
    // must then hold 18. Only the step is checked, because the starting value depends on earlier
    // evaluations.
    long first = std::stol(g_log[0].substr(4));
    EXPECT_EQ(g_log[0], "foo " + std::to_string(first) + "-x");
    EXPECT_EQ(g_log[1], "foo " + std::to_string(first + 1) + "-x");
}

// The insertion can reallocate the storage and shift the values, so the evaluator must find its
// place again after each send instead of keeping pointers across it.
TEST_F(Eval, PackedForm_MessagesAppendedDuringEvaluationAreEvaluated)
{
    Buf b("foo grow;");
    g_growing = b;
    binbuf_eval(b, 0, nullptr, nullptr);
    g_growing = nullptr;
    ASSERT_EQ(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "foo grow");
    std::string expected = "foo done";
    for (int i = 0; i < 60; i++)
        expected += " " + std::to_string(i);
    EXPECT_EQ(g_log[1], expected);
}

// After "wipe" the evaluator must notice that the buffer is empty. Neither the long list nor the
// message to baz may be read from the old contents.
TEST_F(Eval, PackedForm_BufferEmptiedDuringEvaluationEndsIt)
{
    Buf b("foo wipe; foo 1 2 3 4 5 6 7 8 9 10; baz after");
    g_growing = b;
    binbuf_eval(b, 0, nullptr, nullptr);
    g_growing = nullptr;
    EXPECT_EQ(g_log, Log{"foo wipe"});
}

TEST_F(Eval, PackedForm_OverflowAndBadTypesSkipOneMessage)
{
    ConsoleCapture cap;
    Buf b("foo a 1 2 3, b 1; baz c");
    // Room for three atoms: "a 1 2 3" needs four and is dropped, "b 1" and "c" fit. The drop ends
    // at the comma, so "b 1" still goes to foo.
    t_atom stack[3];
    t_atom args[1] = {L(0)};
    eval_internal(b.b->b_storage, b.b->b_valoffset, 0, args, nullptr, stack, 3);
    EXPECT_EQ(g_log, (Log{"foo b 1", "baz c"}));
    EXPECT_EQ(cap.texts(k_error), Log{"Message stack overflow"});

    // Objects are not message atoms of stored buffers.
    cap.clear();
    g_log.clear();
    Buf o;
    t_atom with_object[] = {S("foo"), S("a"), O(g_baz), COMMA, S("b")};
    binbuf_insq(o, 5, with_object, 0, 0);
    eval(o.b->b_storage, o.b->b_valoffset, 0, args, nullptr);
    EXPECT_EQ(g_log, Log{"foo b"});
    ASSERT_EQ(cap.count(k_error), 1u);
    EXPECT_TRUE(cap.mentions(k_error, ": bad argument"));
}

TEST_F(Eval, OuchHookReceivesStackOverflow)
{
    // Static because the hook is a plain function pointer, and only a lambda without captures
    // converts to one.
    static std::string seen;
    t_eval_ouchfn old = g_eval_ouchstring;
    g_eval_ouchstring = [](const char *text) { seen = text; };
    Buf b("foo a b c d");
    binbuf_eval_dynamic(b, 0, nullptr, nullptr, 2);
    // The hook is global, so it is put back before the checks and later overflows are reported as
    // usual.
    g_eval_ouchstring = old;
    EXPECT_EQ(seen, "Message stack overflow");
    EXPECT_TRUE(g_log.empty());

    // With 0 as the last argument the same four-atom message goes through whole.
    binbuf_eval_dynamic(b, 0, nullptr, nullptr, 0);
    EXPECT_EQ(g_log, Log{"foo a b c d"});
}

TEST_F(Eval, BinbufMakeLocksOutTheSchedulerWhileItRuns)
{
    Buf b("foo lockout");
    // Starting from 0 makes the 1 seen by the probe attributable to binbuf_make. The previous
    // value is restored at the end for other tests.
    long before = lockout_set(0);
    binbuf_make(b, 0, nullptr, nullptr);
    EXPECT_EQ(g_lockout_seen, 1);
    EXPECT_EQ(lockout_get(), 0);
    lockout_set(before);
}

// A buffer that begins with "table" yields null and leaves the log empty; other buffers are
// evaluated as usual and give the receiver's result.
TEST_F(Eval, LoadevalSendsNothingForTables)
{
    Buf table("table 1 2 3");
    EXPECT_EQ(binbuf_loadeval(table, 0, nullptr, nullptr), nullptr);
    Buf other("foo 5");
    EXPECT_EQ(binbuf_loadeval(other, 0, nullptr, nullptr), g_foo);
    EXPECT_EQ(g_log, Log{"foo int 5"});
}

TEST(EvalHelpers, GetdollsymAndIspound)
{
    // Slot 0 serves "$0", and the count of 2 covers slots 1 and 2. So "0-x" gives "42-x", "2"
    // gives the symbol "0.5", and "3-x" gives null.
    t_atom args[3] = {L(42), S("abc"), F(0.5f)};
    EXPECT_EQ(getdollsym(gensym("1-x"), 2, args), gensym("abc-x"));
    EXPECT_EQ(getdollsym(gensym("2"), 2, args), gensym("0.5"));
    EXPECT_EQ(getdollsym(gensym("0-x"), 2, args), gensym("42-x"));
    EXPECT_EQ(getdollsym(gensym("3-x"), 2, args), nullptr);
    EXPECT_EQ(getdollsym(gensym("1-x"), 0, args), nullptr);
    EXPECT_EQ(getdollsym(gensym("-x"), 2, args), nullptr);
    EXPECT_EQ(getdollsym(gensym(""), 2, args), nullptr);

    struct Case { t_atom atom; long expected; };
    // Only a symbol made of "#" and exactly one digit counts: "#12", "#N" and a bare "#" do not.
    const Case cases[] = {{S("#0"), 1}, {S("#9"), 1}, {S("#N"), 0}, {S("#"), 0}, {S("#12"), 0}, {L(1), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ispound(&c.atom), c.expected) << text_of(c.atom);
}

TEST(EvalHelpers, VinsertBuildsOneMessageFromTheTypeString)
{
    Buf b;
    int object_stand_in = 0;
    // The dash, space and question mark take no argument and add no atom, so the four letters
    // match the four values, and a semicolon closes the message. Integers need the L suffix
    // because variadic arguments aren't converted to the type the callee reads.
    binbuf_vinsert(b, "l-f s?o", 7L, 2.5, gensym("sym"), (void *)&object_stand_in);
    long tp = 0, vp = 0;
    t_atom a;
    std::vector<short> types;
    std::vector<t_atom> atoms;
    while (binbuf_getatom(b, &tp, &vp, &a) == 0) {
        types.push_back(a.a_type);
        atoms.push_back(a);
    }
    EXPECT_EQ(types, (std::vector<short>{ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_SYMBOL, ATOMTYPE_OBJECT,
                                         ATOMTYPE_SEMI}));
    EXPECT_EQ(atoms[0].a_w.w_long, 7);
    EXPECT_EQ(atoms[1].a_w.w_float, 2.5f);
    EXPECT_EQ(atoms[2].a_w.w_sym, gensym("sym"));
    EXPECT_EQ((void *)atoms[3].a_w.w_obj, (void *)&object_stand_in);

    // Letters past the limit are refused with a report, never written.
    ConsoleCapture cap;
    Buf many;
    // Two letters beyond the limit must produce a single report. The expected count is the limit
    // plus the closing semicolon. If BINBUF_VINSERT_MAX is raised, the call must still pass at
    // least as many longs as there are letters.
    std::string letters(BINBUF_VINSERT_MAX + 2, 'l');
    binbuf_vinsert(many, letters.c_str(), 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, 15L, 16L,
                   17L, 18L, 19L, 20L, 21L, 22L, 23L, 24L, 25L, 26L, 27L, 28L, 29L, 30L, 31L, 32L, 33L, 34L, 35L);
    EXPECT_EQ(binbuf_countatoms(many), BINBUF_VINSERT_MAX + 1);
    EXPECT_EQ(cap.count(3), 1u);
}

namespace {
class HostileInputs : public Eval {};
} // namespace

// A receiver that frees itself takes the rest of its comma-separated
// messages with it, even when a new object now sits at its address.
TEST_F(HostileInputs, MessagesAfterTheReceiverFreedItselfGoNowhere)
{
    struct Case {
        const char *label;
        bool packed;        // message buffer, else atom array
        bool given;         // the receiver is given to the evaluation, not named
    };
    const Case cases[] = {
        {"atoms, named", false, false},
        {"packed, named", true, false},
        {"atoms, given", false, true},
        {"packed, given", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs a live foo, and the previous one destroyed it, so the fixture is rebuilt
        // by hand.
        TearDown();
        SetUp();
        // Kept apart because g_foo is set to null during the evaluation.
        t_object *first = g_foo;
        ConsoleCapture cap;
        std::string text = std::string(c.given ? "" : "foo ") + "dieandrealloc, 5, 6; baz after";
        Buf b(text);
        t_atom none[1] = {L(0)};
        if (c.packed) {
            eval(b.b->b_storage, b.b->b_valoffset, 0, none, c.given ? first : nullptr);
        } else {
            // Unpacks the same text into an atom array, so both stored forms run identical
            // messages.
            std::vector<t_atom> atoms(binbuf_countatoms(b));
            long tp = 0, vp = 0;
            for (t_atom &a : atoms)
                binbuf_getatom(b, &tp, &vp, &a);
            aeval((long)atoms.size(), atoms.data(), 0, none, c.given ? first : nullptr);
        }
        EXPECT_EQ(g_log, (Log{"foo dieandrealloc", "baz after"}));
        // One error covers both 5 and 6, since the rest is skipped up to the semicolon. A receiver
        // that was given has no name to report, so its class name appears instead.
        EXPECT_EQ(cap.texts(k_error), Log{c.given ? "evalprobe: no such object" : "foo: no such object"});
        // Whether the address is reused is up to the allocator, so a miss is only printed and
        // doesn't fail the test.
        if (g_newcomer != first)
            std::printf("note: the new object did not reuse the freed address here\n");
    }
}

// A bare $0 in a message buffer is the buffer's $0 number, as in $0-x;
// evaluations of stored atoms given their own arguments keep $0 out of range.
TEST_F(HostileInputs, BareDollarZeroIsFilledInByMessageBuffers)
{
    struct Case {
        const char *text;
        bool padded;   // binbuf_eval, else eval with the arguments as given
        const char *shape;   // what foo receives, with N for the counter value
        Log errors;
    };
    const Case cases[] = {
        {"foo $0", true, "foo int N", {}},
        {"foo set $0 $0-x $1", true, "foo set N N-x 0", {}},
        {"foo $0", false, "foo $0", {"\"$\" variable out of range"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        g_log.clear();
        ConsoleCapture cap;
        Buf b(c.text);
        t_atom args[1] = {L(0)};
        if (c.padded)
            binbuf_eval(b, 0, nullptr, nullptr);
        else
            eval(b.b->b_storage, b.b->b_valoffset, 0, args, nullptr);
        ASSERT_EQ(g_log.size(), 1u);
        std::string expected = c.shape;
        if (c.padded) {
            // The counter has already moved on when the evaluation ends, so the number used is one
            // less: a counter of 18 means 17 was sent. All "$0" in one evaluation share that
            // number.
            std::string number = std::to_string(g_zun_dollzerocount - 1);
            // Ends because the digits put in never contain an N. For the same reason, a shape may
            // use a capital N only for the number.
            for (size_t at; (at = expected.find('N')) != std::string::npos;)
                expected.replace(at, 1, number);
        }
        EXPECT_EQ(g_log[0], expected);
        EXPECT_EQ(cap.texts(k_error), c.errors);
    }
}

// Names are also bound to records and functions published for other code:
// messages to them are refused, never sent to whatever the pointer holds.
TEST_F(HostileInputs, NamesBoundToWhatIsNotAnObjectReceiveNothing)
{
    static int record = 0;
    struct Case {
        const char *name;
        void *thing;
    };
    // A tiny integer, plain data and a function address: each is a non-null binding without a
    // valid object behind it. The last row keeps the symbol's existing binding.
    const Case cases[] = {
        {"evaltest_small_number", (void *)1},
        {"evaltest_record", &record},
        {"evaltest_function", (void *)&probe_int},
        {"##_initialenable_##", gensym("##_initialenable_##")->s_thing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        t_object *saved = gensym(c.name)->s_thing;
        gensym(c.name)->s_thing = (t_object *)c.thing;
        ConsoleCapture cap;
        Buf b(std::string("; ") + c.name + " int 1, 2; baz after");
        binbuf_eval(b, 0, nullptr, nullptr);
        // Restored before the checks, so no later lookup of the name meets the false binding.
        gensym(c.name)->s_thing = saved;
        // Both "int 1" and "2" are dropped with the refused receiver, and evaluation goes on after
        // the semicolon.
        EXPECT_EQ(g_log, Log{"baz after"});
        EXPECT_TRUE(cap.contains(k_error, std::string(c.name) + ": no such object"));
    }
}
