// Objects: allocation, the freeing order, references, liveness and cloning.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_runtime.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/liveness_runtime.h"

namespace {

// Follows kernel objects from allocation to their last free, with small classes registered in the
// nobox name space. The free and notify methods of t_owner append to this shared list, so a test
// reads the order of steps as strings; tests that inspect the list clear it first. owner_class and
// plain_class keep their class in a static and register it once, while fromdict_class makes a new
// class per call for the tests that create objects from argument lists. The last test frees an
// object while another thread holds the timer region.
std::vector<std::string> g_events;

struct t_owner {
    t_object ob;
    void *obex;
    long value;
};

// Records that it ran and releases nothing, since the object's memory is object_free's to give
// back.
void owner_free(t_owner *x)
{
    g_events.push_back("free method");
}

// Keeps the message name alone; an object attached to itself records "notified free" when it is
// freed.
void *owner_notify(t_owner *x, t_symbol *sender_name, t_symbol *msg, void *sender, void *data)
{
    g_events.push_back(std::string("notified ") + msg->s_name);
    return nullptr;
}

// This class has a free method and no object_clone method, in contrast to plain_class; the generic
// clone refuses its instances.
t_class *owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objowner", nullptr, (method)owner_free, sizeof(t_owner), nullptr, 0);
        class_obexoffset_set(k, offsetof(t_owner, obex));
        class_addmethod(k, (method)owner_notify, "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct t_plain {
    t_object ob;
    void *obex;
    long a;
    double b;
};

// No free method is given, and the generic clone is installed as object_clone, which is how the
// object_clone call in the test reaches it.
t_class *plain_class()
{
    static t_class *c = [] {
        t_class *k = class_new("objplain", nullptr, nullptr, sizeof(t_plain), nullptr, 0);
        class_obexoffset_set(k, offsetof(t_plain, obex));
        class_addmethod(k, (method)object_clone_generic, "object_clone", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST(Object, AllocationWritesHeaderAndZeroesTheRest)
{
    auto *x = (t_owner *)object_alloc(owner_class());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->ob.o_magic, OBJECT_MAGIC);
    EXPECT_EQ(ob_class(x), owner_class());
    EXPECT_EQ(x->ob.o_inlet, nullptr);
    EXPECT_EQ(x->ob.o_outlet, nullptr);
    EXPECT_EQ(x->value, 0);
    EXPECT_NE(object_obex_get(x), nullptr);   // the class keeps an extension at a fixed place
    EXPECT_TRUE(object_isalive(x));
    object_free(x);
    // The pointer is still passed after the free, so liveness has to be answered from the address
    // alone.
    EXPECT_FALSE(object_isalive(x));
    EXPECT_EQ(object_alloc(nullptr), nullptr);
}

TEST(Object, RetainedObjectSurvivesOneFree)
{
    g_events.clear();
    auto *x = (t_owner *)object_alloc(owner_class());
    // Retaining adds a second holder. The first free takes one away without running the free
    // method, and the second takes the object apart.
    ASSERT_EQ(object_retain(x), 0);
    object_free(x);
    EXPECT_TRUE(object_isalive(x));
    EXPECT_TRUE(g_events.empty());
    object_free(x);
    EXPECT_FALSE(object_isalive(x));
    EXPECT_EQ(g_events, std::vector<std::string>{"free method"});
}

TEST(Object, FreeingTellsClientsBeforeTheFreeMethodRuns)
{
    g_events.clear();
    auto *x = (t_owner *)object_alloc(owner_class());
    ASSERT_EQ(object_register(gensym("nobox"), gensym("objorder"), x), x);
    ASSERT_EQ(object_attach(gensym("nobox"), gensym("objorder"), x), x);   // self-notification
    // One free is enough here: a first registration shares the hold from allocation, and attaching
    // adds none.
    object_free(x);
    EXPECT_FALSE(object_isalive(x));
    // Other messages may arrive between the two, so the test fixes just the first and the last
    // event and not the total.
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events.front(), "notified free");
    EXPECT_EQ(g_events.back(), "free method");
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("objorder")), nullptr);
}

TEST(Object, FreeingABadPointerIsReportedAndChangesNothing)
{
    t_owner fake = {};
    // The header is filled in by hand to resemble a real instance of the class, so the class
    // pointer and magic number cannot give the object away.
    fake.ob.o_messlist = owner_class()->c_messlist + 1;
    fake.ob.o_magic = OBJECT_MAGIC;   // looks alive but was never made by the kernel
    ConsoleCapture console;
    // The refusal still returns 0, so the console message and the unchanged magic number are the
    // evidence. A null pointer gets an error code of its own.
    EXPECT_EQ(object_free(&fake), 0);
    EXPECT_TRUE(console.mentions(0, "bad object"));
    EXPECT_EQ(fake.ob.o_magic, OBJECT_MAGIC);
    EXPECT_EQ(object_free(nullptr), ERR_INVALID_PTR);
}

