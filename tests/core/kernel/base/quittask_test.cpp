// Quit tasks (order, removal, tasks added while quitting) and the kernel's
// global support calls (lockout flag, event serial numbers, plug-in values).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/kernel/memory/kernutils.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::vector<std::string> s_ran;

void record(void *arg)
{
    s_ran.push_back(static_cast<const char *>(arg));
}

void record_other(void *arg)
{
    s_ran.push_back(std::string("other ") + static_cast<const char *>(arg));
}

// Installs another task while the tasks run.
void install_late(void *)
{
    s_ran.push_back("installer");
    // Static because the task installed below reads it after this function has returned.
    static char late[] = "late";
    quittask_install(as_method(record), late);
}


class QuitTasks : public ::testing::Test {
protected:
    void SetUp() override { s_ran.clear(); }
    // Runs whatever a failed test left installed while the fixture's arrays still exist, since
    // those tasks hold pointers into them.
    void TearDown() override { quittask_exec(); }
    // Writable arrays, because a string literal does not convert to the void * argument of a task.
    // The sizes include the closing null.
    char first[6] = "first", second[7] = "second", third[6] = "third";
};

TEST_F(QuitTasks, RunNewestFirstAndOnlyOnce)
{
    quittask_install(as_method(record), first);
    quittask_install(as_method(record), second);
    quittask_install(as_method(record), third);
    quittask_exec();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"third", "second", "first"}));
    quittask_exec();
    EXPECT_EQ(s_ran.size(), 3u);
}

TEST_F(QuitTasks, RemoveTakesTheNewestMatchOnly)
{
    quittask_install(as_method(record), first);
    quittask_install(as_method(record_other), second);
    quittask_install(as_method(record), third);
    // Matches by function alone and takes the newest, so "first", installed with the same
    // function, stays.
    quittask_remove(as_method(record));                 // third
    // Here the function and the argument must both match. record_other was installed with second,
    // so nothing is removed.
    quittask_remove2(as_method(record_other), first);   // no such pair
    quittask_exec();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"other second", "first"}));
}

TEST_F(QuitTasks, RemoveOfFirstInstalledLeavesTheOthers)
{
    quittask_install(as_method(record_other), first);
    quittask_install(as_method(record), second);
    quittask_install(as_method(record), third);
    // Takes out the oldest task and the next call the newest, which leaves the one in the middle.
    quittask_remove(as_method(record_other));
    quittask_remove2(as_method(record), third);
    quittask_exec();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"second"}));
}

TEST_F(QuitTasks, TaskInstalledWhileQuittingStillRuns)
{
    quittask_install(as_method(record), first);
    // Installed last, so it runs first. The task it adds is then the newest and runs before
    // "first", which was already waiting.
    quittask_install(as_method(install_late), nullptr);
    quittask_exec();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"installer", "late", "first"}));
}

TEST(KernelSupport, LockoutSetReturnsThePreviousValue)
{
    long was = lockout_set(1);
    // The value is 1 by now whatever it was before, so this result is known. The next call also
    // returns 1 and restores the start value.
    EXPECT_EQ(lockout_set(1), 1);
    EXPECT_EQ(lockout_set(was), 1);
    EXPECT_EQ(lockout_get(), was);
}

TEST(KernelSupport, EventNumbersAreKeptPerKindOfThread)
{
    long main_before = evnum_get();
    long other_before = 0, other_after = 0;
    std::thread([&] {
        other_before = evnum_get();
        evnum_incr();
        evnum_incr();
        other_after = evnum_get();
    }).join();
    // The two increments show in the other thread's number, and the check below finds the main
    // thread's number unmoved.
    EXPECT_EQ(other_after, other_before + 2);
    EXPECT_EQ(evnum_get(), main_before);

    // Any non-null pointer will do, since the test just needs to see evnum_incr on the main thread
    // set s_thing back to null.
    t_object *bound = reinterpret_cast<t_object *>(&main_before);
    ps_nothing->s_thing = bound;
    evnum_incr();
    EXPECT_EQ(evnum_get(), main_before + 1);
    EXPECT_EQ(ps_nothing->s_thing, nullptr);
}

TEST(KernelSupport, PluginValues)
{
    // The call returns the address of the global flag, not a copy, so the test can check both the
    // pointer and the value behind it.
    char *flag = wind_noworrymove(1);
    EXPECT_EQ(flag, &g_zun_noworrymove);
    EXPECT_EQ(*flag, 1);
    wind_noworrymove(0);
    EXPECT_EQ(g_zun_noworrymove, 0);
    g_zun_version = 0x0806;
    EXPECT_EQ(zunversion(), 0x0806);
    EXPECT_EQ(tempfile(), g_zun_temp_resfile);
    EXPECT_EQ(callback_new(), 0);
}

} // namespace
