// Proxy inlets: every kind of message reaches the owner's methods through a
// proxy, the inlet number is known during the call (nested calls included)
// and only on the delivering thread, and the errors of a missing method.
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "atoms.h"
#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/proxy.h"

namespace {

// The object header comes first, so a pointer to the header and one to the whole struct share an
// address, which the casts in Owner rely on.
struct t_powner {
    t_object ob;
    long in;          // where the proxies write their number
    // Slot 0 holds the proxy for inlet 1 and slot 1 the one for inlet 2. A null slot means that
    // proxy is already freed.
    void *proxies[2];
};

// Guards g_seen while two threads deliver at once. It is not recursive, so it must never be held
// while g_during runs: a hook may send again and re-enter record().
std::mutex g_lock;
std::vector<std::string> g_seen;
// Runs at the start of every method of the owner, before it records.
std::function<void(t_powner *)> g_during;

// Puts a space before each atom, so an empty list gives an empty string. Floats keep three
// characters: 2.5 becomes "2.500000" and then "2.5", but 12.5 would give "12.", so test values
// need one digit before the point.
std::string atoms_text(long ac, const t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; i++) {
        text += ' ';
        if (av[i].a_type == ATOMTYPE_LONG)
            text += std::to_string(av[i].a_w.w_long);
        else if (av[i].a_type == ATOMTYPE_FLOAT)
            text += std::to_string(av[i].a_w.w_float).substr(0, 3);
        else if (av[i].a_type == ATOMTYPE_SYMBOL)
            text += av[i].a_w.w_sym->s_name;
    }
    return text;
}

// Records what arrived, with the inlet number and the owner's number field.
void record(t_powner *x, const std::string &what)
{
    // The hook runs before the line is built. Messages it sends are therefore recorded ahead of
    // this one, and the numbers read below show whether the nested calls put this call's values
    // back.
    if (g_during)
        g_during(x);
    std::string line = what + " @" + std::to_string(proxy_getinlet(&x->ob)) + " loc=" + std::to_string(x->in);
    std::lock_guard<std::mutex> guard(g_lock);
    g_seen.push_back(line);
}

void *own_bang(t_powner *x)
{
    record(x, "bang");
    return nullptr;
}
void *own_int(t_powner *x, t_atom_long n)
{
    record(x, "int " + std::to_string(n));
    return nullptr;
}
void *own_float(t_powner *x, double f)
{
    record(x, "float " + std::to_string(f).substr(0, 3));
    return nullptr;
}
// Serves both the list and the anything registration. Symbols are unique per name, so comparing
// pointers is enough to tell a list from any other selector.
void *own_gimme(t_powner *x, t_symbol *s, long ac, t_atom *av)
{
    record(x, std::string(s == ps_list ? "list" : "anything " + std::string(s->s_name)) + atoms_text(ac, av));
    return nullptr;
}
void *own_foo(t_powner *x, t_atom_long a, t_atom_long b)
{
    record(x, "foo " + std::to_string(a) + " " + std::to_string(b));
    return nullptr;
}
void *own_mapped(t_powner *x, t_symbol *s, long ac, t_atom *av)
{
    record(x, "mapped " + std::string(s->s_name) + atoms_text(ac, av));
    return nullptr;
}

// Runs as the class's free function. Skipping null slots lets a test free one proxy early without
// a second free here.
void owner_free(t_powner *x)
{
    for (void *p : x->proxies)
        if (p)
            object_free(p);
}

// An old-style owner with a method for every message kind.
t_messlist **full_class()
{
    // The class is built on the first call and shared afterwards. The address of this variable
    // goes to c_install and back to the caller, so it must be static.
    static t_messlist *s_var = nullptr;
    if (!s_var) {
        c_setup(nullptr, gensym("proxy_owner"), 0, gensym("proxy_owner"));
        c_new(gensym("proxy_owner"), as_method(owner_free), sizeof(t_powner), 0, 0);
        addbang(as_method(own_bang));
        addint(as_method(own_int));
        addfloat(as_method(own_float));
        addlist(as_method(own_gimme));
        addmess(as_method(own_foo), "foo", ATOMTYPE_LONG, ATOMTYPE_LONG, 0);
        addmess(as_method(own_mapped), "mapped", ATOMTYPE_CANT, 0);
        addanything(as_method(own_gimme));
        c_install(&s_var);
    }
    return &s_var;
}

