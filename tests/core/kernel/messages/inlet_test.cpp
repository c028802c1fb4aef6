// Inlets: numbering, the extension that rides on the first inlet, what each
// kind of inlet does with each message, the connect-time type check, the
// record of incoming cords, and freeing with the owner.
#include <gtest/gtest.h>

#include <string>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Holds only the last message that reached an owner, since each method overwrites it. send()
// empties it first, so an empty string means that no method ran.
std::string g_seen;

struct t_owner {
    t_object ob;
};

void *own_bang(t_owner *)
{
    g_seen = "bang";
    return nullptr;
}
void *own_int(t_owner *, t_atom_long n)
{
    g_seen = "int " + std::to_string(n);
    return nullptr;
}
void *own_float(t_owner *, double f)
{
    g_seen = "float " + std::to_string(f);
    return nullptr;
}
void *own_in1(t_owner *, t_atom_long n)
{
    g_seen = "in1 " + std::to_string(n);
    return nullptr;
}
void *own_ft1(t_owner *, double f)
{
    g_seen = "ft1 " + std::to_string(f);
    return nullptr;
}
void *own_fixfix(t_owner *, t_atom_long a, t_atom_long b)
{
    g_seen = "fixfix " + std::to_string(a) + " " + std::to_string(b);
    return nullptr;
}
// Serves lists, "gimme" and messages without a method of their own, so the selector is recorded as
// it arrived. Arguments other than longs show up as "?".
void *own_gimme(t_owner *, t_symbol *s, long ac, t_atom *av)
{
    g_seen = std::string(s->s_name);
    for (long i = 0; i < ac; i++) {
        g_seen += " ";
        g_seen += av[i].a_type == ATOMTYPE_LONG ? std::to_string(av[i].a_w.w_long) : "?";
    }
    return nullptr;
}

