// Posting: formatting limits, kinds, error counting, the standard-output
// mirror, the hooks of the layers above, and the console's early posts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "seam_scope.h"
#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/patcher_seam.h"
#include "console_capture.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/base/post_internal.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/base/console_runtime.h"

namespace {

// Sets a byte setting for the length of a test.
struct ByteSetting {
    // A reference, so that the constructor and the destructor work on the caller's own variable.
    // Each scope puts back the value it found, which lets scopes nest.
    char &setting;
    char saved;
    ByteSetting(char &s, char value) : setting(s), saved(s) { setting = value; }
    ~ByteSetting() { setting = saved; }
};

t_object *fake_object(int n)
{
    // Static storage keeps the addresses valid for the whole run, also for lines that are kept or
    // queued. Nothing checks n, which must be 0 to 3.
    static t_object objects[4];
    return &objects[n];
}

} // namespace

TEST(Post, LongTextIsCutTo2048Characters)
{
    ConsoleCapture cap;
    StdoutCapture out;
    std::string text(3000, 'x');
    // Index 2047 is the last character that may survive. A cut one place earlier loses the 'y',
    // and a cut one place later leaves an extra 'x', so either error shows in the comparison.
    text[2047] = 'y';
    post("%s", text.c_str());
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last_text(), text.substr(0, 2048));
}

TEST(Post, EachEntryPointPostsItsKindObjectAndCode)
{
    struct Case {
        // Lambdas without captures convert to a plain function pointer, which gives the variadic
        // calls one signature. Those that take no object ignore the argument, and their line must
        // then carry a null object.
        void (*call)(t_object *);
        long kind;
        bool with_object;
    };
    const Case cases[] = {
        {[](t_object *x) { object_post(x, "line %d", 1); }, 0, true},
        {[](t_object *x) { object_error(x, "line %d", 1); }, 1, true},
        {[](t_object *x) { object_warn(x, "line %d", 1); }, 2, true},
        {[](t_object *x) { object_bug(x, "line %d", 1); }, 3, true},
        {[](t_object *) { post("line %d", 1); }, 0, false},
        {[](t_object *) { zun::error("line %d", 1); }, 1, false},
        {[](t_object *) { zun::warn("line %d", 1); }, 2, false},
        {[](t_object *) { bug("line %d", 1); }, 3, false},
    };
    StdoutCapture out;
    for (const Case &c : cases) {
        // A new capture for each case keeps earlier lines out, so a call that posted twice would
        // fail the size check below.
        ConsoleCapture cap;
        c.call(fake_object(0));
        auto lines = cap.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].kind, c.kind);
        EXPECT_EQ(lines[0].code, 7);
        EXPECT_EQ(lines[0].text, "line 1");
        EXPECT_EQ(lines[0].object, c.with_object ? fake_object(0) : nullptr);
    }
}

TEST(Post, ErrorCountGrowsOnlyForErrors)
{
    struct Case {
        void (*call)();
        long added;
    };
    const Case cases[] = {
        {[] { object_error(fake_object(0), "e"); }, 1},
        {[] { zun::error("e"); }, 1},
        {[] { object_error_obtrusive(fake_object(0), "e"); }, 1},
        {[] { error_sym(fake_object(0), gensym("e")); }, 1},
        {[] { object_warn(fake_object(0), "w"); }, 0},
        {[] { object_bug(fake_object(0), "b"); }, 0},
        {[] { zun::warn("w"); }, 0},
        {[] { post("p"); }, 0},
        {[] { bug("b"); }, 0},
    };
    ConsoleCapture cap;
    StdoutCapture out;
    // The count is global, so it starts here from a known value other than 0. The loop then
    // compares differences, because the count runs on from one case to the next.
    errorcount_set(41);
    EXPECT_EQ(errorcount_get(), 41);
    for (const Case &c : cases) {
        long before = errorcount_get();
        c.call();
        EXPECT_EQ(errorcount_get() - before, c.added);
    }
    errorcount_set(0);
}

TEST(Post, PercentSignInTextIsKeptInConsoleAndMirror)
{
    ByteSetting mirror(g_zun_mirrortoconsole, 1);
    ConsoleCapture cap;
    StdoutCapture out;
    // The text arrives as an argument, so its %d and %s must come out as typed. A second
    // formatting pass over the finished line, for the console or for the mirror, would look for
    // arguments that do not exist. In the next call the single pass turns "%d%%" into "5%".
    post("%s", "100% sure %d %s");
    zun::error("rate %d%%", 5);
    EXPECT_TRUE(cap.contains(0, "100% sure %d %s"));
    EXPECT_TRUE(cap.contains(1, "rate 5%"));
    EXPECT_EQ(out.occurrences("100% sure %d %s\n"), 1u);
    EXPECT_EQ(out.occurrences("rate 5%\n"), 1u);
}