// An owner with neither bang, int, float nor list methods.
t_messlist **bare_class()
{
    static t_messlist *s_var = nullptr;
    if (!s_var) {
        c_setup(nullptr, gensym("proxy_bare"), 0, gensym("proxy_bare"));
        c_new(gensym("proxy_bare"), as_method(owner_free), sizeof(t_powner), 0, 0);
        addanything(as_method(own_gimme));
        c_install(&s_var);
    }
    return &s_var;
}

// An owner with proxies 1 and 2 (made right to left), and a free-standing
// outlet corded to each of its extra inlets.
struct Owner {
    t_powner *x;
    // Indexed by inlet number. Entry 0 stays null because the leftmost inlet has no proxy; tests
    // message the owner directly for it.
    t_outlet *to[3] = {};

    explicit Owner(t_messlist **cls = full_class(), bool with_location = true)
    {
        x = (t_powner *)c_newobject(*cls);
        // A nonzero start value makes the reset by proxy_new visible. Without a location the field
        // simply stays 42.
        x->in = 42;
        long *loc = with_location ? &x->in : nullptr;
        x->proxies[1] = proxy_new(x, 2, loc);
        x->proxies[0] = proxy_new(x, 1, loc);
        for (int n = 1; n <= 2; n++) {
            to[n] = c_outlet_new(nullptr, nullptr);
            // The cord ends at the inlet, not at the owner, so a send has to pass through the
            // proxy to reach a method.
            outlet_add(to[n], (t_object *)inlet_nth(&x->ob, n));
        }
    }
    ~Owner()
    {
        // These outlets were made without an owner, so they are freed here, and before the object
        // whose inlets they are corded to.
        for (t_outlet *o : to)
            if (o)
                outlet_free(o);
        freeobject(&x->ob);
    }
    t_object *ob() { return &x->ob; }
};

class Proxy : public ::testing::Test {
protected:
    void SetUp() override
    {
        proxy_init();
        proxy_init();   // a second start-up call changes nothing
        g_seen.clear();
        g_during = nullptr;
    }
    // Hooks capture locals of the test body by reference, and those no longer exist once the body
    // has returned.
    void TearDown() override { g_during = nullptr; }
};

} // namespace

TEST_F(Proxy, MadeRightToLeftAndNumberFieldReset)
{
    Owner o;
    EXPECT_EQ(o.x->in, 0);   // proxy_new clears the number field
    EXPECT_EQ(inlet_count(o.ob()), 3);
    EXPECT_EQ(((t_inlet *)inlet_nth(o.ob(), 1))->i_who, o.x->proxies[0]);
    EXPECT_EQ(((t_inlet *)inlet_nth(o.ob(), 2))->i_who, o.x->proxies[1]);
    // The symbol carries the function's address, cast to an object pointer. It is not an object
    // and must not be sent messages.
    EXPECT_EQ(gensym("__proxy_getinlet__")->s_thing, (t_object *)(void *)proxy_getinlet);
}

TEST_F(Proxy, NumberKnownOnlyDuringTheCall)
{
    Owner o;
    // With 5 rather than 0, putting the old value back can be told apart from merely clearing the
    // field.
    o.x->in = 5;
    // The owner's method returns null, so the 1 comes from the send and not from the method.
    EXPECT_EQ((t_ptr_int)outlet_bang(o.to[2]), 1);
    EXPECT_EQ(g_seen, std::vector<std::string>{"bang @2 loc=2"});
    EXPECT_EQ(o.x->in, 5);
    EXPECT_EQ(proxy_getinlet(o.ob()), 0);

    g_seen.clear();
    // No proxy takes part here, so the inlet reads 0 and the field keeps its 5.
    typedmess(o.ob(), ps_bang, 0, nullptr);   // the leftmost inlet
    EXPECT_EQ(g_seen, std::vector<std::string>{"bang @0 loc=5"});
}

