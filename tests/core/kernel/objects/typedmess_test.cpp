// Typed dispatch: every argument type code, the conversions, the limits and
// each report the kernel gives for a message that does not fit.
#include <gtest/gtest.h>

#include <string>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// Probe methods write what they received into g_seen as text, and each test compares that text
// with what it expects. make_class binds the probes to selectors with their type codes, the
// Dispatch fixture gives each test a new receiver, and the tests send messages through typedmess,
// object_method_typed or object_method. Console reports are checked through ConsoleCapture, since
// a refused message leaves g_seen empty and shows itself only there. g_seen is shared by all the
// tests and is not locked, so it has to be cleared before each message whose refusal is to be
// seen. The last tests cover constructors and the obex_tester class.
std::string g_seen;   // what the last method received

// The object header has to come first, because the tests cast between t_probe and t_object
// pointers.
struct t_probe {
    t_object ob;
};

void *probe_long(t_probe *, t_atom_long v) { g_seen = "long " + std::to_string(v); return nullptr; }
void *probe_float(t_probe *, double v) { g_seen = "float " + std::to_string(v); return nullptr; }
void *probe_sym(t_probe *, t_symbol *s) { g_seen = std::string("sym ") + s->s_name; return nullptr; }
void *probe_obj(t_probe *, t_object *o) { g_seen = std::string("obj ") + object_classname(o)->s_name; return nullptr; }
// The def variants write their own prefix, so that a default value can be told from the same value
// reaching the plain probe.
void *probe_deflong(t_probe *, t_atom_long v) { g_seen = "deflong " + std::to_string(v); return nullptr; }
void *probe_deffloat(t_probe *, double v) { g_seen = "deffloat " + std::to_string(v); return nullptr; }
// The quotes make an empty default symbol visible: it gives defsym '' while a method that was not
// called leaves g_seen empty.
void *probe_defsym(t_probe *, t_symbol *s) { g_seen = std::string("defsym '") + s->s_name + "'"; return nullptr; }
void *probe_ff(t_probe *, double a, double b) { g_seen = "ff " + std::to_string(a) + " " + std::to_string(b); return nullptr; }
void *probe_fdeff(t_probe *, double a, double b) { g_seen = "fdeff " + std::to_string(a) + " " + std::to_string(b); return nullptr; }
void *probe_bang(t_probe *) { g_seen = "bang"; return nullptr; }
// The return value 7 is an arbitrary mark: getting it back from a raw call proves that this method
// ran and that its result came through unchanged.
void *probe_cant(t_probe *, void *) { g_seen = "cant"; return (void *)7; }

// Writes the selector, the atom count and then the value of each long atom; atoms of other types
// are counted but not written. Two longs 1 and 2 sent as "gimme" give "gimme gimme 2 1 2", where
// the second word is the selector received.
void *probe_gimme(t_probe *, t_symbol *s, long ac, t_atom *av)
{
    g_seen = std::string("gimme ") + s->s_name + " " + std::to_string(ac);
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == ATOMTYPE_LONG)
            g_seen += " " + std::to_string(av[i].a_w.w_long);
    return nullptr;
}

// Answers through rv with the square of the first atom, so 3 gives 9. With no atoms it returns -1
// and leaves rv as it was. It does not touch g_seen, so a test can call it and still expect g_seen
// to be empty.
t_err probe_gimmeback(t_probe *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1)
        return -1;
    rv->a_type = ATOMTYPE_LONG;
    rv->a_w.w_long = av[0].a_w.w_long * av[0].a_w.w_long;
    return 0;
}

// Seven arguments of every kind, so that the general call path is used.
void *probe_mixed(t_probe *, t_atom_long a, double b, t_symbol *c, t_atom_long d, double e, t_object *f, t_symbol *g)
{
    // Every argument is written in order, so one that is shifted or read as the wrong kind changes
    // the text.
    g_seen = "mixed " + std::to_string(a) + " " + std::to_string(b) + " " + c->s_name + " " + std::to_string(d) + " " +
             std::to_string(e) + " " + object_classname(f)->s_name + " " + g->s_name;
    return nullptr;
}

