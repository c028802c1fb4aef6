// Time values: firing the owner's action after a value in tick or fixed
// units, quantizing, rate limiting, following the transport's tempo and
// time signature, the attribute kit with its transport attribute, the
// owner's "canschedule" and the setclock seam. Scheduler time is driven by
// the tests; the owner's transport is the master.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "seam_scope.h"
#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/memory/sysmem.h"
#include "scheduler_time.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/time.h"
#include "core/sched/timebase.h"

namespace {

// ob comes first, so that a t_owner * can be cast to t_object * and back. The object owns delay
// and frees it in owner_free.
struct t_owner {
    t_object ob;
    void *obex;
    t_time *delay;
    float ms;               // attribute "ms": the value in ms
    long allow;             // its answer to "canschedule"
    long reschedules;
};

struct Fired {
    t_owner *owner;
    long defer;
    double ms;
};
std::vector<Fired> g_fired;

// Called with the owner and the value's defer setting. The scheduler's time is read during the
// call, so each record tells when the value fired, and the order of the records tells which came
// first.
void action(t_object *owner, long defer)
{
    g_fired.push_back({(t_owner *)owner, defer, zun::clock_gettime()});
}

// The answer travels as a pointer-sized integer, since the method returns void *. As allow is read
// at each call, a test can change the answer between two values.
void *owner_canschedule(t_owner *x, t_symbol *)
{
    return (void *)(t_ptr_int)x->allow;
}

void owner_reschedule(t_owner *x, t_time *)
{
    x->reschedules++;
}

void owner_free(t_owner *x)
{
    object_free(x->delay);
}

t_class *owner_class()
{
    // The static initializer runs once, so the class is built and registered a single time however
    // many tests ask for it.
    static t_class *c = [] {
        t_class *k = class_new("timetest_owner", nullptr, (method)owner_free, sizeof(t_owner), nullptr, 0);
        class_obexoffset_set(k, offsetof(t_owner, obex));
        // Reads and writes go straight to the ms field, which is how a listening value's ms reach
        // o->ms.
        class_addattr(k, (t_object *)attr_offset_new("ms", gensym("float32"), 0, nullptr, nullptr,
                                                     offsetof(t_owner, ms)));
        // Besides delay itself, the flags add the attributes transport, defer, eventlist and
        // lookahead. They belong to the value named delay, so owner() must pass that same name to
        // time_new.
        class_time_addattr(k, "delay", "Delay Time",
                           TIME_ATTR_TRANSPORT | TIME_ATTR_DEFER | TIME_ATTR_EVENTLIST | TIME_ATTR_LOOKAHEAD);
        class_addmethod(k, (method)owner_canschedule, "canschedule", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)owner_reschedule, "reschedule", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void set_text(t_time *x, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    time_setvalue(x, nullptr, ac, av);
    sysmem_freeptr(av);
}

std::string attr_text(t_object *o, const char *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(o, gensym(name), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; i++) {
        if (i)
            out += " ";
        out += atom_gettype(av + i) == ATOMTYPE_SYMBOL ? atom_getsym(av + i)->s_name
                                                       : std::to_string((long)atom_getfloat(av + i));
    }
    sysmem_freeptr(av);
    return out;
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler_time_reset();
        itm_initclass();
        m_master = itm_getglobal();
        itm_pause(m_master);
        // itm_seek takes the old position, then the new one. The master outlives each test, so it
        // is stopped and taken back to tick 0 before the records are cleared.
        itm_seek(m_master, itm_getticks(m_master), 0);
        g_fired.clear();
    }
    void TearDown() override
    {
        // The owners go first, so none of their values is still listening when the tempo and
        // signature are put back below.
        for (t_owner *o : m_owners)
            object_free(o);
        itm_pause(m_master);
        itm_seek(m_master, itm_getticks(m_master), 0);
        object_attr_setfloat(m_master, gensym("tempo"), 120);
        itm_settimesignature(m_master, 4, 4);
    }
    // A null value leaves the time unset, so that a test can first choose what canschedule
    // answers. The owner is freed by TearDown, not by the test.
    t_owner *owner(long flags, const char *value)
    {
        auto *o = (t_owner *)object_alloc(owner_class());
        o->delay = time_new((t_object *)o, gensym("delay"), action, flags);
        if (value)
            set_text(o->delay, value);
        m_owners.push_back(o);
        return o;
    }
    std::vector<double> fired_ms() const
    {
        std::vector<double> out;
        for (const Fired &f : g_fired)
            out.push_back(f.ms);
        return out;
    }

    t_itm *m_master = nullptr;
    std::vector<t_owner *> m_owners;
};

} // namespace

TEST_F(TimeTest, TimeNew_FilesTheValueInTheOwnersInterface)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK, "4n");
    ASSERT_NE(o->delay, nullptr);
    EXPECT_EQ(time_getnamed((t_object *)o, gensym("delay")), o->delay);
    EXPECT_EQ(time_getitm(o->delay), m_master);
    EXPECT_EQ(time_getnamed((t_object *)o, gensym("other")), nullptr);
}