TEST_F(Proxy, DeliversEveryMessageKindToTheOwner)
{
    struct Case {
        const char *name;
        std::function<void(t_outlet *)> send;
        const char *expected;
    };
    t_atom pair[2] = {L(1), L(2)};
    t_atom foo = S("foo");
    t_atom seven = L(7);
    const Case cases[] = {
        {"bang", [](t_outlet *o) { outlet_bang(o); }, "bang @1 loc=1"},
        {"int", [](t_outlet *o) { outlet_int(o, 3); }, "int 3 @1 loc=1"},
        {"float", [](t_outlet *o) { outlet_float(o, 2.5); }, "float 2.5 @1 loc=1"},
        {"list", [&](t_outlet *o) { outlet_list(o, ps_list, 2, pair); }, "list 1 2 @1 loc=1"},
        {"symbol", [&](t_outlet *o) { outlet_anything(o, ps_symbol, 1, &foo); }, "anything symbol foo @1 loc=1"},
        {"typed", [&](t_outlet *o) { outlet_anything(o, gensym("foo"), 2, pair); }, "foo 1 2 @1 loc=1"},
        {"anything", [&](t_outlet *o) { outlet_anything(o, gensym("bar"), 1, &seven); },
         "anything bar 7 @1 loc=1"},
    };
    // One owner serves all the cases, so a number left behind by one kind of message would show up
    // in the check after it.
    Owner o;
    for (const Case &c : cases) {
        g_seen.clear();
        c.send(o.to[1]);
        EXPECT_EQ(g_seen, std::vector<std::string>{c.expected}) << c.name;
        EXPECT_EQ(o.x->in, 0) << c.name;
    }
}

TEST_F(Proxy, AnythingMapReceivesTheIncomingSelector)
{
    Owner o;
    t_atom map = S("mapped");
    // The map is set on the proxy itself, not on the owner. The mapped method then receives "bar"
    // as its selector, not "mapped".
    typedmess((t_object *)o.x->proxies[0], gensym("anythingmap"), 1, &map);
    t_atom seven = L(7);
    outlet_anything(o.to[1], gensym("bar"), 1, &seven);
    outlet_bang(o.to[1]);   // the four basic messages still go to their own methods
    EXPECT_EQ(g_seen, (std::vector<std::string>{"mapped bar 7 @1 loc=1", "bang @1 loc=1"}));
    // The other proxy has no map.
    outlet_anything(o.to[2], gensym("bar"), 1, &seven);
    EXPECT_EQ(g_seen.back(), "anything bar 7 @2 loc=2");
}

TEST_F(Proxy, NestedDeliveryRestoresTheOuterNumber)
{
    Owner o;
    Owner other;
    bool nested = false;
    g_during = [&](t_powner *x) {
        // Only the first call on this owner nests. Without the flag the inner int would run the
        // hook again and recurse without end.
        if (x != o.x || nested)
            return;
        nested = true;
        outlet_int(o.to[1], 9);         // same owner, inlet 1
        outlet_bang(other.to[2]);       // another object's proxy
        // Both inner deliveries have returned, so the outer number 2 must be back. The other owner
        // reads 0 although this thread is still inside a proxied call, because the number belongs
        // to one object.
        EXPECT_EQ(proxy_getinlet(o.ob()), 2);
        EXPECT_EQ(proxy_getinlet(other.ob()), 0);
        EXPECT_EQ(o.x->in, 2);
    };
    other.x->in = 0;
    outlet_bang(o.to[2]);
    // Inner calls finish first: the int on inlet 1, then the other owner's bang, and last the
    // outer bang that started it all.
    EXPECT_EQ(g_seen, (std::vector<std::string>{"int 9 @1 loc=1", "bang @2 loc=2", "bang @2 loc=2"}));
    EXPECT_EQ(o.x->in, 0);
    EXPECT_EQ(other.x->in, 0);
}

