// Start-up and shutdown: the steps run in their fixed order (recorded as the
// test program's own start-up runs), and shutdown writes the preferences,
// stops the timer thread, deletes temporary files and runs quit tasks before
// the process would end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/kernel/base/quittask.h"
#include "core/shell/startup.h"
#include "core/shell/zun.h"
#include "core/sched/timebase.h"
#include "fresh_process.h"

namespace {

std::vector<std::string> &recorded(const std::string &sequence)
{
    static std::vector<std::string> startup, shutdown;
    return sequence == "startup" ? startup : shutdown;
}

bool s_keep_alive = false;

long record(const char *sequence, const char *step)
{
    recorded(sequence).push_back(step);
    return !(s_keep_alive && std::string(step) == "end of process");
}

// Installed before main, so that the test program's own start-up is recorded.
const bool s_observing = (zun_sequence_observe(record), true);

const std::vector<std::string> k_startup_order = {
    "path_getappfileref", "gestalt", "machoglue_init", "plug_setoptions", "sysinfo_acquire",
    "systhread_init", "critical_new", "mess_init", "utils_init", "obex_init", "m_obj_init",
    "msg_stack_init", "obj2_init", "sysinfo_getappname", "fileformat_init", "path_init",
    "get_zunversion", "xpcoll_init", "fontinfo_init", "fontmap_init", "proxy_init", "sched_init",
    "fileutils_init", "boxcolor_init", "charset_init", "xmltree_init", "jpatcher_api_init",
    "preferences_startup", "onecopy_init", "key_initclass", "keyup_initclass", "itm_initclass",
    "startup_load extensions", "startup_load init", "path_buildcache", "defaults_startup",
    "sched_midiinit", "sched_start", "defer_init", "sysmenu_init", "interface_init", "prototype_init5",
    "post_init", "bitwrap_init", "internals_initclass", "globalsymbol_initclass", "sysexception_set",
    "single_open", "path_setdefault", "kernel_init", "sleep", "cluewindow", "app_setup",
};

const std::vector<std::string> k_shutdown_order = {
    "obex_shutdown", "preferences_shutdown", "defaults_shutdown", "swatches_shutdown",
    "fontpanel_shutdown", "fileutils_saveprefs", "path_saveprefpaths", "recent_save", "sched_close",
    "jwind_close_temporaries", "path_deletetempfiles", "quittask_exec", "sysinfo_shutdown",
    "xpcoll_close", "bitwrap_quit", "unload scrap", "machoglue_close", "end of process",
};

TEST(Startup, RunsEveryStepOnceInTheFixedOrder)
{
    ASSERT_TRUE(s_observing);
    EXPECT_EQ(recorded("startup"), k_startup_order);
    // A second call does nothing.
    zun_startup();
    EXPECT_EQ(recorded("startup").size(), k_startup_order.size());
}

TEST(Startup, LeavesTheSleepValueAtTwoAndTheZunObjectBound)
{
    EXPECT_EQ(zun_sleep_get(), 2);
    EXPECT_NE(zun_object(), nullptr);
}

// What a quit task sees of the shutdown that runs it.
std::vector<std::string> s_seen_by_quit_task;

void quit_task(void *)
{
    std::string prefs = std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunpreferences.zunpref";
    struct stat st;
    s_seen_by_quit_task.push_back(stat(prefs.c_str(), &st) == 0 ? "preferences written" : "no preferences");
    s_seen_by_quit_task.push_back(systimer_started() ? "timer running" : "timer stopped");
}

// The kernel is down afterwards: the shutdown runs in a process of its own.
TEST(Startup, ShutdownRunsItsStepsInOrderAfterFilesAreWritten)
{
    expect_in_fresh_process([] {
        systimer_start();   // the test program's start-up left it off
        quittask_install((method)quit_task, nullptr);
        s_keep_alive = true;
        zun_shutdown();
        s_keep_alive = false;
        EXPECT_EQ(recorded("shutdown"), k_shutdown_order);
        EXPECT_EQ(s_seen_by_quit_task, (std::vector<std::string>{"preferences written", "timer stopped"}));
    });
}

} // namespace