// An owner without an extension gets one with its interface; an object
// that cannot hold one (a clock) gets no time value.
TEST_F(TimeTest, TimeNew_MakesTheOwnersExtensionOnFirstUse)
{
    t_object *plain = (t_object *)object_alloc(class_getifloaded(gensym("nobox"), gensym("quickmap")));
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(object_obex_get(plain), nullptr);
    t_time *t = time_new(plain, gensym("t"), action, TIME_FLAGS_USECLOCK);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(object_obex_get(plain), nullptr);
    EXPECT_EQ(time_getnamed(plain, gensym("t")), t);
    EXPECT_EQ(time_getitm(t), m_master);
    t_time *second = time_new(plain, gensym("u"), action, 0);
    EXPECT_EQ(time_getnamed(plain, gensym("u")), second);
    EXPECT_EQ(time_getnamed(plain, gensym("t")), t);

    // The value still fires its owner's action.
    set_text(t, "10 ms");
    // The master is paused here, yet the value fires: one in ms runs on a plain clock.
    time_schedule(t, nullptr);
    run_scheduler(0, 20);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ((t_object *)g_fired[0].owner, plain);
    // No owner_free runs for this object, so the test frees both values itself, before their
    // owner.
    object_free(second);
    object_free(t);
    object_free(plain);

    t_clock *tiny = clock_new(nullptr, nullptr);
    EXPECT_EQ(time_new((t_object *)tiny, gensym("t"), action, 0), nullptr);
    clock_free(tiny);
}

TEST_F(TimeTest, Schedule_TickUnitsOnTheTransportFixedUnitsOnAClock)
{
    t_owner *ticks = owner(TIME_FLAGS_USECLOCK, "4n");
    t_owner *fixed = owner(TIME_FLAGS_USECLOCK, "250 ms");
    EXPECT_EQ(time_isfixedunit(ticks->delay), 0);
    EXPECT_EQ(time_isfixedunit(fixed->delay), 1);
    EXPECT_DOUBLE_EQ(time_getms(ticks->delay), 500);
    EXPECT_DOUBLE_EQ(time_getticks(ticks->delay), 480);
    object_attr_setlong(ticks, gensym("defer"), 1);
    // A value in ticks advances only while the transport runs, so without this the 4n would not
    // fire.
    itm_resume(m_master);
    time_schedule(ticks->delay, nullptr);
    time_schedule(fixed->delay, nullptr);
    run_scheduler(0, 249);
    EXPECT_TRUE(g_fired.empty());
    run_scheduler(250, 500);
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[0].owner, fixed);
    EXPECT_DOUBLE_EQ(g_fired[0].ms, 250);
    EXPECT_EQ(g_fired[1].owner, ticks);
    EXPECT_DOUBLE_EQ(g_fired[1].ms, 500);
    EXPECT_EQ(g_fired[1].defer, 1);
    // Stopped before its time, a value does not fire.
    time_schedule(ticks->delay, nullptr);
    time_stop(ticks->delay);
    run_scheduler(501, 1100);
    EXPECT_EQ(g_fired.size(), 2u);
}

TEST_F(TimeTest, Quantize_LandsOnTheNextBoundary)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK, "480 ticks");
    t_owner *q = owner(0, "1920 ticks");
    itm_seek(m_master, 0, 100);
    // 480 ticks from position 100 end at 580; the next multiple of 1920 is 1920 itself, 1820 ticks
    // away. Without a quantize value the 480 stay as they are.
    EXPECT_DOUBLE_EQ(time_calcquantize(o->delay, m_master, q->delay), 1820);
    EXPECT_DOUBLE_EQ(time_calcquantize(o->delay, m_master, nullptr), 480);
    itm_resume(m_master);
    time_schedule(o->delay, q->delay);   // at tick 1920: 1,895.8 ms from now
    run_scheduler(0, 1895);
    EXPECT_TRUE(g_fired.empty());
    poll_scheduler_at(1896);
    ASSERT_EQ(g_fired.size(), 1u);
    g_fired.clear();
    // The transport is now just past 1920, and it reaches 3840 after (3840 - 100) / 0.96 = 3895.8
    // ms, hence the poll at 3896.
    time_now(o->delay, q->delay);        // the next bar line: 3,840
    run_scheduler(1897, 3895);
    EXPECT_TRUE(g_fired.empty());
    poll_scheduler_at(3896);
    EXPECT_EQ(g_fired.size(), 1u);
}