TEST_F(Proxy, OwnerWithoutMethodIsReported)
{
    Owner o(bare_class());
    ConsoleCapture cap;
    outlet_bang(o.to[1]);
    outlet_int(o.to[1], 1);
    outlet_float(o.to[2], 1.5);
    // The owner does have an anything method, yet these three kinds are not passed on to it:
    // g_seen later holds the list alone.
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"proxy_bare doesn't understand \"bang\"",
                                                      "proxy_bare doesn't understand \"int\"",
                                                      "proxy_bare doesn't understand \"float\""}));
    // Without a list method the list goes to typed dispatch, here the
    // owner's anything method.
    t_atom pair[2] = {L(1), L(2)};
    outlet_list(o.to[2], ps_list, 2, pair);
    EXPECT_EQ(g_seen, std::vector<std::string>{"list 1 2 @2 loc=2"});
}

TEST_F(Proxy, FreedProxyLeavesItsInletSilent)
{
    Owner o;
    object_free(o.x->proxies[0]);
    // Cleared so that owner_free does not free the same proxy again when the owner goes.
    o.x->proxies[0] = nullptr;
    ConsoleCapture cap;
    // The inlet and its cord outlive the proxy, so the send still returns 1, with no method called
    // and no error posted.
    EXPECT_EQ((t_ptr_int)outlet_bang(o.to[1]), 1);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(cap.count(), 0u);
    outlet_bang(o.to[2]);
    EXPECT_EQ(g_seen, std::vector<std::string>{"bang @2 loc=2"});
}

TEST_F(Proxy, EachThreadReadsItsOwnNumber)
{
    Owner o(full_class(), false);   // the shared number field is for one thread only
    constexpr int k_rounds = 50;
    // Three parties: the two delivering threads and the main thread. Each must arrive exactly
    // k_rounds times, or the others wait forever.
    std::barrier sync(3);
    // The row is the inlet number, so each thread writes a row of its own and needs no lock.
    long before[3][k_rounds] = {}, after[3][k_rounds] = {};
    // Each thread counts its own rounds, and the hook, running on the delivering thread, reads
    // that thread's count.
    thread_local int t_round = 0;
    g_during = [&](t_powner *x) {
        long n = proxy_getinlet(&x->ob);
        before[n][t_round] = n;
        sync.arrive_and_wait();   // both threads are inside their calls now
        // Read again once both deliveries have begun. A number shared between threads would by now
        // hold the other inlet's value in one of them.
        after[n][t_round] = proxy_getinlet(&x->ob);
    };
    auto deliver = [&](int inlet) {
        for (t_round = 0; t_round < k_rounds; t_round++)
            outlet_bang(o.to[inlet]);
    };
    std::thread one(deliver, 1), two(deliver, 2);
    long main_reads = 0;
    for (int r = 0; r < k_rounds; r++) {
        sync.arrive_and_wait();
        // This thread delivers nothing, so it must read 0 even while the other two are inside
        // calls on the same owner.
        main_reads += proxy_getinlet(o.ob());
    }
    // Both joins come before the arrays and g_seen are read, since those reads take no lock.
    one.join();
    two.join();
    EXPECT_EQ(main_reads, 0);
    for (int r = 0; r < k_rounds; r++) {
        EXPECT_EQ(before[1][r], 1);
        EXPECT_EQ(after[1][r], 1);
        EXPECT_EQ(before[2][r], 2);
        EXPECT_EQ(after[2][r], 2);
    }
    // Two threads of 50 rounds give 100 lines. Only the count is checked, because the order in
    // which the threads record varies.
    EXPECT_EQ(g_seen.size(), 2u * k_rounds);
}