// Six floats followed by a long: the sum shows that all the floats arrived, and the long is
// written apart to show that it was not displaced by them. Six ones and a 9 give "six 6.000000 9".
void *probe_sixfloats_long(t_probe *, double a, double b, double c, double d, double e, double f, t_atom_long g)
{
    g_seen = "six " + std::to_string(a + b + c + d + e + f) + " " + std::to_string(g);
    return nullptr;
}

// Bound with seven float arguments, one more than probe_sixfloats_long takes. The table expects
// "message too long" and an empty g_seen, so the text written here would show up as a failure.
void *probe_sevenfloats(t_probe *, double, double, double, double, double, double, double)
{
    g_seen = "seven";
    return nullptr;
}

void *probe_anything(t_probe *, t_symbol *s, long ac, t_atom *)
{
    g_seen = std::string("anything ") + s->s_name + " " + std::to_string(ac);
    return nullptr;
}

// Binds each probe under a selector with the type codes that match its C parameters after the
// receiver. The code list is variadic and ends with 0; since the method pointer is cast, the
// compiler cannot check the codes against the signature, so the two must be changed together.
// with_anything adds the catch-all method, which would otherwise hide the "doesn't understand"
// reports that the plain class is used to test.
t_class *make_class(const char *name, bool with_anything)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_probe), nullptr, 0);
    class_addmethod(c, (method)probe_long, "long", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)probe_sym, "sym", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)probe_obj, "obj", ATOMTYPE_OBJECT, 0);
    class_addmethod(c, (method)probe_deflong, "deflong", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, (method)probe_deffloat, "deffloat", ATOMTYPE_DEFFLOAT, 0);
    class_addmethod(c, (method)probe_defsym, "defsym", ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)probe_ff, "ff", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)probe_fdeff, "fdeff", ATOMTYPE_FLOAT, ATOMTYPE_DEFFLOAT, 0);
    class_addmethod(c, (method)probe_bang, "bang", 0);
    class_addmethod(c, (method)probe_gimme, "gimme", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)probe_gimmeback, "gimmeback", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)probe_cant, "cant", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_mixed, "mixed", ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_SYMBOL, ATOMTYPE_LONG,
                    ATOMTYPE_FLOAT, ATOMTYPE_OBJECT, ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)probe_sixfloats_long, "six", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT,
                    ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_sevenfloats, "seven", ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT,
                    ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, ATOMTYPE_FLOAT, 0);
    // 0x41 is used as a type code that typedmess does not know. Typedmess reports it, whereas
    // object_method_typed calls the method with its atoms, which is why the function bound here is
    // one that takes atoms.
    class_addmethod(c, (method)probe_gimme, "typed41", 0x41, 0);
    if (with_anything)
        class_addmethod(c, (method)probe_anything, "anything", ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), c);
    return c;
}

// The two classes are made once for the whole suite and shared through static pointers, while x is
// made anew for each test and freed after it. A test that needs the catch-all class allocates its
// own object and frees it itself.
class Dispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_plain = make_class("dispatchprobe", false);
        s_catchall = make_class("dispatchcatchall", true);
    }
    void SetUp() override
    {
        x = (t_object *)object_alloc(s_plain);
        // g_seen outlives a test, so text left by the one before could otherwise pass for a call
        // made in this one.
        g_seen.clear();
    }
    void TearDown() override { object_free(x); }

    static t_class *s_plain;
    static t_class *s_catchall;
    t_object *x = nullptr;
};
t_class *Dispatch::s_plain = nullptr;
t_class *Dispatch::s_catchall = nullptr;

// One message and its expected outcome. seen and kind are independent: a message with too many
// arguments still calls the method and reports as well, so such a case sets both.
struct Case {
    const char *selector;
    std::vector<t_atom> atoms;
    const char *seen;          // what the method received; "" when it is not called
    long kind;                 // kind of the expected console line, -1 for none
    const char *report;
};

} // namespace