// An old-style class whose methods record what reached them.
t_class *owner_class()
{
    static t_messlist *s_var = nullptr;
    if (!s_var) {
        c_setup(nullptr, gensym("inlet_owner"), 0, gensym("inlet_owner"));
        c_new(gensym("inlet_owner"), nullptr, sizeof(t_owner), 0, 0);
        addbang(as_method(own_bang));
        addint(as_method(own_int));
        addfloat(as_method(own_float));
        // The number ties the method to inlets made with the same number: intin(x, 1) delivers to
        // own_in1, and floatin(x, 1) to own_ft1.
        addinx(as_method(own_in1), 1);
        addftx(as_method(own_ft1), 1);
        addmess(as_method(own_fixfix), "fixfix", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
        addlist(as_method(own_gimme));
        addmess(as_method(own_gimme), "gimme", ATOMTYPE_GIMME, 0);
        addanything(as_method(own_gimme));
        c_install(&s_var);
    }
    // c_install fills in a message list, and the class pointer sits in the symbol field of its
    // first entry.
    return (t_class *)s_var[0].m_sym;
}

// A new-style class without an extension offset: its extension rides in
// its inlet chain.
t_class *chain_class()
{
    static t_class *c = [] {
        t_class *k = class_new("inlet_chainowner", nullptr, nullptr, sizeof(t_owner), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct Owner {
    t_object *x = (t_object *)object_alloc(owner_class());
    ~Owner() { freeobject(x); }
};

// Delivers one message to the inlet and returns what the owner recorded. The argument array behind
// the initializer list lives until the call is over, and the cast only fits it to typedmess's
// parameter.
std::string send(t_inlet *in, const char *sel, std::initializer_list<t_atom> args = {})
{
    g_seen.clear();
    typedmess((t_object *)in, gensym(sel), (long)args.size(), const_cast<t_atom *>(args.begin()));
    return g_seen;
}

// A holder is an obex_container object that sits in the owner's inlet slot and carries the
// extension while there are no inlets.
bool is_holder(const void *i)
{
    return i && object_classname((void *)i) == gensym("obex_container");
}

} // namespace

TEST(Inlet, InletsMadeRightToLeftAreNumberedLeftToRight)
{
    Owner o;
    t_inlet *right = c_inlet_new(o.x, o.x, nullptr, nullptr);
    t_inlet *left = c_inlet_new(o.x, o.x, nullptr, nullptr);
    // Position 0 is the owner itself, so added inlets start at position 1. inlet_ordinal leaves
    // the owner out and counts them from 0. The count of 3 is the owner and two inlets.
    EXPECT_EQ(inlet_nth(o.x, 0), o.x);
    EXPECT_EQ(inlet_nth(o.x, 1), left);
    EXPECT_EQ(inlet_nth(o.x, 2), right);
    EXPECT_EQ(inlet_nth(o.x, 3), nullptr);
    EXPECT_EQ(inlet_ordinal(left), 0);
    EXPECT_EQ(inlet_ordinal(right), 1);
    EXPECT_EQ(inlet_ordinal(o.x), 0);
    EXPECT_EQ(inlet_count(o.x), 3);
    EXPECT_EQ(ob_class(left), inlet_getclass());
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("inlet")), inlet_getclass());

    t_inlet *last = inlet_append(o.x, o.x, nullptr, nullptr);
    EXPECT_EQ(inlet_nth(o.x, 3), last);

    t_class *c = owner_class();
    // With this flag the owner no longer counts as an inlet, so four become three. The class is
    // shared by the tests here, which is why the flag is cleared again at once.
    class_noinlet(&c);
    EXPECT_EQ(inlet_count(o.x), 3);
    c->c_noinlet = 0;
}

TEST(Inlet, ExtensionMovesFromHolderToFirstInletAndSurvivesFreeing)
{
    auto *x = (t_object *)object_alloc(chain_class());
    t_symbol *key = gensym("inlet_test_key");
    t_symbol *val = gensym("kept");
    object_obex_storeflags(x, key, (t_object *)val, 2);
    auto kept = [&] {
        t_object *got = nullptr;
        return object_obex_lookup(x, key, &got) == 0 && got == (t_object *)val;
    };
    ASSERT_TRUE(is_holder(x->o_inlet));
    // A holder isn't counted as an inlet, and without real inlets this class has none, not even
    // the owner itself. Once b exists the count jumps to 2, for the owner and b.
    EXPECT_EQ(inlet_count(x), 0);
    EXPECT_EQ(inlet_nth(x, 0), nullptr);
    EXPECT_EQ(inlet_nth(x, 1), nullptr);

    t_inlet *b = c_inlet_new(x, x, nullptr, nullptr);
    EXPECT_EQ(x->o_inlet, b);
    EXPECT_EQ(b->i_next, nullptr);   // the holder is gone
    EXPECT_NE(b->i_obex, nullptr);
    EXPECT_EQ(inlet_count(x), 2);
    EXPECT_TRUE(kept());

    t_inlet *a = c_inlet_new(x, x, nullptr, nullptr);
    t_inlet *c = inlet_append(x, x, nullptr, nullptr);
    // Only the first inlet carries the extension. An inlet made in front takes it over from b,
    // while one appended at the end leaves it where it is.
    EXPECT_EQ(b->i_obex, nullptr);
    EXPECT_NE(a->i_obex, nullptr);
    EXPECT_EQ(c->i_obex, nullptr);
    EXPECT_TRUE(kept());

    // The inlets are freed from the front, so the extension has to move on each time: from a to b,
    // from b to c, and in the end into a new holder. The key must be found at each stage.
    freeobject((t_object *)a);   // the next inlet takes the extension over
    EXPECT_EQ(x->o_inlet, b);
    EXPECT_TRUE(kept());
    freeobject((t_object *)b);
    freeobject((t_object *)c);   // no inlet left: a holder carries it again
    EXPECT_TRUE(is_holder(x->o_inlet));
    EXPECT_EQ(inlet_count(x), 0);
    EXPECT_TRUE(kept());
    freeobject(x);
}

// The holder's record is taken over as the first inlet: it must then be an
// inlet in every way, typed and connectable, and carry the extension on.
TEST(Inlet, FirstInletMadeOverTheHolderIsAWholeInlet)
{
    Owner o;
    t_symbol *key = gensym("inlet_test_key");
    object_obex_storeflags(o.x, key, (t_object *)gensym("kept"), 2);
    ASSERT_TRUE(is_holder(o.x->o_inlet));
    // intin finds the holder in the slot and turns its record into the inlet. The class, owner,
    // link and type must all be set anew for the checks below to hold.
    t_inlet *in = intin(o.x, 1);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(o.x->o_inlet, in);
    EXPECT_EQ(ob_class(in), inlet_getclass());
    EXPECT_TRUE(object_isalive(in));
    EXPECT_EQ(in->i_owner, o.x);
    EXPECT_EQ(in->i_next, nullptr);
    EXPECT_EQ(inlet_count(o.x), 2);
    EXPECT_EQ(inlet_nth(o.x, 1), in);
    EXPECT_EQ(send(in, "int", {L(7)}), "in1 7");
    EXPECT_EQ(send(in, "float", {F(2.5)}), "in1 2");
    t_object *got = nullptr;
    EXPECT_EQ(object_obex_lookup(o.x, key, &got), 0);
    EXPECT_EQ(got, (t_object *)gensym("kept"));

    t_inlet *left = intin(o.x, 1);   // the next one is made anew, in front
    EXPECT_NE(left, in);
    EXPECT_EQ(o.x->o_inlet, left);
    EXPECT_EQ(left->i_next, in);
    EXPECT_NE(left->i_obex, nullptr);
    EXPECT_EQ(in->i_obex, nullptr);
}

TEST(Inlet, AppendTakesTheExtensionFromTheHolderWithoutLosingInlets)
{
    auto *x = (t_object *)object_alloc(chain_class());
    object_obex_storeflags(x, gensym("inlet_test_key"), (t_object *)gensym("v"), 2);
    t_inlet *a = inlet_append(x, x, nullptr, nullptr);
    EXPECT_EQ(x->o_inlet, a);
    EXPECT_EQ(ob_class(a), inlet_getclass());
    EXPECT_EQ(a->i_owner, x);
    EXPECT_NE(a->i_obex, nullptr);
    EXPECT_EQ(a->i_next, nullptr);

    // A holder that somehow sits in front of real inlets.
    t_obex *ext = (t_obex *)a->i_obex;
    // The extension is taken from a before the holder gets it, so that only one of them refers to
    // it. The holder is then linked in front of a by hand.
    a->i_obex = nullptr;
    t_inlet *holder = obex_container_new(x);
    holder->i_obex = ext;
    holder->i_next = x->o_inlet;
    x->o_inlet = holder;

    ConsoleCapture cap;
    // Append has to take the holder out, hand its extension to a and put b behind a. Losing a
    // along with the holder would break the chain.
    t_inlet *b = inlet_append(x, x, nullptr, nullptr);
    EXPECT_TRUE(cap.contains(1, "inlet_chainowner: inlet obex_container should be only inlet, but is not"));
    EXPECT_EQ(x->o_inlet, a);
    EXPECT_EQ(a->i_next, b);
    EXPECT_EQ(a->i_obex, ext);
    EXPECT_EQ(object_obex_get(x), ext);
    freeobject(x);
}

TEST(Inlet, TypedInletsConvertNumbers)
{
    // One owner has both kinds of inlet. Floats are cut towards zero for the int inlet, so 2.9
    // gives 2 and -2.9 gives -2, not -3.
    Owner o;
    t_inlet *ints = intin(o.x, 1);
    t_inlet *floats = floatin(o.x, 1);
    struct Case {
        t_inlet *in;
        const char *sel;
        t_atom arg;
        const char *seen;
    } cases[] = {
        {ints, "float", F(2.9), "in1 2"},
        {ints, "float", F(-2.9), "in1 -2"},
        {ints, "int", L(7), "in1 7"},
        {floats, "int", L(3), "ft1 3.000000"},
        {floats, "float", F(1.5), "ft1 1.500000"},
    };
    for (auto &k : cases)
        EXPECT_EQ(send(k.in, k.sel, {k.arg}), k.seen) << k.sel << " " << k.seen;

    // An inlet made with a message name accepts that message and passes it on under the same name,
    // with its arguments.
    t_inlet *fix = inlet_new(o.x, "fixfix");
    EXPECT_EQ(send(fix, "fixfix", {L(1), L(2)}), "fixfix 1 2");
    t_inlet *lists = inlet_new(o.x, "list");
    EXPECT_EQ(send(lists, "list", {L(1), L(2)}), "list 1 2");
    t_inlet *named = inlet_new(o.x, "gimme");
    EXPECT_EQ(send(named, "gimme", {L(4)}), "gimme 4");
}

TEST(Inlet, UntypedInletPassesEveryMessageOn)
{
    Owner o;
    t_inlet *in = inlet_new(o.x, nullptr);
    EXPECT_EQ(send(in, "foo", {L(1), L(-5)}), "foo 1 -5");
    EXPECT_EQ(send(in, "list", {L(3), L(4)}), "list 3 4");
    EXPECT_EQ(send(in, "bang"), "bang");
    EXPECT_EQ(send(in, "int", {L(8)}), "int 8");
    EXPECT_EQ(send(in, "float", {F(0.5)}), "float 0.500000");
    EXPECT_EQ(send(in, "fixfix", {L(5), L(6)}), "fixfix 5 6");

    ConsoleCapture cap;
    // With no receiver the inlet drops messages without calling a method and without posting
    // anything.
    inlet_to(in, nullptr);   // nowhere to deliver: every message is ignored
    EXPECT_EQ(send(in, "foo", {L(1)}), "");
    EXPECT_EQ(send(in, "int", {L(1)}), "");
    EXPECT_EQ(cap.count(), 0u);
}

TEST(Inlet, WrongMessagesAtTypedInletsAreReportedOnTheOwner)
{
    Owner o;
    t_inlet *ints = intin(o.x, 1);
    t_inlet *bangs = inlet_new(o.x, "bang");
    struct Case {
        t_inlet *in;
        const char *sel;
        int ac;
        const char *text;
    } cases[] = {
        {ints, "bang", 0, "inlet: bang: wrong message int"},
        {ints, "list", 2, "inlet: list: wrong message or type"},
        {ints, "foo", 1, "inlet: wrong message or type"},
        {ints, "fixfix", 2, "inlet: fixfix: wrong message or type int"},
        {bangs, "int", 1, "inlet: int: wrong message or type bang"},
        {bangs, "float", 1, "inlet: float: wrong message or type bang"},
    };
    for (auto &k : cases) {
        ConsoleCapture cap;
        std::string seen = k.ac == 0 ? send(k.in, k.sel)
                           : k.ac == 1 ? send(k.in, k.sel, {L(1)})
                                       : send(k.in, k.sel, {L(1), L(2)});
        EXPECT_EQ(seen, "") << k.text;   // nothing was called
        auto errors = cap.lines(1);
        ASSERT_EQ(errors.size(), 1u) << k.text;
        EXPECT_EQ(errors[0].text, k.text);
        // The error is tied to the owner, not to the inlet, though the text begins with "inlet:".
        EXPECT_EQ(errors[0].object, o.x);
    }
    EXPECT_EQ(send(bangs, "bang"), "bang");
}

TEST(Inlet, Inlet4DeliversToAnotherReceiverUnderANewName)
{
    Owner o, other;
    // The inlet belongs to o and sits in its chain, but it delivers to the other object and
    // renames int to in1. The other object therefore keeps a count of 1, which is itself.
    t_inlet *in = inlet4(o.x, other.x, "int", "in1");
    EXPECT_EQ(in->i_owner, o.x);
    EXPECT_EQ(send(in, "int", {L(5)}), "in1 5");
    EXPECT_EQ(inlet_nth(o.x, 1), in);
    EXPECT_EQ(inlet_count(other.x), 1);
}

TEST(Inlet, NumberedInletOutOfRangeIsRefused)
{
    Owner o;
    ConsoleCapture cap;
    // A refused number returns null and adds nothing to the chain, so the count stays at 1 for the
    // owner.
    EXPECT_EQ(intin(o.x, 10), nullptr);
    EXPECT_EQ(floatin(o.x, 0), nullptr);
    EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, "inlet 10 out of range"));
    EXPECT_TRUE(cap.mentions(ConsoleCapture::k_any_kind, "inlet 0 out of range"));
    EXPECT_EQ(inlet_count(o.x), 1);
}