// With mirroring on (or headless) every line reaches standard output once,
// whichever call posted it; with it off nothing does.
TEST(Post, MirrorWritesEachLineOnceWithLineFeed)
{
    void (*const calls[])() = {
        [] { post("mirrored"); },
        [] { zun::error("mirrored"); },
        [] { zun::warn("mirrored"); },
        [] { bug("mirrored"); },
        [] { object_post(nullptr, "mirrored"); },
    };
    ConsoleCapture cap;
    for (size_t i = 0; i < std::size(calls); i++) {
        for (char on : {0, 1}) {
            ByteSetting mirror(g_zun_mirrortoconsole, on);
            // Made inside the inner loop so that it holds the output of one call under one
            // setting. A line written twice would then read "mirrored\nmirrored\n" and fail.
            StdoutCapture out;
            calls[i]();
            // The || binds tighter than the ?:, so this reads as (on || console_headless()) ?
            // "mirrored\n" : "". In a headless run the line is expected even with the setting at
            // 0.
            EXPECT_EQ(out.text(), on || console_headless() ? "mirrored\n" : "") << "call " << i << ", mirror " << int(on);
        }
    }
}

TEST(Post, CpostWritesOnlyToStandardOutput)
{
    ConsoleCapture cap;
    StdoutCapture out;
    cpost("note %ld %s", 12L, "50%");
    // No line feed is expected, unlike the mirrored lines of post, and the % that came in through
    // %s stays as it is.
    EXPECT_EQ(out.text(), "note 12 50%");
    EXPECT_EQ(cap.count(), 0u);
}

TEST(Post, ValueHelpersPostTheirTexts)
{
    struct Case {
        void (*call)();
        std::vector<std::string> texts;
        long kind;
    };
    // The value -2147483649 is one below the 32-bit range, so a helper that narrowed it to 32 bits
    // would post 2147483647. The two cases with the external object heading expect two lines, the
    // heading first, both of kind 0 although they report errors.
    const Case cases[] = {
        {[] { poststring("a % b"); }, {"a % b"}, 0},
        {[] { poststring(nullptr); }, {""}, 0},
        {[] { postlong(-2147483649L); }, {"-2147483649"}, 0},
        {[] { postfloat(1.5); }, {"1.500000"}, 0},
        {[] { xsetpost(); }, {"\n"}, 0},
        {[] { exterror("bad %d", 3); }, {"\xE2\x80\xA2 external object error:", "bad 3"}, 0},
        {[] { c_notyet(); }, {"\xE2\x80\xA2 external object error:", "function not yet implemented"}, 0},
        {[] { post_displayrecent(); }, {"post_displayrecent: needs to be updated"}, 3},
    };
    StdoutCapture out;
    for (const Case &c : cases) {
        ConsoleCapture cap;
        c.call();
        EXPECT_EQ(cap.texts(c.kind), c.texts);
        // Counts lines of every kind, so an extra line of a kind other than the expected one is
        // caught as well.
        EXPECT_EQ(cap.count(), c.texts.size());
    }
}

TEST(Post, PostatomsPostsEachAtomOnItsOwnLine)
{
    t_atom atoms[3];
    atoms[0].a_type = ATOMTYPE_LONG;
    atoms[0].a_w.w_long = 7;
    atoms[1].a_type = ATOMTYPE_FLOAT;
    atoms[1].a_w.w_float = 2.5f;
    atoms[2].a_type = ATOMTYPE_SYMBOL;
    // The %d belongs to the symbol's name and must reach the console unchanged. Each expected text
    // ends in a space, the one that follows every atom.
    atoms[2].a_w.w_sym = gensym("foo%d");
    t_atom empty;
    empty.a_type = ATOMTYPE_NONE;
    ConsoleCapture cap;
    StdoutCapture out;
    postatoms(3, atoms);
    postatom(&empty);   // no text, no line
    EXPECT_EQ(cap.texts(0), (std::vector<std::string>{"7 ", "2.500000 ", "foo%d "}));
    EXPECT_EQ(cap.count(), 3u);
}

namespace {
// Shared by the tests below that install hear_error or show_in_window. Each of them expects it
// empty at the start and clears it at the end.
std::vector<std::pair<t_object *, std::string>> s_heard;
void hear_error(t_object *x, const char *text) { s_heard.emplace_back(x, text); }
// Accepts object 1 alone: the comma expression records the text and then yields true. For any
// other object it returns false, which tells the caller to fall back to the console.
bool show_in_window(t_object *x, const char *text) { return x == fake_object(1) && (hear_error(x, text), true); }
int s_shown = 0;
void show_console() { s_shown++; }
} // namespace