TEST_F(Dispatch, EveryTypeCodeConvertsOrReports)
{
    t_object *other = x;   // an object to pass by pointer
    // An object argument may be given as a symbol, which stands for whatever its s_thing points
    // to. The three names cover a live object, no object and an object already freed, and each has
    // its own outcome in the table.
    gensym("bound_to_probe")->s_thing = other;
    gensym("bound_to_nothing")->s_thing = nullptr;
    t_object *gone = (t_object *)object_alloc(s_plain);
    object_free(gone);
    gensym("bound_to_freed")->s_thing = gone;   // compared only, never read
    // Floats become longs by dropping the fraction, so -2.9 gives -2 and not -3. A symbol such as
    // "#1" counts as zero for a number, while "foo" is refused. Missing arguments are filled in
    // only for the def codes: "fdeff" with 3 gives 3 and 0, but "ff" with 3 is an error. The "int"
    // case shows that a class which binds only "long" does not receive "int" through it.
    const Case cases[] = {
        {"long", {L(5)}, "long 5", -1, ""},
        {"long", {F(2.9f)}, "long 2", -1, ""},
        {"long", {F(-2.9f)}, "long -2", -1, ""},
        {"long", {S("#1")}, "long 0", -1, ""},
        {"long", {S("foo")}, "", 1, "bad arguments for message \"long\""},
        {"float", {F(1.5f)}, "float 1.500000", -1, ""},
        {"float", {L(3)}, "float 3.000000", -1, ""},
        {"float", {S("#0")}, "float 0.000000", -1, ""},
        {"float", {S("foo")}, "", 0, "dispatchprobe: bad arguments for message \"float\""},
        {"sym", {S("foo")}, "sym foo", -1, ""},
        {"sym", {L(1)}, "", 0, "dispatchprobe: bad arguments for message \"sym\""},
        {"obj", {O(other)}, "obj dispatchprobe", -1, ""},
        {"obj", {S("bound_to_probe")}, "obj dispatchprobe", -1, ""},
        {"obj", {S("bound_to_nothing")}, "", 1, "bound_to_nothing: no such object"},
        {"obj", {L(1)}, "", 1, "bad arguments for message \"obj\""},
        {"obj", {S("bound_to_freed")}, "", 3, "bound_to_freed: garbage object"},
        {"typed41", {L(1)}, "", 3, "unknown message argument type"},
        {"deflong", {}, "deflong 0", -1, ""},
        {"deflong", {L(4)}, "deflong 4", -1, ""},
        {"deffloat", {}, "deffloat 0.000000", -1, ""},
        {"defsym", {}, "defsym ''", -1, ""},
        {"defsym", {S("a")}, "defsym 'a'", -1, ""},
        {"ff", {L(3)}, "", 1, "missing arguments for message \"ff\""},
        {"fdeff", {L(3)}, "fdeff 3.000000 0.000000", -1, ""},
        {"long", {L(1), L(2), L(3)}, "long 1", 2, "dispatchprobe: extra arguments for message \"long\""},
        {"bang", {}, "bang", -1, ""},
        {"gimme", {L(1), L(2)}, "gimme gimme 2 1 2", -1, ""},
        {"gimme", {}, "gimme gimme 0", -1, ""},
        {"mixed", {L(1), F(2.5f), S("c"), F(4.7f), L(5), O(other), S("g")},
         "mixed 1 2.500000 c 4 5.000000 dispatchprobe g", -1, ""},
        {"six", {L(1), L(1), L(1), L(1), L(1), L(1), L(9)}, "six 6.000000 9", -1, ""},
        {"seven", {L(1), L(1), L(1), L(1), L(1), L(1), L(1)}, "", 1, "message too long (\"seven\")"},
        {"cant", {}, "", 1, "missing arguments for message \"cant\""},
        {"nosuch", {}, "", 1, "doesn't understand \"nosuch\""},
        {"int", {L(1)}, "", 1, "doesn't understand \"int\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector + std::string(" / ") + c.seen);
        // Several messages go out in one test, so the clearing done in SetUp is not enough here.
        g_seen.clear();
        ConsoleCapture console;
        // The case table is const, so the atoms are copied to get a pointer that is not const. For
        // a case without atoms the count is 0 and the pointer may be null.
        std::vector<t_atom> atoms = c.atoms;
        typedmess(x, gensym(c.selector), (long)atoms.size(), atoms.data());
        EXPECT_EQ(g_seen, c.seen);
        // The text after << is evaluated only when the expectation fails, so front() is reached
        // only when there is a captured line to show.
        if (c.kind < 0)
            EXPECT_TRUE(console.lines().empty()) << console.texts().front();
        else
            EXPECT_TRUE(console.contains(c.kind, c.report)) << testing::PrintToString(console.texts());
    }
}

TEST_F(Dispatch, ErrorsOfTheReceiverCarryIt)
{
    ConsoleCapture console;
    t_atom a = S("foo");
    typedmess(x, gensym("long"), 1, &a);
    // The size is asserted first because the next line indexes the list, which must not happen
    // when it is empty.
    ASSERT_EQ(console.lines(1).size(), 1u);
    EXPECT_EQ(console.lines(1)[0].object, x);
}

// The class binds "long" but not "int", so the message goes to the catch-all, which gets the
// original selector and the atom count: "anything int 1".
TEST_F(Dispatch, AnythingReceivesMessagesTheClassDoesNotBind)
{
    t_object *y = (t_object *)object_alloc(s_catchall);
    ConsoleCapture console;
    t_atom a = L(3);
    typedmess(y, gensym("int"), 1, &a);
    EXPECT_EQ(g_seen, "anything int 1");
    EXPECT_TRUE(console.lines().empty());
    object_free(y);
}

TEST_F(Dispatch, CorruptObjectIsReportedNotCalled)
{
    // Everything else in the header is zero. Taking the message list from x makes "bang" a
    // selector the class does bind, so the refusal can come only from the header and not from a
    // failed look-up. The object lives on the stack and must not be given to object_free.
    t_probe fake = {};
    fake.ob.o_messlist = x->o_messlist;   // a header without the check word
    ConsoleCapture console;
    EXPECT_EQ(typedmess(&fake.ob, gensym("bang"), 0, nullptr), nullptr);
    EXPECT_EQ(g_seen, "");
    EXPECT_TRUE(console.contains(3, "typedmess: bang: corrupt object"));
}

// With a null selector the first atom decides. A number there sends "list" with both atoms, so the
// count is 2; a symbol there becomes the selector and is taken off, so "foo" arrives with a count
// of 1.
TEST_F(Dispatch, MethodTypedTakesSelectorFromAtomsOrSendsList)
{
    t_object *y = (t_object *)object_alloc(s_catchall);
    t_atom two[] = {L(1), L(2)};
    EXPECT_EQ(object_method_typed(y, nullptr, 2, two, nullptr), 0);
    EXPECT_EQ(g_seen, "anything list 2");
    t_atom named[] = {S("foo"), L(1)};
    EXPECT_EQ(object_method_typed(y, nullptr, 2, named, nullptr), 0);
    EXPECT_EQ(g_seen, "anything foo 1");
    object_free(y);

    ConsoleCapture console;
    EXPECT_EQ(object_method_typed(nullptr, gensym("bang"), 0, nullptr, nullptr), -1);
    EXPECT_TRUE(console.contains(2, "method bang called on invalid object"));
}

TEST_F(Dispatch, MethodTypedFunByEntryKind)
{
    t_atom rv;
    t_atom three = L(3);
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &three, &rv), 0);
    EXPECT_EQ(rv.a_type, ATOMTYPE_LONG);
    EXPECT_EQ(rv.a_w.w_long, 9);
    // A method that answers through an atom needs somewhere to put the answer, so a null result
    // pointer fails here, while "long" further down accepts one.
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &three, nullptr), -1);
    EXPECT_EQ(object_method_typed(x, gensym("cant"), 0, nullptr, &rv), -1);
    EXPECT_EQ(g_seen, "");
    // rv still held the long 9 from the first call, so finding it empty shows that the failed call
    // reset it.
    EXPECT_EQ(rv.a_type, ATOMTYPE_NONE);
    EXPECT_EQ(object_method_typed(x, gensym("long"), 1, &three, nullptr), 0);
    EXPECT_EQ(g_seen, "long 3");
    EXPECT_EQ(object_method_typed(x, gensym("typed41"), 1, &three, nullptr), 0);   // called like any atoms
    EXPECT_EQ(g_seen, "gimme typed41 1 3");
}