TEST(Inlet, MissingMethodIsReportedOnceAtCreation)
{
    Owner o;
    ConsoleCapture cap;
    t_inlet *in = c_inlet_new(o.x, o.x, ps_int, gensym("nosuchmethod"));
    EXPECT_TRUE(cap.contains(1, "doesn't understand \"nosuchmethod\""));
    // The missing method was reported when the inlet was made. The capture is emptied to show that
    // a later message is dropped without a second report.
    cap.clear();
    EXPECT_EQ(send(in, "int", {L(1)}), "");
    EXPECT_EQ(cap.count(), 0u);
}

TEST(Inlet, CheckinAcceptsMatchingAndConvertibleTypes)
{
    Owner o;
    // 0 means that the connection is allowed and 1 that it is refused. The check isn't symmetric:
    // an int inlet takes a list, but a list inlet refuses an int.
    struct Case {
        const char *inlet_type;
        const char *outlet_type;
        long refused;
    } cases[] = {
        {nullptr, "bang", 0}, {"int", "int", 0},   {"int", "float", 0},  {"float", "int", 0},
        {"int", "list", 0},   {"float", "list", 0}, {"bang", "int", 1},  {"int", "bang", 1},
        {"list", "int", 1},   {"foo", "bar", 1},    {"bang", "list", 1}, {"signal", "signal", 0},
    };
    for (auto &k : cases) {
        t_inlet *in = inlet_new(o.x, k.inlet_type);
        EXPECT_EQ(inlet_checkin(in, gensym(k.outlet_type)), k.refused)
            << (k.inlet_type ? k.inlet_type : "untyped") << " <- " << k.outlet_type;
        t_atom s{};
        atom_setsym(&s, gensym(k.outlet_type));
        // The "checkin" message must agree with the direct call. Its result comes back as a
        // pointer, so it is cast through an integer of pointer size.
        EXPECT_EQ((long)(t_ptr_int)typedmess((t_object *)in, gensym("checkin"), 1, &s), k.refused);
    }
}

