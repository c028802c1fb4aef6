// The quit sequence against a stand-in window class "jwind": going ahead,
// cancelled by a window, re-entered from inside, reached from another thread,
// and "clean" marking every window's patcher saved.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"
#include "core/shell/toolkit/mainloop_internal.h"
#include "core/shell/quit.h"
#include "core/shell/zun/zun.h"
#include "core/shell/zunapplication.h"

namespace {

// ---- stand-ins for windows and patchers ----

struct Patcher {
    t_object ob;
    char dirty;
};

struct Shown {
    t_object ob;
    // A plain pointer that owns nothing: the fixture makes the patcher separately and frees it
    // through its own list.
    t_object *patcher;
};

// A class with one attribute stored at offset.
t_class *class_with_attr(const char *name, long size, const char *attr, const char *type, long offset)
{
    t_class *k = class_new(name, nullptr, nullptr, size, nullptr, 0);
    class_addattr(k, (t_object *)attr_offset_new(attr, gensym(type), 0, nullptr, nullptr, offset));
    class_register(gensym("nobox"), k);
    return k;
}

t_class *patcher_class()
{
    // Made on the first call and kept for the process, so the tests that follow get the same class
    // instead of registering the name again.
    static t_class *c =
        class_with_attr("quittest_patcher", sizeof(Patcher), "dirty", "char", offsetof(Patcher, dirty));
    return c;
}

t_class *shown_class()
{
    static t_class *c =
        class_with_attr("quittest_shown", sizeof(Shown), "patcher", "object", offsetof(Shown, patcher));
    return c;
}

// What the stand-in window class does when asked to close every window.
std::function<long()> g_closeall;
long g_closeall_calls = 0;
std::vector<t_object *> g_windows;   // the objects the windows show, first to last

long jwind_closeall(long flag)
{
    g_closeall_calls++;
    EXPECT_EQ(flag, 0);
    // Without a g_closeall of its own a test gets 0, every window closed; a cancelled close is
    // played by returning -1.
    return g_closeall ? g_closeall() : 0;
}

long jwind_iterate(long (*routine)(t_object *, void *), void *value)
{
    // Walks from the last window to the first. A nonzero answer from the routine ends the walk,
    // and the caller gets 1.
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it)
        if (routine(*it, value))
            return 1;
    return 0;
}

void install_window_class()
{
    // The static's initialiser runs once per process, so SetUp can call this before each test and
    // "jwind" is still registered a single time.
    static bool done = [] {
        t_class *k = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, (method)jwind_closeall, "closeall", ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)jwind_iterate, "iterate", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return true;
    }();
    (void)done;
}

class QuitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_window_class();
        app_ = zunapplication_init();
        g_closeall = nullptr;
        g_closeall_calls = 0;
        // The count runs on from test to test, so each test compares with this starting value and
        // not with zero.
        quits_ = mainloop_quitcount();
    }
    void TearDown() override
    {
        // A quit that went ahead leaves both this flag and "quitting" at 1. They are global, so
        // they are put back before the next test.
        g_zun_quit = 0;
        object_attr_setlong(zun_object(), gensym("quitting"), 0);
        for (t_object *o : objects_)
            object_free(o);
        // g_windows outlives the fixture and now points at freed objects, so it must be emptied
        // here.
        g_windows.clear();
    }
    long quitting() { return object_attr_getlong(zun_object(), gensym("quitting")); }
    t_object *make(t_class *c)
    {
        objects_.push_back((t_object *)object_alloc(c));
        return objects_.back();
    }
    t_zunapplication *app_ = nullptr;
    long quits_ = 0;
    std::vector<t_object *> objects_;
};

TEST_F(QuitTest, WhenEveryWindowClosesTheApplicationQuits)
{
    // Starts at -1 to tell a closeall that never ran from one that ran and saw "quitting" at 0.
    long seen_quitting = -1;
    g_closeall = [&] {
        seen_quitting = quitting();
        return 0L;
    };
    typedmess(zun_object(), gensym("quit"), 0, nullptr);   // on the main thread: at once
    EXPECT_EQ(seen_quitting, 1);
    EXPECT_EQ(quitting(), 1);
    EXPECT_EQ(g_zun_quit, 1);
    EXPECT_EQ(mainloop_quitcount(), quits_ + 1);
}

TEST_F(QuitTest, ACancelledCloseKeepsTheApplicationRunning)
{
    g_closeall = [] { return -1L; };
    wind_quit();
    EXPECT_EQ(quitting(), 0);
    EXPECT_EQ(g_zun_quit, 0);
    EXPECT_EQ(mainloop_quitcount(), quits_);
}

TEST_F(QuitTest, QuitNowFromInsideTheQuitSequenceDoesNothing)
{
    // The nested request arrives while closeall is still running. Were it obeyed, closeall would
    // be entered a second time and the count below would be 2.
    g_closeall = [] {
        typedmess(zun_object(), gensym("quitnow"), 0, nullptr);   // a patcher closing asks again
        return 0L;
    };
    wind_quit();
    EXPECT_EQ(g_closeall_calls, 1);
    EXPECT_EQ(mainloop_quitcount(), quits_ + 1);
}

TEST_F(QuitTest, AQuitFromAnotherThreadWaitsForTheMainThread)
{
    // The thread has ended before the first check, so a count of 0 means that the request was put
    // off, not that it had yet to be sent. sched_dequeue then runs it on this thread.
    std::thread([] { typedmess(zun_object(), gensym("quit"), 0, nullptr); }).join();
    EXPECT_EQ(g_closeall_calls, 0);
    sched_dequeue();
    EXPECT_EQ(g_closeall_calls, 1);
    EXPECT_EQ(g_zun_quit, 1);
}

TEST_F(QuitTest, CleanMarksEveryWindowsPatcherSaved)
{
    for (int i = 0; i < 3; i++) {
        t_object *shown = make(shown_class());
        t_object *patcher = make(patcher_class());
        ((Patcher *)patcher)->dirty = 1;
        ((Shown *)shown)->patcher = patcher;
        g_windows.push_back(shown);
    }
    // Being last in the list, this window is the first that iterate hands over. If the routine
    // answered nonzero for it, the walk would stop and the three patchers would stay dirty.
    g_windows.push_back(make(patcher_class()));   // a window without a patcher attribute
    typedmess(zun_object(), gensym("clean"), 0, nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(((Patcher *)((Shown *)g_windows[i])->patcher)->dirty, 0);
}

} // namespace