// Raw calls pass their arguments as they are, without atoms or type checks, so they reach a method
// that both typed paths refuse.
TEST_F(Dispatch, RawCallsReachCantMethodsAndAnswerGetvalueof)
{
    EXPECT_EQ(object_method(x, gensym("cant"), 1), (void *)7);
    EXPECT_EQ(g_seen, "cant");

    long ac = 0;
    t_atom *av = nullptr;
    // make_class binds no "getvalueof", yet the object answers with one atom that describes it.
    // The array is allocated for the caller, who has to release it with sysmem_freeptr.
    EXPECT_EQ(object_method(x, gensym("getvalueof"), &ac, &av), nullptr);
    ASSERT_EQ(ac, 1);
    EXPECT_STREQ(av[0].a_w.w_sym->s_name, "object (dispatchprobe)");
    sysmem_freeptr(av);

    ConsoleCapture console;
    EXPECT_EQ(object_method(x, nullptr), nullptr);
    EXPECT_TRUE(console.contains(2, "trying to call NULL method"));
}

TEST_F(Dispatch, ReferenceForwardsRawCalls)
{
    // The reference is freed by this test and x by TearDown, so freeing the reference must leave x
    // alive.
    t_object *ref = object_reference_new(x);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(object_method(ref, gensym("cant"), 0), (void *)7);
    EXPECT_EQ(g_seen, "cant");
    object_free(ref);
}