TEST(Object, ASecondFreeOfTheSameObjectIsRefused)
{
    auto *x = (t_owner *)object_alloc(owner_class());
    object_free(x);
    // Capture begins after the first free, so the message found below can come from the second one
    // alone.
    ConsoleCapture console;
    freeobject((t_object *)x);   // the registry knows it is gone; its memory is not read
    EXPECT_TRUE(console.mentions(0, "bad object"));
}

TEST(Object, GenericCloneCopiesPlainObjectsWithTheirOwnExtension)
{
    auto *x = (t_plain *)object_alloc(plain_class());
    x->a = 17;
    x->b = 2.5;
    auto *y = (t_plain *)object_clone((t_object *)x);
    ASSERT_NE(y, nullptr);
    EXPECT_NE(y, x);
    EXPECT_EQ(y->a, 17);
    EXPECT_EQ(y->b, 2.5);
    // A byte-for-byte copy would leave both objects with the same extension pointer, and freeing
    // both would release it twice; the clone must have a different one.
    EXPECT_NE(y->obex, nullptr);
    EXPECT_NE(y->obex, x->obex);
    object_free(x);
    object_free(y);   // each frees its own extension once
}

TEST(Object, GenericCloneRefusesObjectsThatOwnData)
{
    auto *x = (t_owner *)object_alloc(owner_class());
    ConsoleCapture console;
    // Called directly because this class does not install a clone method, so the refusal is that
    // of the generic clone itself.
    EXPECT_EQ(object_clone_generic((t_object *)x), nullptr);
    EXPECT_EQ(console.lines(1).size(), 1u);
    object_free(x);
}