TEST(Inlet, IncomingConnectionsAreRecordedAndRemoved)
{
    Owner o, sender;
    t_inlet *in = inlet_new(o.x, nullptr);
    t_outlet *out = c_outlet_new(sender.x, nullptr);
    ASSERT_NE(out, nullptr);
    t_dll *node = dll_new(nullptr);
    ConsoleCapture cap;

    // A call with a node records a cord, the node in d_who and the outlet in d_fn. A call with
    // null removes one record of that outlet.
    inlet_notify(in, out, node);
    ASSERT_NE(in->i_dll, nullptr);
    EXPECT_EQ(in->i_dll->d_who, (t_object *)node);
    EXPECT_EQ(in->i_dll->d_fn, (method)out);

    inlet_notify(in, out, node);
    EXPECT_TRUE(cap.contains(3, "inlet_notify: already in table"));
    // A repeated cord is reported but still recorded. That is why two removals are needed below
    // before the list is empty.
    ASSERT_NE(in->i_dll->d_next, nullptr);

    inlet_print(in);
    EXPECT_TRUE(cap.contains(0, "inlet: inlet_owner inlet_owner"));

    inlet_notify(in, (t_outlet *)o.x, node);
    EXPECT_TRUE(cap.contains(1, "inlet: can only be connected to outlets"));

    inlet_notify(in, out, nullptr);
    inlet_notify(in, out, nullptr);
    EXPECT_EQ(in->i_dll, nullptr);
    cap.clear();
    inlet_notify(in, out, nullptr);
    EXPECT_TRUE(cap.contains(3, "disconnect: not in inlet"));
    EXPECT_TRUE(cap.contains(0, "inlet:"));
    object_free(node);
}