// The look-ups differ in what they give for an unknown selector and in whether they report it:
// zgetfn gives null, and egetfn gives nullfn, both silently; getfn gives nullfn with a report;
// object_getmethod gives method_false. The check for an empty console has to stand before the
// first getfn call, which adds a line.
TEST_F(Dispatch, LookupsReportAsTheirNamesSay)
{
    ConsoleCapture console;
    EXPECT_EQ(zgetfn(x, gensym("nosuch")), nullptr);
    EXPECT_EQ(egetfn(x, gensym("nosuch")), (method)nullfn);
    EXPECT_TRUE(console.lines().empty());
    EXPECT_EQ(getfn(x, gensym("nosuch")), (method)nullfn);
    EXPECT_TRUE(console.contains(1, "doesn't understand \"nosuch\""));
    EXPECT_EQ(getfn(x, gensym("bang")), (method)probe_bang);
    // "free" is not among the selectors bound by make_class, but the look-up still finds
    // object_free for it.
    EXPECT_EQ(object_getmethod(x, gensym("free")), (method)object_free);
    EXPECT_EQ(object_getmethod(x, gensym("nosuch")), (method)method_false);
    EXPECT_EQ(object_getmethod(nullptr, gensym("bang")), (method)method_false);
    EXPECT_EQ(getfn(nullptr, gensym("bang")), (method)nullfn);
    EXPECT_TRUE(console.contains(3, "getfn (bang): corrupt object"));
}

namespace {

// Keeps what the constructor received, so that the test can read it back from the new object. The
// header comes first for the casts to t_object.
struct t_made {
    t_object ob;
    t_atom_long n;
    t_symbol *name;
};
// Both constructors allocate from this class, so it has to be set before either name is used to
// make an object.
t_class *s_made_class = nullptr;

// Takes only the creation arguments, with no receiver before them: the object does not exist until
// this function allocates it.
void *made_new(t_atom_long n, t_symbol *name)
{
    auto *x = (t_made *)object_alloc(s_made_class);
    x->n = n;
    x->name = name;
    return x;
}

// Stores the atom count in n and the symbol it was called with in name, which the test expects to
// be the class name. Two atoms sent to "madegimme" therefore give n 2.
void *made_new_gimme(t_symbol *s, long ac, t_atom *av)
{
    auto *x = (t_made *)object_alloc(s_made_class);
    x->n = (t_atom_long)ac;
    x->name = s;
    return x;
}

} // namespace

