// Parallel tasks: worker counts, every worker run exactly once per
// execution, the busy pool's refusal (also when tasks race for one pool),
// benchmark times and their report, private pools and their threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "thread_count.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/sysparallel.h"

namespace {

// Counts the runs of each worker id and notes the threads that ran them.
struct Tally {
    std::atomic<int> runs[SYSPARALLEL_MAX_WORKERS] = {};
    // Guards only the vector. The tests read it without the lock, after sysparallel_task_execute
    // has returned and no worker is running.
    std::mutex lock;
    std::vector<std::thread::id> threads;
};

void count_run(t_sysparallel_worker *w)
{
    auto *t = (Tally *)w->w_data;
    t->runs[w->w_id]++;
    std::lock_guard<std::mutex> g(t->lock);
    t->threads.push_back(std::this_thread::get_id());
}

// A gate the workers wait at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable cv;
    // Both this and the arrival count change only under the lock, so a waiter can't miss a change
    // between its check and its sleep.
    bool open = false;
    int arrived = 0;

    void pass()
    {
        std::unique_lock<std::mutex> g(lock);
        arrived++;
        // Workers and the test thread wait on the same condition variable, so all are woken and
        // each checks its own predicate.
        cv.notify_all();
        cv.wait(g, [&] { return open; });
    }
    void wait_for(int n)
    {
        std::unique_lock<std::mutex> g(lock);
        cv.wait(g, [&] { return arrived >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> g(lock);
        // Never set back to false, so a worker that arrives later passes straight through.
        open = true;
        cv.notify_all();
    }
};

void wait_at_gate(t_sysparallel_worker *w)
{
    ((Gate *)w->w_data)->pass();
}

} // namespace

TEST(Sysparallel, TaskNew_CountsAndIds)
{
    struct Case {
        long asked;
        long expected;
    };
    long cpus = sysparallel_processorcount();
    ASSERT_GE(cpus, 1);
    // Zero and negative requests take the processor count, and 100 is cut to 64. The min below
    // covers a machine with more than 64 processors.
    for (Case k : {Case{0, cpus}, Case{-3, cpus}, Case{1, 1}, Case{7, 7}, Case{64, 64}, Case{100, 64}}) {
        t_sysparallel_task *x = sysparallel_task_new(nullptr, count_run, k.asked);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->t_count, std::min(k.expected, 64L)) << k.asked;
        for (long j = 0; j < SYSPARALLEL_MAX_WORKERS; j++) {
            if (j < x->t_count) {
                ASSERT_NE(x->t_workers[j], nullptr);
                EXPECT_EQ(x->t_workers[j]->w_id, j);
                EXPECT_EQ(x->t_workers[j]->w_task, x);
            } else {
                EXPECT_EQ(x->t_workers[j], nullptr);
            }
        }
        object_free(x);
    }
    // Null data is accepted, as the loop above shows, so it is the missing function that makes
    // this return null.
    EXPECT_EQ(sysparallel_task_new(nullptr, nullptr, 4), nullptr);
    EXPECT_EQ(sysparallel_worker_new(nullptr, count_run, nullptr), nullptr);
    t_sysparallel_task *x = sysparallel_task_new(nullptr, count_run, 1);
    EXPECT_EQ(object_classname(x), gensym("sysparallel_task"));
    EXPECT_EQ(object_classname(x->t_workers[0]), gensym("sysparallel_worker"));
    object_free(x);
}

TEST(Sysparallel, Execute_RunsEachWorkerExactlyOnceLastOnTheCaller)
{
    for (long count : {1L, 2L, 9L, 64L}) {
        Tally tally;
        t_sysparallel_task *x = sysparallel_task_new(&tally, count_run, count);
        // The same task runs three times. The run counts add up, so each must equal the round,
        // while the thread list is cleared to hold one round only.
        for (int round = 1; round <= 3; round++) {
            tally.threads.clear();
            // Returns only when every worker is done; the counts and the thread list are read
            // straight after without waiting.
            ASSERT_EQ(sysparallel_task_execute(x), 0);
            for (long j = 0; j < count; j++)
                EXPECT_EQ(tally.runs[j].load(), round) << "worker " << j << " of " << count;
            std::vector<std::thread::id> seen = tally.threads;
            // std::unique drops only neighbouring duplicates, so the ids are sorted first.
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), count);   // one thread each
            EXPECT_NE(std::find(seen.begin(), seen.end(), std::this_thread::get_id()), seen.end());
        }
        object_free(x);
    }
}

TEST(Sysparallel, Execute_BusyPoolAnswersMinusOneAtOnceAndRunsNothing)
{
    Gate gate;
    t_sysparallel_task *busy = sysparallel_task_new(&gate, wait_at_gate, 3);
    // Execution blocks until the gate opens and uses the calling thread for a worker, so it needs
    // a thread other than the test's.
    std::thread runner([&] { EXPECT_EQ(sysparallel_task_execute(busy), 0); });
    gate.wait_for(3);   // all three workers are running

    Tally tally;
    // A single worker is refused as well, though it could run on the caller alone. The gate opens
    // only later, so a call that waited for the pool would hang here.
    for (long count : {1L, 4L}) {
        t_sysparallel_task *other = sysparallel_task_new(&tally, count_run, count);
        EXPECT_EQ(sysparallel_task_execute(other), -1) << count;
        // The medium pool is free all the while.
        object_attr_setchar(other, gensym("priority"), SYSPARALLEL_PRIORITY_MEDIUM);
        EXPECT_EQ(other->t_priority, SYSPARALLEL_PRIORITY_MEDIUM);
        EXPECT_EQ(sysparallel_task_execute(other), 0) << count;
        object_free(other);
    }
    EXPECT_EQ(tally.runs[0].load(), 2);   // once per medium execution, never on the busy pool
    // The gate must open before the join, or the runner never returns, and the join must come
    // before the free, since the runner is still using the task.
    gate.release();
    runner.join();
    object_free(busy);
}