TEST(Post, ErrorsReachListenersOnlyOnceTheyListen)
{
    ConsoleCapture cap;
    StdoutCapture out;
    // Starts from a copy of the installed seam and changes one member, so the other hooks keep
    // working while the test's version is in place.
    t_builtins_seam listening = builtins_seam();
    listening.error_tell = nullptr;
    {
        SeamScope<t_builtins_seam> none(builtins_seam_install, listening);
        object_error(fake_object(0), "before");
    }
    listening.error_tell = hear_error;
    {
        SeamScope<t_builtins_seam> heard(builtins_seam_install, listening);
        object_error(fake_object(0), "bad %s", "thing");
        zun::error("plain");
        object_warn(fake_object(0), "only a warning");
    }
    using Heard = std::vector<std::pair<t_object *, std::string>>;
    // "before" was posted while the hook was null and is not delivered later. The warning is
    // absent too, and zun::error arrives with a null object.
    EXPECT_EQ(s_heard, (Heard{{fake_object(0), "bad thing"}, {nullptr, "plain"}}));
    s_heard.clear();
}

TEST(Post, ObtrusiveErrorShowsInPatcherOrFallsBackToObjectError)
{
    ConsoleCapture cap;
    StdoutCapture out;
    t_patcher_seam patchers = patcher_seam();
    patchers.error_obtrusive = nullptr;
    {
        SeamScope<t_patcher_seam> none(patcher_seam_install, patchers);
        object_error_obtrusive(fake_object(1), "no patchers yet %d", 1);
    }
    patchers.error_obtrusive = show_in_window;
    {
        SeamScope<t_patcher_seam> windows(patcher_seam_install, patchers);
        object_error_obtrusive(fake_object(1), "in window %d", 2);
        object_error_obtrusive(fake_object(2), "not in a patcher %d", 3);
    }
    // Two of the three errors fall back to the console: the first because the hook was null, the
    // last because show_in_window refused object 2. "in window 2" was accepted, so it must not
    // appear here as well.
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"no patchers yet 1", "not in a patcher 3"}));
    EXPECT_EQ(cap.lines(1)[1].object, fake_object(2));
    ASSERT_EQ(s_heard.size(), 1u);
    EXPECT_EQ(s_heard[0].second, "in window 2");
    s_heard.clear();
}

TEST(Post, ConsoleWindowShownOnRequestAndAtStartupOnlyWhenAsked)
{
    t_window_seam windows = window_seam();
    windows.console_show = show_console;
    // Held by pointer so that this scope can be ended in the middle of the test, before the seam
    // without a console window is installed.
    auto console = std::make_unique<SeamScope<t_window_seam>>(window_seam_install, windows);
    s_shown = 0;
    post_show();
    post_shownew();
    EXPECT_EQ(s_shown, 2);
    {
        // The setting matters to post_mayshow alone: with 0 the count stays at 2, with 1 it goes
        // to 3. The two calls above showed the window without consulting it.
        ByteSetting wind(g_zun_startupwind, 0);
        post_mayshow();
        EXPECT_EQ(s_shown, 2);
    }
    {
        ByteSetting wind(g_zun_startupwind, 1);
        post_mayshow();
        EXPECT_EQ(s_shown, 3);
    }
    console.reset();
    windows.console_show = nullptr;
    SeamScope<t_window_seam> none(window_seam_install, windows);
    post_show();   // no console window yet: nothing happens
    EXPECT_EQ(s_shown, 3);
}

namespace {
struct Deferred {
    t_object *x;
    t_sched_deferfn fn;
    t_symbol *s;
};
// Has no lock: the other thread fills it, and the main thread reads it after join(), which orders
// the two.
std::vector<Deferred> s_deferred;
// Records the call and runs nothing, so the test can look at the console before the queued lines
// are posted.
void defer_for_main(t_object *x, t_sched_deferfn fn, t_symbol *s, short, t_atom *) { s_deferred.push_back({x, fn, s}); }
// The sched seam with the given way of deferring a line.
t_sched_seam deferring(decltype(t_sched_seam::defer) defer)
{
    t_sched_seam sched = sched_seam();
    sched.defer = defer;
    return sched;
}
} // namespace

