// The job threads of the remote-object layer: jobs that wait for each other
// each run on a thread of their own, and jobs that follow finished ones run
// on the threads that finished rather than on new ones.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "zunremote/zunremote_threads_internal.h"

namespace {

// What jobs report back, and a wait for it with a time limit.
struct Board {
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    bool go = false;
    long ran_on[3] = {};

    bool wait_done(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, std::chrono::seconds(10), [&] { return done >= n; });
    }
};

TEST(ZunremoteThreads, JobsThatWaitForEachOtherEachHaveAThread)
{
    Board b;
    // The first job waits for the second: on a shared thread neither would end.
    ASSERT_TRUE(zunremote_thread_run([&] {
        std::unique_lock<std::mutex> g(b.lock);
        b.changed.wait(g, [&] { return b.go; });
        b.done++;
        b.changed.notify_all();
    }));
    ASSERT_TRUE(zunremote_thread_run([&] {
        std::lock_guard<std::mutex> g(b.lock);
        b.go = true;
        b.done++;
        b.changed.notify_all();
    }));
    EXPECT_TRUE(b.wait_done(2));
}

// The ids of this process's threads now.
std::set<long> threads_now()
{
    std::set<long> ids;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                ids.insert(atol(e->d_name));
        closedir(d);
    }
    return ids;
}

TEST(ZunremoteThreads, AFinishedThreadTakesTheNextJob)
{
    Board b;
    std::set<long> before;
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(zunremote_thread_run([&b, i] {
            std::lock_guard<std::mutex> g(b.lock);
            b.ran_on[i] = long(gettid());
            b.done++;
            b.changed.notify_all();
        }));
        ASSERT_TRUE(b.wait_done(i + 1));
        // The thread has reported; give it the moment it needs to wait again.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (i == 0)
            before = threads_now();
    }
    // The later jobs ran on threads that were there before them.
    EXPECT_EQ(1u, before.count(b.ran_on[1]));
    EXPECT_EQ(1u, before.count(b.ran_on[2]));
    EXPECT_NE(b.ran_on[0], long(gettid()));
}

} // namespace