TEST(Sysparallel, Execute_TasksRacingForOnePoolNeverShareItOrHang)
{
    constexpr int k_threads = 8, k_rounds = 2000;
    std::atomic<int> done{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < k_threads; i++) {
        threads.emplace_back([&] {
            // Each thread has its own task and tally, so its counts depend on its own results
            // alone: a refused call must leave all four as they were, and a successful one must
            // raise each by one.
            Tally tally;
            t_sysparallel_task *x = sysparallel_task_new(&tally, count_run, 4);
            int ran = 0;
            for (int r = 0; r < k_rounds; r++) {
                long result = sysparallel_task_execute(x);
                ran += result == 0;
                (result == 0 ? done : refused)++;
                for (long j = 0; j < 4; j++)
                    ASSERT_EQ(tally.runs[j].load(), ran);
            }
            object_free(x);
        });
    }
    // Two tasks sharing a pool lose a worker and wait for ever: end the
    // program with a message rather than hang the test run.
    std::atomic<bool> finished{false};
    // Allows 1200 waits of 100 ms, about two minutes, and notices within one wait that the work
    // has finished.
    std::thread watchdog([&] {
        for (int i = 0; i < 1200 && !finished; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            fprintf(stderr, "tasks racing for one pool hang\n");
            std::abort();
        }
    });
    for (std::thread &t : threads)
        t.join();
    // Set before joining the watchdog, which would otherwise run to its limit and abort.
    finished = true;
    watchdog.join();
    EXPECT_EQ(done + refused, k_threads * k_rounds);
    EXPECT_GT(done.load(), 0);
}

TEST(Sysparallel, Benchmark_TimesEveryWorkerAndReportsThem)
{
    Tally tally;
    t_sysparallel_task *x = sysparallel_task_new(&tally, count_run, 3);
    ASSERT_EQ(sysparallel_task_execute(x), 0);
    EXPECT_EQ(x->t_begintime, 0.0);   // no times without benchmark
    object_attr_setchar(x, gensym("benchmark"), 1);
    ASSERT_EQ(sysparallel_task_execute(x), 0);
    EXPECT_GT(x->t_begintime, 0.0);
    EXPECT_GE(x->t_endtime, x->t_begintime);
    // Each worker's interval must lie inside the task's: task begin, worker begin, worker end,
    // task end.
    for (long j = 0; j < 3; j++) {
        t_sysparallel_worker *w = x->t_workers[j];
        EXPECT_GE(w->w_begintime, x->t_begintime);
        EXPECT_GE(w->w_endtime, w->w_begintime);
        EXPECT_LE(w->w_endtime, x->t_endtime);
    }
    ConsoleCapture cap;
    sysparallel_task_benchprint(x);
    std::vector<std::string> lines = cap.texts();
    // Four heading lines, one for each of the three workers and the average: 4 + 3 + 1 = 8. Lines
    // with times are matched by prefix, as rfind with position 0 finds text only at the start.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "SYSPARALLEL BENCH");
    EXPECT_EQ(lines[2], "WORKER COUNT: 3");
    EXPECT_EQ(lines[3].rfind("TOTAL TASK TIME:  ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("WORKER[2] TIME:  ", 0), 0u);
    EXPECT_EQ(lines[7].rfind("AVERAGE WORKER TIME: ", 0), 0u);
    object_free(x);
}

TEST(Sysparallel, PrivatePool_ThreadsEndWhenTheTaskIsFreed)
{
    Tally tally;
    t_sysparallel_task *x = sysparallel_task_new(&tally, count_run, 5);
    x->t_priority = (char)SYSPARALLEL_PRIORITY_TASK_LOCAL;
    ASSERT_EQ(sysparallel_task_execute(x), 0);
    ASSERT_EQ(sysparallel_task_execute(x), 0);
    EXPECT_EQ(tally.runs[4].load(), 2);
    EXPECT_NE(x->t_pool, nullptr);
    // Read while the pool threads still exist. Five workers need four of them, as the caller runs
    // the last one.
    long running = thread_count();
    StdoutCapture out;
    object_free(x);
    EXPECT_NE(out.text().find("sysparallel_thread_pool_free_resources(leaving): pool="), std::string::npos);
    EXPECT_EQ(thread_count_settled(running - 4), running - 4);   // its four pool threads have ended
}

TEST(Sysparallel, HighPriority_RunsWithTheCallersPolicy)
{
    Tally tally;
    t_sysparallel_task *x = sysparallel_task_new(&tally, count_run, 3);
    x->t_priority = SYSPARALLEL_PRIORITY_HIGH;
    ConsoleCapture cap;
    EXPECT_EQ(sysparallel_task_execute(x), 0);
    // Checks the total only; that each id runs exactly once is covered by the execution test
    // above.
    EXPECT_EQ(tally.runs[0].load() + tally.runs[1].load() + tally.runs[2].load(), 3);
    EXPECT_EQ(cap.count(1), 0u);   // reading and copying an ordinary policy never fails
    object_free(x);
}