TEST_F(TimeTest, RateLimit_RunsAtOnceThenOnceWhenTheTimeIsUp)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK | TIME_FLAGS_RATELIMIT, "100 ms");
    // The request at 0 runs at once. The one at 30 falls within the 100 ms and waits for their
    // end, and the one at 60 adds nothing to it, so two runs come of three requests.
    for (double t : {0.0, 30.0, 60.0}) {
        poll_scheduler_at(t);
        time_schedule_limit(o->delay, nullptr);
    }
    run_scheduler(61, 150);
    EXPECT_EQ(fired_ms(), (std::vector<double>{0, 100}));
    // A run waiting for its time is dropped by a stop; the next request runs.
    poll_scheduler_at(150);
    time_schedule_limit(o->delay, nullptr);   // before 200: waits
    time_stop(o->delay);
    run_scheduler(151, 250);
    EXPECT_EQ(fired_ms(), (std::vector<double>{0, 100}));
    // At 260 more than 100 ms have passed since the run at 100, so the request fires inside the
    // call, with no scheduler run needed.
    poll_scheduler_at(260);
    time_schedule_limit(o->delay, nullptr);
    EXPECT_EQ(fired_ms(), (std::vector<double>{0, 100, 260}));
}

TEST_F(TimeTest, Listen_MsAttributeFollowsTheTempo)
{
    t_owner *o = owner(0, "4n");
    // The attribute is filled at once, before any tempo change: 480 ticks are 500 ms at 120 bpm
    // and 1000 ms at 60.
    time_listen(o->delay, gensym("ms"), 0);
    EXPECT_FLOAT_EQ(o->ms, 500);
    object_attr_setfloat(m_master, gensym("tempo"), 60);
    EXPECT_FLOAT_EQ(o->ms, 1000);
    // A fixed value need not listen.
    t_owner *fixed = owner(0, "20 ms");
    // With this flag a fixed value still writes its ms once, but does not go on listening, as its
    // ms cannot change with the tempo.
    time_listen(fixed->delay, gensym("ms"), TIME_LISTEN_NOTFIXED);
    EXPECT_EQ(fixed->delay->t_listening, 0);
    EXPECT_FLOAT_EQ(fixed->ms, 20);
}

TEST_F(TimeTest, TimeSignature_ValuesEnteredInBarsFollowIt)
{
    t_owner *o = owner(TIME_FLAGS_POSITION, "3.1.0");
    time_listen(o->delay, nullptr, 0);
    EXPECT_DOUBLE_EQ(time_getticks(o->delay), 3840);
    // 3.1.0 is two bars from the start: 2 * 4 * 480 = 3840 ticks in 4/4, 2 * 3 * 480 = 2880 in
    // 3/4. The value is worked out again from the bars as entered, so going back to 4/4 restores
    // 3840.
    itm_settimesignature(m_master, 3, 4);
    EXPECT_DOUBLE_EQ(time_getticks(o->delay), 2880);
    EXPECT_DOUBLE_EQ(time_getms(o->delay), 3000);
    // A value given in ticks keeps them.
    t_owner *t = owner(TIME_FLAGS_POSITION, "960 ticks");
    time_listen(t->delay, nullptr, 0);
    itm_settimesignature(m_master, 4, 4);
    EXPECT_DOUBLE_EQ(time_getticks(t->delay), 960);
    EXPECT_DOUBLE_EQ(time_getticks(o->delay), 3840);
}

TEST_F(TimeTest, Phase_OfThePositionWithinTheValue)
{
    t_owner *o = owner(0, "480 ticks");
    itm_seek(m_master, 0, 600);
    itm_resume(m_master);
    double phase = -1, slope = -1, ticks = -1;
    // 600 is one whole value and 120 ticks more, 120 / 480 = 0.25. ticks is the transport's
    // position, not the part within the value, and slope is the phase gained per sample: the value
    // lasts 500 ms, 22,050 samples.
    time_getphase(o->delay, &phase, &slope, &ticks);
    EXPECT_DOUBLE_EQ(phase, 0.25);
    EXPECT_DOUBLE_EQ(ticks, 600);
    EXPECT_DOUBLE_EQ(slope, 1.0 / 22050);
    t_owner *fixed = owner(0, "10 ms");
    ticks = -1;
    time_getphase(fixed->delay, &phase, &slope, &ticks);
    EXPECT_DOUBLE_EQ(phase, 0);
    EXPECT_DOUBLE_EQ(ticks, -1);
}