TEST(Post, SymbolPostsFromOtherThreadsAreQueuedForTheMainThread)
{
    ASSERT_TRUE(post_ismainthread());
    ConsoleCapture cap;
    StdoutCapture out;
    {
        // With a null defer hook the line must go out directly from the other thread instead of
        // being lost.
        SeamScope<t_sched_seam> none(sched_seam_install, deferring(nullptr));
        std::thread([] { post_sym(fake_object(0), gensym("at once")); }).join();   // nothing to queue with yet
    }
    {
        SeamScope<t_sched_seam> queued(sched_seam_install, deferring(defer_for_main));
        // On the main thread the line is posted at once even though a queue is installed, so it
        // comes before the two from the other thread.
        error_sym(fake_object(0), gensym("main error"));
        std::thread([] {
            EXPECT_FALSE(post_ismainthread());
            error_sym(fake_object(1), gensym("queued error"));
            post_sym(fake_object(1), gensym("queued post"));
        }).join();
    }
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"at once", "main error"}));
    ASSERT_EQ(s_deferred.size(), 2u);
    for (auto &d : s_deferred)
        d.fn(d.x, d.s, 0, nullptr);
    s_deferred.clear();
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].kind, 1);
    EXPECT_EQ(lines[2].text, "queued error");
    EXPECT_EQ(lines[2].object, fake_object(1));
    EXPECT_EQ(lines[3].kind, 0);
    EXPECT_EQ(lines[3].text, "queued post");
}

// ---- the console layer ----

namespace {
// Removes any console for the length of a test, so that lines are kept.
struct NoConsole {
    // The initialiser does the swap: console_set_sink installs an empty sink and returns the one
    // it replaced, which the destructor puts back.
    t_console_sink saved = console_set_sink({}, false);
    ~NoConsole() { console_set_sink(saved, false); }
};
} // namespace

TEST(Console, EarlyPostsAreKeptAndHandedToTheConsoleWhenItAppears)
{
    StdoutCapture out;
    NoConsole none;
    { ConsoleCapture drain(true); }   // forget what start-up left
    object_warn(fake_object(0), "first %d", 1);
    post("second");
    EXPECT_EQ(console_early_count(), 2);
    // Creating the capture with true takes over the kept lines at once and in the order posted.
    // The early count then drops to 0, and "live" arrives directly.
    ConsoleCapture cap(true);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, 2);
    EXPECT_EQ(lines[0].text, "first 1");
    EXPECT_EQ(lines[0].object, fake_object(0));
    EXPECT_EQ(lines[1].text, "second");
    EXPECT_EQ(console_early_count(), 0);
    post("live");
    EXPECT_EQ(cap.last_text(), "live");
}

TEST(Console, EarlyPostsAreBoundedOldestDroppedWithANote)
{
    StdoutCapture out;
    NoConsole none;
    { ConsoleCapture drain(true); }
    for (long i = 0; i < CONSOLE_EARLY_MAX + 5; i++)
        post("line %ld", i);
    EXPECT_EQ(console_early_count(), CONSOLE_EARLY_MAX);
    ConsoleCapture cap(true);
    auto lines = cap.lines();
    ASSERT_EQ((long)lines.size(), CONSOLE_EARLY_MAX + 1);
    EXPECT_EQ(lines[0].kind, 2);
    EXPECT_EQ(lines[0].text, "console: 5 earlier lines were dropped");
    EXPECT_EQ(lines[1].text, "line 5");
    EXPECT_EQ(lines.back().text, "line 10004");
}

TEST(Console, EarlyPostOfAnObjectFreedMeanwhileArrivesWithoutIt)
{
    StdoutCapture out;
    NoConsole none;
    { ConsoleCapture drain(true); }
    t_object *gone = fake_object(2), *alive = fake_object(3);
    liveness_add(gone);
    liveness_add(alive);
    object_post(gone, "from gone");
    object_post(alive, "from alive");
    // The object goes after its line was kept but before a console appears. The line must still
    // arrive, with a null object in place of the stale pointer, so liveness counts at the handover
    // and not at the time of posting.
    liveness_remove(gone);
    ConsoleCapture cap(true);
    liveness_remove(alive);
    auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].object, nullptr);
    EXPECT_EQ(lines[1].object, alive);
}

TEST(Console, LinesFromManyThreadsAllArriveWhole)
{
    StdoutCapture out;
    ConsoleCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; i++)
                object_post(nullptr, "thread %d line %d", t, i);
        });
    // All threads must end before the count: 4 times 500 gives 2000 lines.
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(cap.count(0), 2000u);
    EXPECT_TRUE(cap.contains(0, "thread 3 line 499"));
    // In a headless run each line is also written to standard output with one line feed, so 2000
    // line feeds mean that none was lost or doubled there.
    if (console_headless()) {
        EXPECT_EQ(out.occurrences("\n"), 2000u);
    }
}