TEST(Object, FreeingIsReportedWhileItRuns)
{
    // Static so that the lambda, which becomes a plain function pointer and cannot capture, can
    // reach it. The initial -1 would remain if the free method never ran.
    static long seen_within = -1;
    struct t_probe {
        t_object ob;
    };
    static t_class *c = [] {
        t_class *k = class_new("objwithin", nullptr,
                               (method)+[](t_probe *) { seen_within = within_freeobject(); }, sizeof(t_probe),
                               nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    EXPECT_EQ(within_freeobject(), 0);
    object_free(object_alloc(c));
    EXPECT_EQ(seen_within, 1);
    EXPECT_EQ(within_freeobject(), 0);
}

namespace {

struct t_fromdict {
    t_object ob;
    t_atom_long foo;
};

// The tests reset this to -1 before creating an object, so a stdargs method that was not called
// differs from one called with zero atoms.
long g_stdargs_count = -1;
// Several classes share one constructor, so the test must set this to the wanted class before it
// creates an object.
t_class *g_fromdict_class = nullptr;

// Receives the plain arguments apart from the constructor and notes how many there were.
void *fromdict_stdargs(struct dictionary *d, t_symbol *, long ac, t_atom *)
{
    g_stdargs_count = ac;
    return nullptr;
}

// The arguments arrive packed in a dictionary, so the constructor unpacks that first and makes no
// object without it. An argument such as "@foo 3" is found there under the key foo.
void *fromdict_new(t_symbol *, long ac, t_atom *av)
{
    auto *d = (t_dictionary *)object_dictionaryarg(ac, av);
    if (!d)
        return nullptr;
    auto *x = (t_fromdict *)object_alloc(g_fromdict_class);
    dictionary_getlong(d, gensym("foo"), &x->foo);
    return x;
}

// The flag makes the kernel hand the constructor a dictionary, and it is set before the class is
// registered. Nothing is cached here, so callers pass a name not yet in use.
t_class *fromdict_class(const char *name, long extra_flags)
{
    t_class *c = class_new(name, (method)fromdict_new, nullptr, sizeof(t_fromdict), nullptr, ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY | extra_flags;
    class_addmethod(c, (method)fromdict_stdargs, "stdargs", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

TEST(Object, DictionaryClassesGetPlainArgumentsAndAttributeArguments)
{
    t_atom args[4];
    atom_setlong(args, 1);
    atom_setlong(args + 1, 2);
    atom_setsym(args + 2, gensym("@foo"));
    atom_setlong(args + 3, 3);

    // The list is 1 2 @foo 3. By default stdargs gets the two atoms before the first attribute
    // word; with the extra flag it gets all four. foo must be 3 in both cases.
    struct Case {
        const char *name;
        long flags;
        long stdargs_count;
    } cases[] = {{"objfromdict", 0, 2}, {"objfromdictall", CLASS_FLAG_STDARGS_ALL, 4}};
    for (const Case &k : cases) {
        g_fromdict_class = fromdict_class(k.name, k.flags);
        g_stdargs_count = -1;
        auto *x = (t_fromdict *)object_new_typed(gensym("nobox"), gensym(k.name), 4, args);
        ASSERT_NE(x, nullptr) << k.name;
        EXPECT_EQ(g_stdargs_count, k.stdargs_count) << k.name;
        EXPECT_EQ(x->foo, 3) << k.name;
        object_free(x);
    }
}

TEST(Object, AClassFoundOnceMakesWhatItsNameMakes)
{
    t_atom args[3];
    atom_setlong(args, 1);
    atom_setsym(args + 1, gensym("@foo"));
    atom_setlong(args + 2, 5);
    // The lookup comes first so that running the test again in the same process reuses the
    // registered class.
    g_fromdict_class = class_getifloaded(gensym("nobox"), gensym("objfromdictonce"));
    if (!g_fromdict_class)
        g_fromdict_class = fromdict_class("objfromdictonce", 0);
    g_stdargs_count = -1;
    // The class is given directly, but the list 1 @foo 5 is still split: one plain argument for
    // stdargs and 5 for foo.
    auto *x = (t_fromdict *)object_new_typed_ofclass(g_fromdict_class, gensym("objfromdictonce"), 3, args, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(g_stdargs_count, 1);
    EXPECT_EQ(x->foo, 5);
    EXPECT_EQ(object_class(x), g_fromdict_class);
    object_free(x);
    EXPECT_EQ(object_new_typed_ofclass(nullptr, gensym("objfromdictonce"), 3, args, 0), nullptr);
}

TEST(Object, EveryHolderOfARegisteredObjectNeedsItsOwnFree)
{
    // Registered twice under one name and retained once: three holders.
    g_events.clear();
    // The hold from allocation becomes that of the first registration, so the holders number 1 + 1
    // + 1 = 3 and not four.
    auto *x = (t_owner *)object_alloc(owner_class());
    ASSERT_EQ(object_register(gensym("nobox"), gensym("objholders"), x), x);
    ASSERT_EQ(object_register(gensym("nobox"), gensym("objholders"), x), x);
    ASSERT_EQ(object_retain(x), 0);
    object_free(x);
    object_free(x);
    EXPECT_TRUE(object_isalive(x)) << "the retainer still holds it";
    EXPECT_TRUE(g_events.empty());
    object_free(x);
    EXPECT_FALSE(object_isalive(x));
    EXPECT_EQ(g_events, std::vector<std::string>{"free method"});

    // Retained and registered once: two holders.
    auto *y = (t_owner *)object_alloc(owner_class());
    ASSERT_EQ(object_register(gensym("nobox"), gensym("objholders2"), y), y);
    ASSERT_EQ(object_retain(y), 0);
    object_free(y);
    EXPECT_TRUE(object_isalive(y));
    object_free(y);
    EXPECT_FALSE(object_isalive(y));
    // The name must vanish with the object, or a later lookup would return a dead pointer.
    EXPECT_EQ(object_findregistered(gensym("nobox"), gensym("objholders2")), nullptr);
}

// A queued call holds an object's serial and runs it under the global timer
// region on another thread. Freeing the object, even one with nothing to
// clean up, waits for such a call to finish.
TEST(Object, FreeingAnObjectWhoseSerialWasTakenWaitsForTheTimerRegion)
{
    auto *x = (t_object *)object_alloc(plain_class());
    // Asking for the serial is part of the setup: it marks the object as one a queued call may
    // still refer to, and so one whose free has to wait.
    ASSERT_NE(liveness_serial(x), 0u);
    std::atomic<bool> inside{false}, finished{false};
    std::thread call([&] {
        critical_enter(0);
        inside.store(true);
        // The pause keeps the region occupied well after the main thread is let go, so a free that
        // did not wait would return while finished is still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished.store(true);
        critical_exit(0);
    });
    // Without this wait the free could run before the other thread entered the region, and the
    // test would fail or prove nothing.
    while (!inside.load())
        std::this_thread::yield();
    object_free(x);
    EXPECT_TRUE(finished.load());
    EXPECT_FALSE(object_isalive(x));
    // The thread uses local variables of this test and must be joined before they and the thread
    // object are destroyed.
    call.join();
}
