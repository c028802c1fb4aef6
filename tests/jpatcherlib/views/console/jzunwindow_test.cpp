// The console's queue and drain: the wake-up at most once per 200 ms of
// scheduler time, the overflow of a burst beyond the queue, partial lines
// joined by their flags, early posts in order, lines drained while the
// window is closed kept for its reopening, lines from eight threads while
// the main thread drains, the text of a line cut on a character boundary,
// and closing the window.
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/console/jzunwindow_internal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console_fixture.h"
#include "core/kernel/base/console.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "seam_scope.h"

namespace {

void run_queue()
{
    for (int i = 0; i < 20; i++)
        sched_dequeue();
}

TEST_F(ConsoleTest, ABurstWakesTheDrainOncePerTwoHundredMillisecondsOfSchedulerTime)
{
    poll_scheduler_at(1000);
    run_queue();
    for (int i = 0; i < 100; i++)
        post("burst %d", i);
    EXPECT_EQ(rows(), 0) << "lines wait for the main thread";
    run_queue();
    EXPECT_EQ(rows(), 100) << "the first line of the burst woke the drain at once";
    poll_scheduler_at(1050);
    for (int i = 0; i < 50; i++)
        post("later %d", i);
    run_queue();
    run_scheduler(1051, 1199);
    run_queue();
    EXPECT_EQ(rows(), 100) << "no second wake-up within 200 ms";
    poll_scheduler_at(1200);
    run_queue();
    EXPECT_EQ(rows(), 150);
}

TEST_F(ConsoleTest, TenThousandAndOnePostsGiveTenThousandRowsThenTheOverflowLineOnce)
{
    for (int i = 0; i <= JZUNWINDOW_CAPACITY; i++)
        post("line %d", i);
    drain();
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 10001u);
    EXPECT_EQ(t[9999], "line 9999");
    EXPECT_EQ(t[10000], "Too many lines (> 10000) were posted to the Zun Window at once; output truncated.");
    EXPECT_EQ(row(10000)->p_kind, 1);
    post("after");
    drain();
    ASSERT_EQ(rows(), 10002);
    EXPECT_EQ(row(10001)->p_text, "after") << "later posts show normally, with no second overflow line";
}

TEST_F(ConsoleTest, PartialLinesJoinUntilALineStartsOrAnotherPosterStartsOne)
{
    t_object *a = new_poster();
    t_object *b = new_poster();
    struct Post {
        t_object *who;
        long flags;
        const char *text;
    };
    const Post posts[] = {
        {a, 2, "one"},   {a, 2, "two"},  {a, 4, ""},     // one row, open
        {a, 2, "three"},                                  // joins it at the next line start
        {b, 14, "other"},                                 // another poster starts a line
        {b, 8 | 2, "more"}, {b, 4, ""},                   // the same poster: no start
        {a, 7, "whole"},
    };
    for (const Post &p : posts)
        object_poststring(p.who, 0, p.flags, p.text);
    drain();
    EXPECT_EQ(texts(), (std::vector<std::string>{"one two three", "other more", "whole"}));
    EXPECT_EQ(row(0)->p_name, gensym("zunposter"));
    EXPECT_EQ(postrow_object(row(1)), b);
    object_free(a);
    object_free(b);
}

TEST_F(ConsoleTest, PostsMadeBeforeTheConsoleOpenedShowInOrderWhenItDoes)
{
    jzunwindow_shutdown();
    for (int i = 0; i < 3; i++)
        post("early %d", i);
    jzunwindow_show();
    x = jzunwindow_get();
    drain();
    std::vector<std::string> t = texts();
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(t.end() - 3, t.end()),
              (std::vector<std::string>{"early 0", "early 1", "early 2"}));
}

TEST_F(ConsoleTest, LinesDrainedWhileTheWindowIsClosedShowWhenItReopens)
{
    post("seen");
    drain();
    object_free(x->z_patcher);   // the window closed: patcher and table box go
    ASSERT_EQ(viewer(), nullptr);
    for (int burst = 0; burst < 2; burst++) {
        for (int i = 0; i < 6000; i++)
            post("closed %d", burst * 6000 + i);
        drain();
    }
    jzunwindow_show();
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 10001u) << "the newest 10,000 kept, with a count of those dropped";
    EXPECT_EQ(t[0], "2000 earlier lines were dropped while the Zun Window was closed");
    EXPECT_EQ(t[1], "closed 2000");
    EXPECT_EQ(t.back(), "closed 11999");
}

TEST_F(ConsoleTest, LinesFromEightThreadsWhileTheMainThreadDrainsAreAllShownInTheirOrder)
{
    constexpr int k_threads = 8, k_posts = 1000;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; t++)
        threads.emplace_back([t, &done] {
            for (int i = 0; i < k_posts; i++)
                post("t%d %d", t, i);
            done++;
        });
    while (done.load() < k_threads)
        jzunwindow_qfn(x);
    for (std::thread &t : threads)
        t.join();
    drain();
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), (size_t)(k_threads * k_posts));
    std::vector<int> next(k_threads, 0);
    for (const std::string &line : t) {
        int thread = -1, n = -1;
        ASSERT_EQ(sscanf(line.c_str(), "t%d %d", &thread, &n), 2) << line;
        EXPECT_EQ(n, next[thread]++) << "thread " << thread;
    }
}