TEST_F(TimeTest, Attribute_ReadsWritesAndMovesToAnotherTransport)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT, nullptr);
    o->allow = 1;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "8n");
    object_attr_setvalueof((t_object *)o, gensym("delay"), ac, av);
    sysmem_freeptr(av);
    EXPECT_DOUBLE_EQ(time_getticks(o->delay), 240);
    EXPECT_EQ(attr_text((t_object *)o, "delay"), "8n notevalues");
    EXPECT_EQ(attr_text((t_object *)o, "transport"), "<default>");
    EXPECT_EQ(object_attr_getsym(class_attr_get(owner_class(), gensym("delay")), gensym("style")), gensym("time"));

    object_attr_setlong(o, gensym("defer"), 1);
    EXPECT_EQ(o->delay->t_defer, 1);
    object_attr_setfloat(o, gensym("lookahead"), 5);
    // Lookahead is stored with its sign turned, 5 as -5, and turned back when the attribute is
    // read.
    EXPECT_DOUBLE_EQ(o->delay->t_lookahead, -5);
    EXPECT_FLOAT_EQ(object_attr_getfloat(o, gensym("lookahead")), 5);
    object_attr_setsym(o, gensym("eventlist"), gensym("chorus"));
    EXPECT_EQ(o->delay->t_eventlist, gensym("chorus"));

    // Changing the transport takes the value off the old one and sends the owner reschedule; the
    // tick clock is not set on the new one by this alone.
    object_attr_setsym(o, gensym("transport"), gensym("timetest_other"));
    t_itm *other = itm_getnamed(gensym("timetest_other"), nullptr, nullptr, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(time_getitm(o->delay), other);
    EXPECT_EQ(o->reschedules, 1);
    EXPECT_EQ(attr_text((t_object *)o, "transport"), "timetest_other");
    EXPECT_EQ(o->delay->t_tickclock->c_itm, nullptr);   // unset on the old one
}

TEST_F(TimeTest, CanSchedule_TheOwnerDecides)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT | TIME_FLAGS_CHECKSCHEDULE, nullptr);
    // With these flags set_text itself puts the value on the transport if the owner agrees, so the
    // answer must be chosen first. No time_schedule is called here, and a null c_itm means the
    // clock is not on a transport.
    o->allow = 0;
    set_text(o->delay, "4n");
    EXPECT_EQ(o->delay->t_tickclock->c_itm, nullptr);
    o->allow = 1;
    set_text(o->delay, "2n");
    EXPECT_EQ(o->delay->t_tickclock->c_itm, m_master);
    EXPECT_EQ(o->delay->t_tickclock->c_permanent, 1);
}

namespace {

struct Seam {
    std::vector<std::string> calls;
    t_object *setclock = nullptr;
};
Seam g_seam;

bool fake_is_setclock(t_object *x)
{
    return x == g_seam.setclock;
}
// Notes the call and then sets the clock for real, so the value's clock is in the state a plain
// delay would leave.
void fake_fdelay(t_object *, t_clock *c, double delay)
{
    g_seam.calls.push_back("fdelay " + std::to_string((long)delay));
    clock_fdelay(c, delay);
}
void fake_unset(t_object *, t_clock *c)
{
    g_seam.calls.push_back("unset");
    clock_unset(c);
}

} // namespace

TEST_F(TimeTest, Setclock_FixedValuesUseTheNamedSetclock)
{
    t_owner *o = owner(TIME_FLAGS_USECLOCK, "40 ms");
    g_seam = {};
    g_seam.setclock = (t_object *)object_alloc(owner_class());
    t_builtins_seam setclocks = builtins_seam();
    setclocks.is_setclock = fake_is_setclock;
    setclocks.setclock_fdelay = fake_fdelay;
    setclocks.setclock_unset = fake_unset;
    SeamScope<t_builtins_seam> scope(builtins_seam_install, setclocks);
    t_symbol *name = gensym("timetest_setclock");
    name->s_thing = g_seam.setclock;
    time_schedule(o->delay, nullptr);        // no setclock named yet: a plain clock
    time_setclock(o->delay, name);
    time_schedule(o->delay, nullptr);
    time_setclock(o->delay, gensym(""));     // taken back from the setclock first
    // Two entries only: the first schedule, made before a name was given, bypassed the setclock.
    EXPECT_EQ(g_seam.calls, (std::vector<std::string>{"fdelay 40", "unset"}));
    // The symbol outlives the object, so its pointer is cleared before the object is freed.
    name->s_thing = nullptr;
    object_free(g_seam.setclock);
}
