// send, receive and value made from box texts: messages by name, shared
// values, the hub's lifetime, names taken by other objects, preset capture,
// receivers under a scheduler of their own fed from another thread, and
// sends from another thread while receivers come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "builtin_fixture.h"
#include "console_capture.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/obex.h"
#include "core/sched/scheduler.h"
#include "internals/hubs/hubs.h"
#include "patcher_fixtures.h"

using HubsTest = BuiltinTest;

namespace {

t_through *hub_of(const char *name)
{
    t_object *bound = gensym(name)->s_thing;
    return bound && through_is(bound) ? (t_through *)bound : nullptr;
}

} // namespace

TEST_F(HubsTest, SendReachesEveryReceiveNewestFirst)
{
    t_object *s = make("s hubs_a");
    connect(make("r hubs_a"), 0, probe("first"), 0);
    connect(make("receive hubs_a"), 0, probe("second"), 0);
    connect(make("r hubs_other"), 0, probe("other"), 0);
    send(s, 0, "5");
    send(s, 0, "1.5");
    send(s, 0, "1 2");
    send(s, 0, "foo bar");
    send(s, 0, "bang");
    EXPECT_EQ(log(), (Lines{"second: int 5", "first: int 5", "second: float 1.5", "first: float 1.5",
                            "second: list 1 2", "first: list 1 2", "second: foo bar", "first: foo bar",
                            "second: bang", "first: bang"}));

    // Whatever reaches the name's bound object directly goes the same way.
    t_atom a = L(3);
    typedmess(gensym("hubs_a")->s_thing, gensym("int"), 1, &a);
    EXPECT_EQ(log(), (Lines{"second: int 3", "first: int 3"}));
}

TEST_F(HubsTest, NothingIsKeptForLaterReceivers)
{
    t_object *s = make("send hubs_b");
    send(s, 0, "1");
    connect(make("r hubs_b"), 0, probe("late"), 0);
    EXPECT_TRUE(log().empty());
    send(s, 0, "2");
    EXPECT_EQ(log(), (Lines{"late: int 2"}));
}

TEST_F(HubsTest, ReceiveWithoutANameListensAfterSet)
{
    t_object *s = make("s hubs_c");
    t_object *r = make("r");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(inlet_count(r), 1);
    EXPECT_EQ(inlet_count(make("r hubs_c")), 0);
    connect(r, 0, probe("r"), 0);
    send(s, 0, "1");
    send(r, 0, "set hubs_c");
    send(s, 0, "2");
    send(r, 0, "set hubs_c");
    send(s, 0, "3");
    send(r, 0, "set");
    send(s, 0, "4");
    send(r, 0, "set hubs_c");
    send(s, 0, "5");
    EXPECT_EQ(log(), (Lines{"r: int 2", "r: int 3", "r: int 5"}));
}

TEST_F(HubsTest, ValuesOfOneNameShareTheStoredMessage)
{
    t_object *a = make("value hubs_d 1 2 3");
    t_object *b = make("v hubs_d");
    connect(b, 0, probe("b"), 0);
    const std::pair<const char *, const char *> cases[] = {
        {"bang", "b: list 1 2 3"},  {"5", "b: int 5"},          {"2.5", "b: float 2.5"},
        {"symbol bar", "b: symbol bar"}, {"foo", "b: foo"},     {"baz 1 2", "b: baz 1 2"},
        {"7 8", "b: list 7 8"},     {"list 4", "b: int 4"},
    };
    for (auto [stored, out] : cases) {
        if (strcmp(stored, "bang") != 0)
            send(a, 0, stored);
        EXPECT_TRUE(log().empty()) << "storing sends nothing: " << stored;
        send(b, 0, "bang");
        EXPECT_EQ(log(), (Lines{out})) << stored;
    }
}

TEST_F(HubsTest, TheHubLivesWhileAnObjectOfItsNameLives)
{
    t_object *v = make("v hubs_e 9");
    t_object *s = make("s hubs_e");
    t_object *r = make("r hubs_e");
    ASSERT_TRUE(v && s && r);
    ASSERT_NE(hub_of("hubs_e"), nullptr);
    EXPECT_EQ(hub_of("hubs_e")->t_usecount, 3);
    for (t_object *x : {v, s, r}) {
        object_free(x);
        m_made.erase(std::find(m_made.begin(), m_made.end(), x));
    }
    EXPECT_EQ(gensym("hubs_e")->s_thing, nullptr);

    t_object *fresh = make("v hubs_e");
    connect(fresh, 0, probe("fresh"), 0);
    send(fresh, 0, "bang");
    EXPECT_TRUE(log().empty());
}