// The queue's slots are reused lap after lap while posters fill them and the
// taker empties them, close behind the posters or a whole queue behind. Each
// line's text (of lengths around the slots' kept buffers), kind and flags
// must come out whole, each poster's lines in their order; kept under the
// cap none is lost; beyond it lines are dropped, the take that empties the
// queue says so, and the queue takes lines again.
TEST_F(ConsoleTest, TheQueueKeepsEachPostersLinesWholeAndInOrderOverManyLapsWhileTheTakerRaces)
{
    constexpr int k_threads = 4, k_posts = 25000;   // ten laps of the queue
    auto line = [](int t, int n) {
        return "t" + std::to_string(t) + " " + std::to_string(n) + " " + std::string((size_t)(n % 300), char('a' + t));
    };
    struct Case {
        const char *name;
        int waiting;   // posters wait while this many lines wait; 0: they flood, the taker starts once full
    };
    const Case cases[] = {
        {"close behind", 16},
        {"up to the cap", JZUNWINDOW_CAPACITY - k_threads},
        {"beyond the cap", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool flood = c.waiting == 0;
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < k_threads; t++)
            threads.emplace_back([&, t] {
                for (int n = 0; n < k_posts; n++) {
                    // All posters together may add one line each past the
                    // bound, which stays under the cap.
                    while (!flood && jzunwindow_queued(x) >= c.waiting)
                        std::this_thread::yield();
                    jzunwindow_post(x, nullptr, t, 7, line(t, n).c_str());
                }
                done++;
            });
        while (flood && jzunwindow_queued(x) < JZUNWINDOW_CAPACITY)
            std::this_thread::yield();
        std::vector<int> next(k_threads, 0);
        long taken = 0, reports = 0, faults = 0;
        std::string first_fault;
        t_zunentry e;
        bool overflowed = false;
        while (done.load() < k_threads || jzunwindow_queued(x) > 0) {
            if (!jzunwindow_takeentry(x, e, overflowed)) {
                std::this_thread::yield();
                continue;
            }
            taken++;
            reports += overflowed;
            int t = -1, n = -1;
            bool whole = sscanf(e.text.c_str(), "t%d %d", &t, &n) == 2 && t >= 0 && t < k_threads &&
                         e.text == line(t, n) && e.kind == t && e.flags == 7;
            // Dropped lines leave gaps only beyond the cap.
            if (whole && (flood ? n >= next[(size_t)t] : n == next[(size_t)t]))
                next[(size_t)t] = n + 1;
            else if (faults++ == 0)
                first_fault = e.text.substr(0, 40);
        }
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(faults, 0) << "first: " << first_fault;
        if (!flood) {
            EXPECT_EQ(taken, (long)k_threads * k_posts);
            EXPECT_EQ(reports, 0);
        } else {
            EXPECT_LT(taken, (long)k_threads * k_posts);
            EXPECT_GE(reports, 1);
        }
        jzunwindow_post(x, nullptr, 0, 7, "after");
        ASSERT_TRUE(jzunwindow_takeentry(x, e, overflowed)) << "the queue takes lines again";
        EXPECT_EQ(e.text, "after");
        EXPECT_FALSE(overflowed);
    }
}

TEST_F(ConsoleTest, TheTextOfALineIsCutOnACharacterBoundary)
{
    // 2,048 bytes of "x", then a character of two bytes: 2,050 in all, one
    // more than a line keeps.
    std::string text(2048, 'x');
    text += "\xC3\xA9";
    object_poststring(nullptr, 0, 7, text.c_str());
    drain();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0)->p_text, std::string(2048, 'x'));
}

bool s_quitting = false;

TEST_F(ConsoleTest, ClosingTheWindowKeepsItsRectangleAndClearsTheStartUpOptionUnlessQuitting)
{
    patcherview_initclass();   // "vis" then makes a view: offscreen, with no window
    t_shell_seam shell = shell_seam();
    shell.quitting = [] { return s_quitting; };
    SeamScope<t_shell_seam> scope(shell_seam_install, shell);
    for (bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "quitting" : "not quitting");
        s_quitting = quitting;
        jzunwindow_show();
        t_object *view = jpatcher_get_firstview((t_jpatcher *)x->z_patcher);
        ASSERT_NE(view, nullptr);
        // Offscreen the view has no window: its rectangle is its patcher's.
        double rect[4] = {40, 60, 300, 200};
        object_attr_setdouble_array(x->z_patcher, gensym("defrect"), 4, rect);
        EXPECT_EQ(g_zun_startupwind, 1);
        object_method(view, gensym("close"));
        EXPECT_EQ(x->z_patcher, nullptr) << "the window's patcher goes with it";
        EXPECT_EQ(g_zun_startupwind, quitting ? 1 : 0);
        t_rect saved;
        jzunwindow_getsavedrect(&saved);
        EXPECT_EQ(saved.x, 40);
        EXPECT_EQ(saved.height, 200);
    }
    t_rect back = {730, 100, 475, 480};
    jzunwindow_setsavedrect(&back);
}

} // namespace