TEST(Inlet, FreeingAConnectedInletDropsItsCords)
{
    Owner o, sender;
    t_inlet *in = intin(o.x, 1);
    t_outlet *out = c_outlet_new(sender.x, ps_int);
    ASSERT_EQ(outlet_add(out, (t_object *)in), 0);
    EXPECT_EQ(outlet_get(out), (t_object *)in);
    // Freeing the inlet must also take it out of the outlet's cords, or the outlet would go on
    // sending to a freed object.
    freeobject((t_object *)in);
    EXPECT_EQ(outlet_get(out), nullptr);
    EXPECT_EQ(inlet_count(o.x), 1);
    g_seen.clear();
    outlet_int(out, 3);
    EXPECT_EQ(g_seen, "");
}

TEST(Inlet, FreeingTheOwnerFreesEveryInlet)
{
    auto *x = (t_object *)object_alloc(owner_class());
    t_inlet *ins[] = {intin(x, 1), floatin(x, 1), inlet_new(x, nullptr), inlet_append(x, x, nullptr, nullptr)};
    // The four kinds of inlet and the owner make five. The pointers are kept only to ask whether
    // the inlets are still alive, and must not be used otherwise after the owner is freed.
    EXPECT_EQ(inlet_count(x), 5);
    freeobject(x);
    for (t_inlet *in : ins)
        EXPECT_FALSE(object_isalive(in));
}

TEST(Inlet, InletFreedAwayFromItsOwnerListIsReported)
{
    Owner o;
    t_inlet *in = inlet_new(o.x, nullptr);
    // Emptying the slot by hand means that the inlet can't find itself in the chain when it is
    // freed. The owner no longer refers to it either, so the inlet is freed once, by the call
    // below.
    o.x->o_inlet = nullptr;   // the list lost track of it
    ConsoleCapture cap;
    freeobject((t_object *)in);
    EXPECT_TRUE(cap.contains(3, "inlet: inlet_owner: didn't find it"));
}