TEST_F(HubsTest, NamesTakenByOtherObjectsAndBadArguments)
{
    gensym("hubs_taken")->s_thing = probe("owner");
    ConsoleCapture cap;
    for (const char *box : {"s hubs_taken", "r hubs_taken", "v hubs_taken"}) {
        EXPECT_EQ(make(box), nullptr) << box;
        EXPECT_TRUE(cap.contains(1, "hubs_taken: already exists")) << box;
    }
    t_object *r = make("r hubs_free");
    send(r, 0, "set hubs_taken");
    gensym("hubs_taken")->s_thing = nullptr;
    EXPECT_NE(hub_of("hubs_free"), nullptr) << "a refused set keeps the old name";

    for (const char *box : {"v", "v 3"}) {
        EXPECT_EQ(make(box), nullptr) << box;
        EXPECT_TRUE(cap.contains(1, "value: new: missing or bad arguments")) << box;
    }
}

TEST_F(HubsTest, LongValuesComeBackWhole)
{
    // Beyond 4,095 atoms, where a 16-bit size would overflow.
    const long n = 5000;
    std::vector<t_atom> atoms(n);
    for (long i = 0; i < n; i++)
        atom_setlong(&atoms[i], i);
    t_object *a = make("v hubs_f");
    typedmess(a, gensym("list"), n, atoms.data());
    EXPECT_EQ(hub_of("hubs_f")->t_count, n);

    t_object *b = make("v hubs_f");
    connect(b, 0, probe("b"), 0);
    send(b, 0, "bang");
    Lines out = log();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("b: list 0 1 2 ", 0), 0u);
    EXPECT_EQ(out[0].substr(out[0].size() - 10), " 4998 4999");

    // A count past 65,535 is kept in full, not wrapped.
    std::vector<t_atom> more(70000, atoms[1]);
    typedmess(a, gensym("list"), (long)more.size(), more.data());
    EXPECT_EQ(hub_of("hubs_f")->t_count, 70000);
}

TEST_F(HubsTest, PresetCaptureWritesEntriesInTheSendsName)
{
    t_object *s = make("s hubs_g");
    t_object *r = make("r hubs_g");
    connect(r, 0, make("pack 1 2"), 0);
    // An entry longer than 255 atoms is copied whole.
    std::string text = "pack";
    for (int i = 0; i < 300; i++)
        text += " " + std::to_string(i);
    connect(r, 0, make(text.c_str()), 0);

    t_binbuf *kept = binbuf_new();
    t_object *saved = gensym("_preset")->s_thing;
    gensym("_preset")->s_thing = (t_object *)kept;
    send(s, 0, "preset");
    gensym("_preset")->s_thing = saved;
    EXPECT_EQ(gensym("_preset")->s_thing, saved);

    long argc = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(atom_setbinbuf(&argc, &argv, kept), 0);
    ASSERT_EQ(argc, 303 + 1 + 5 + 1);
    // The pack connected last answers first.
    EXPECT_EQ(argv[0].a_w.w_obj, s);
    EXPECT_STREQ(argv[1].a_w.w_sym->s_name, "send");
    EXPECT_STREQ(argv[2].a_w.w_sym->s_name, "list");
    EXPECT_EQ(argv[302].a_w.w_long, 299);
    EXPECT_EQ(argv[303].a_type, ATOMTYPE_SEMI);
    EXPECT_EQ(argv[304].a_w.w_obj, s);
    EXPECT_EQ(atoms_text(4, argv + 305), "send list 1 2");
    EXPECT_EQ(argv[309].a_type, ATOMTYPE_SEMI);
    sysmem_freeptr(argv);
    binbuf_free(kept);
}