TEST(DispatchCreation, ConstructorGetsNoReceiverAndBecomesNewest)
{
    // The codes after the menu function argument describe the constructor's parameters, one
    // required long and one symbol that may be left out, and end with 0 as they do for methods.
    s_made_class = class_new("madeprobe", (method)made_new, nullptr, sizeof(t_made), nullptr, ATOMTYPE_LONG,
                             ATOMTYPE_DEFSYM, 0);
    class_register(gensym("nobox"), s_made_class);
    t_class *gimme = class_new("madegimme", (method)made_new_gimme, nullptr, sizeof(t_made), nullptr,
                               ATOMTYPE_GIMME, 0);
    class_register(gensym("nobox"), gimme);

    t_atom args[] = {L(42), S("hello")};
    auto *x = (t_made *)object_new_typed(gensym("nobox"), gensym("madeprobe"), 2, args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->n, 42);
    EXPECT_EQ(x->name, gensym("hello"));
    // Has to be checked before the next object is made, which takes its place as the newest.
    EXPECT_EQ(g_zun_newest, (t_object *)x);
    object_free(x);

    auto *y = (t_made *)object_new_typed(gensym("nobox"), gensym("madegimme"), 2, args);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->n, 2);
    EXPECT_EQ(y->name, gensym("madegimme"));
    EXPECT_EQ(g_zun_newest, (t_object *)y);
    object_free(y);

    // object_new passes 7 and the symbol straight to the constructor, whereas object_new_typed
    // unpacks them from atoms.
    auto *z = (t_made *)object_new(gensym("nobox"), gensym("madeprobe"), 7, gensym("raw"));
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->n, 7);
    EXPECT_EQ(z->name, gensym("raw"));
    object_free(z);

    ConsoleCapture console;
    // A symbol where the constructor needs a long: creation fails with null and a report under the
    // class name, just as a method call would under its selector.
    t_atom bad = S("nope");
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("madeprobe"), 1, &bad), nullptr);
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "bad arguments for message \"madeprobe\""));
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("nosuchclass"), 0, nullptr), nullptr);
}

// obex_tester is found by name and is not one of the classes made by make_class, so what it
// received is read from the console and not from g_seen.
TEST(ObexTester, AnswersEveryKindOfMessageAndHoldsItsAttributes)
{
    // Without arguments it is made from the class prototype.
    void *plain = object_new_typed(gensym("nobox"), gensym("obex_tester"), 0, nullptr);
    EXPECT_NE(plain, nullptr);
    object_free(plain);
    // Each name starting with @ sets the attribute of that name to the value after it; 12 is read
    // back through object_attr_getvalueof at the end.
    t_atom args[] = {S("@attrint"), L(12), S("@attrsym"), S("hello")};
    auto *x = (t_object *)object_new_typed(gensym("nobox"), gensym("obex_tester"), 4, args);
    ASSERT_NE(x, nullptr);

    ConsoleCapture console;
    t_atom seven = L(7);
    typedmess(x, gensym("int"), 1, &seven);
    typedmess(x, gensym("bang"), 0, nullptr);
    typedmess(x, gensym("whatever"), 0, nullptr);
    EXPECT_TRUE(console.contains(0, "obex tester int 7"));
    EXPECT_TRUE(console.contains(0, "obex tester bang"));
    EXPECT_TRUE(console.contains(0, "obex tester anything: whatever"));

    t_atom rv;
    t_atom three = L(3);
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &three, &rv), 0);
    EXPECT_EQ(rv.a_w.w_long, 9);

    long ac = 0;
    t_atom *av = nullptr;
    // Asserted, not just expected, because av stays null if the call fails and is read just below.
    // The array belongs to the caller and is released before the object.
    ASSERT_EQ(object_attr_getvalueof(x, gensym("attrint"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(av[0].a_w.w_long, 12);
    sysmem_freeptr(av);
    object_free(x);
}
