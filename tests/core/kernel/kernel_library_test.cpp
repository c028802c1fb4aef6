// A library's init and free pair over its lists of steps, and the kernel
// started alone, as its test programs start it (by its init, with no library
// above it): the init runs once, no library answers any of the kernel's seams, and the kernel works through each seam's null behaviour
// where it shows: files are neither read nor written with no file layer,
// another thread's post reaches the console at once with no scheduler, an
// object that may own clocks is freed with none to cancel, cords deliver in
// the order they were made with no patcher layer, and an error is posted
// with no error listener, patcher window or console window to take it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/kernel_library_runtime.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/builtins_seam.h"
#include "core/kernel/seams/files_seam.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/seams/purge_seam.h"
#include "core/kernel/seams/sched_seam.h"
#include "core/kernel/seams/seam.h"
#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/seams/window_seam.h"
#include "core/kernel/seams/wiretap_seam.h"
#include "core/kernel/threads/critical.h"
#include "relay_class.h"

namespace {

std::vector<std::string> s_ran;

void step_a(void)
{
    s_ran.push_back("a");
}

void step_b(void)
{
    s_ran.push_back("b");
}

void step_down(void)
{
    s_ran.push_back("down");
}

const t_zun_step k_up[] = {{"a", step_a}, {"later", nullptr}, {"b", step_b}};
const t_zun_step k_down[] = {{"down", step_down}};

TEST(LibraryPair, InitRunsTheStepsInOrderOnceAndFreeOnlyAfterIt)
{
    t_zun_library lib{"zun_probe", k_up, k_down};
    s_ran.clear();
    zun_library_free(lib);   // not started: nothing to free
    EXPECT_TRUE(s_ran.empty());
    zun_library_init(lib);
    zun_library_init(lib);
    EXPECT_EQ(s_ran, (std::vector<std::string>{"a", "b"}));
    zun_library_free(lib);
    zun_library_free(lib);
    EXPECT_EQ(s_ran, (std::vector<std::string>{"a", "b", "down"}));
    EXPECT_EQ(zun_library_step(lib.startup, "b"), &k_up[2]);
    EXPECT_EQ(zun_library_step(lib.startup, "down"), nullptr);
}

// The seams the kernel declares, each by its accessor, so that the program
// holds them all.
struct KernelSeam {
    const char *name;
    const void *(*table)(void);
};
const KernelSeam k_kernel_seams[] = {
    {"files", [] { return (const void *)&files_seam(); }},
    {"builtins", [] { return (const void *)&builtins_seam(); }},
    {"shell", [] { return (const void *)&shell_seam(); }},
    {"purge", [] { return (const void *)&purge_seam(); }},
    {"sched", [] { return (const void *)&sched_seam(); }},
    {"patcher", [] { return (const void *)&patcher_seam(); }},
    {"window", [] { return (const void *)&window_seam(); }},
    {"wiretap", [] { return (const void *)&wiretap_seam(); }},
};

TEST(KernelAlone, ItsInitRunsOnceAndNoSeamIsAnswered)
{
    ASSERT_TRUE(zun_kernel_library().started);
    t_critical timer = g_timer_critical, clocks = g_clock_critical;
    ASSERT_NE(timer, nullptr);   // the kernel's own init made the global regions
    ASSERT_NE(clocks, nullptr);
    zun_kernel_init();
    EXPECT_EQ(g_timer_critical, timer);
    EXPECT_EQ(g_clock_critical, clocks);

    for (const KernelSeam &seam : k_kernel_seams)
        ASSERT_NE(seam.table(), nullptr) << seam.name;
    std::set<std::string> listed, answered;
    struct Seen {
        std::set<std::string> *listed, *answered;
    } seen{&listed, &answered};
    seam_list_each(
        [](const t_seam_info &info, void *arg) {
            auto *s = static_cast<Seen *>(arg);
            s->listed->insert(info.name);
            if (info.installed())
                s->answered->insert(info.name);
        },
        &seen);
    for (const KernelSeam &seam : k_kernel_seams)
        EXPECT_TRUE(listed.count(seam.name)) << seam.name;
    EXPECT_EQ(answered, std::set<std::string>{});
}

TEST(KernelAlone, FilesAreNeitherReadNorWrittenWithNoFileLayer)
{
    ConsoleCapture cap;
    StdoutCapture out;
    t_handle bytes = nullptr;
    long length = 0;
    EXPECT_EQ(kernel_readfile("any.txt", 0, &bytes, &length), -1);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(kernel_writefile("any.txt", 0, "x", 1, 0), -1);

    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("a"), 1);
    EXPECT_NE(dictionary_write(d, "kept.json", 0), 0);
    EXPECT_TRUE(cap.contains(1, "error -1 writing kept.json")) << cap.last_text();
    object_free(d);
    t_dictionary *back = nullptr;
    EXPECT_NE(dictionary_read("kept.json", 0, &back), 0);
    EXPECT_EQ(back, nullptr);
}

TEST(KernelAlone, AnotherThreadPostsAtOnceWithNoScheduler)
{
    ConsoleCapture cap;
    StdoutCapture out;
    std::thread([] {
        error_sym(nullptr, gensym("error from a thread"));
        post_sym(nullptr, gensym("post from a thread"));
    }).join();
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"error from a thread", "post from a thread"}));
}

struct Purgeable {
    t_object ob;
};

int s_freed = 0;

void purgeable_free(Purgeable *)
{
    s_freed++;
}

TEST(KernelAlone, AnObjectThatMayOwnClocksIsFreedWithNoneToCancel)
{
    static t_class *c = [] {
        t_class *made =
            class_new("zunpurgeable", nullptr, (method)purgeable_free, sizeof(Purgeable), nullptr, 0);
        made->c_flags |= CLASS_FLAG_PURGE;   // as the scheduler marks a class whose objects made clocks
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *x = (t_object *)object_alloc(c);
    ASSERT_NE(x, nullptr);
    s_freed = 0;
    object_free(x);
    EXPECT_EQ(s_freed, 1);
    EXPECT_FALSE(object_isalive(x));
}

TEST(KernelAlone, CordsDeliverInTheOrderMadeWithNoPatcherLayer)
{
    relay_class();
    relay_log().clear();
    t_atom tag;
    auto relay = [&](const char *name) {
        atom_setsym(&tag, gensym(name));
        return (t_object *)object_new_typed(gensym("box"), gensym("zunrelay"), 1, &tag);
    };
    t_object *src = relay("src"), *a = relay("a"), *b = relay("b");
    t_outlet *out = outlet_nth(src, 0);
    ASSERT_EQ(outlet_add(out, a), 0);
    ASSERT_EQ(outlet_add(out, b), 0);
    // Every inlet stands at (0, 0): sorting keeps the order, the last cord
    // made first.
    outlet_sortconnections(out, nullptr);
    outlet_int(out, 3);
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"b int 3", "a int 3"}));
    for (t_object *x : {src, a, b})
        object_free(x);
}

TEST(KernelAlone, ErrorsArePostedWithNoListenerOrWindowToTakeThem)
{
    ConsoleCapture cap;
    StdoutCapture out;
    long before = errorcount_get();
    object_error_obtrusive(nullptr, "shown in no patcher window");
    post_show();   // no console window: nothing happens
    EXPECT_EQ(cap.texts(1), std::vector<std::string>{"shown in no patcher window"});
    EXPECT_EQ(errorcount_get(), before + 1);
}

} // namespace