// Two patchers, each running under a scheduler of its own: a receive in one
// gets what a send in the other sends from another thread through a
// one-shot on its own scheduler; receivers of the main hub get it at once.
TEST_F(HubsTest, ReceiversInAPatcherWithItsOwnSchedulerGetMessagesThroughIt)
{
    Patcher sending, receiving;
    t_scheduler *theirs = scheduler_new();
    t_scheduler *mine = scheduler_new();
    ASSERT_EQ(object_obex_storeflags(sending.get(), gensym("#S"), &theirs->s_ob, ITEMFLAG_KEEP), 0);
    ASSERT_EQ(object_obex_storeflags(receiving.get(), gensym("#S"), &mine->s_ob, ITEMFLAG_KEEP), 0);
    t_symbol *pound_p = gensym("#P");
    t_object *saved = pound_p->s_thing;

    t_object *on_main = make("r hubs_h");
    connect(on_main, 0, probe("main"), 0);
    pound_p->s_thing = (t_object *)receiving.get();
    t_object *on_mine = make("r hubs_h");
    pound_p->s_thing = (t_object *)sending.get();
    t_object *sender = make("s hubs_h");
    pound_p->s_thing = saved;
    connect(on_mine, 0, probe("mine"), 0);
    t_through *hub = hub_of("hubs_h");
    ASSERT_NE(through_findpeer(hub, mine), nullptr);
    EXPECT_EQ(through_findpeer(hub, theirs), nullptr);

    // From the main thread everything goes at once.
    send(sender, 0, "1");
    EXPECT_EQ(log(), (Lines{"main: int 1", "mine: int 1"}));

    std::thread other([&] {
        send(sender, 0, "2");
        send(sender, 0, "preset");   // dropped by the hubs of other schedulers
    });
    other.join();
    EXPECT_EQ(log(), (Lines{"main: int 2"}));

    std::thread runner([&] {
        scheduler_run(mine, 1.0);
        scheduler_set(nullptr);
    });
    runner.join();
    EXPECT_EQ(log(), (Lines{"mine: int 2"}));

    for (t_object *x : {on_mine, sender, on_main}) {
        object_free(x);
        m_made.erase(std::find(m_made.begin(), m_made.end(), x));
    }
    EXPECT_EQ(gensym("hubs_h")->s_thing, nullptr);
    object_free(mine);
    object_free(theirs);
}

namespace {

// Counts the ints that reach it, from any thread, and those that reach it
// while *closed is set.
struct Tally {
    t_object ob;
    std::atomic<long> *count;
    std::atomic<long> *late;
    std::atomic<bool> *closed;
};

void tally_int(Tally *x, t_atom_long)
{
    x->count->fetch_add(1, std::memory_order_relaxed);
    if (x->closed && x->closed->load())
        x->late->fetch_add(1, std::memory_order_relaxed);
}

t_class *tally_class()
{
    static t_class *c = [] {
        t_class *k = class_new("hubstally", nullptr, nullptr, sizeof(Tally), nullptr, 0);
        class_addmethod(k, (method)tally_int, "int", ATOMTYPE_LONG, 0);
        return k;
    }();
    return c;
}

} // namespace

// A thread sends through a hub while the main thread makes and frees
// receivers of its name: every message reaches the receiver that stays, and
// none reaches a receiver once it is freed (it would be read after its
// memory went; the sanitizer builds report that too).
TEST_F(HubsTest, SendsFromAnotherThreadWhileReceiversComeAndGo)
{
    std::atomic<long> kept{0}, passing{0}, late{0};
    std::atomic<bool> gone{false};
    auto tally = [&](std::atomic<long> &count, std::atomic<bool> *closed) {
        auto *t = (Tally *)object_alloc(tally_class());
        t->count = &count;
        t->late = &late;
        t->closed = closed;
        m_made.push_back(&t->ob);
        return &t->ob;
    };
    t_object *keeper = tally(kept, nullptr);
    t_object *comer = tally(passing, &gone);
    t_object *sender = make("s hubs_i");
    connect(make("r hubs_i"), 0, keeper, 0);

    constexpr long k_sends = 50000;
    std::atomic<bool> done{false};
    t_symbol *int_sym = gensym("int");
    std::thread other([&] {
        t_atom a = L(1);
        for (long i = 0; i < k_sends; i++)
            typedmess(sender, int_sym, 1, &a);
        done = true;
    });
    long cycles = 0;
    while (!done || cycles < 10) {
        t_object *r = make("r hubs_i");
        connect(r, 0, comer, 0);
        object_free(r);
        m_made.pop_back();
        gone = true;
        std::this_thread::yield();
        gone = false;
        cycles++;
    }
    other.join();
    EXPECT_EQ(kept.load(), k_sends);
    EXPECT_LE(passing.load(), k_sends);
    EXPECT_EQ(late.load(), 0) << "messages reached a freed receiver";
    EXPECT_EQ(hub_of("hubs_i")->t_usecount, 2) << "the send and the receive that stayed";
}
