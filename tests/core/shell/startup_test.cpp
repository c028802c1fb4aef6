// Start-up and shutdown: the steps run in their fixed order (recorded as the
// test program's own start-up runs), the tables name each step of every
// library's own list once and in that list's order (so that a library's init
// runs exactly its part of the program's start-up), and shutdown writes the
// preferences, stops the timer thread, deletes temporary files and runs quit
// tasks before the process would end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/kernel/base/fontinfo.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/defaults.h"
#include "core/shell/startup.h"
#include "core/shell/startup_internal.h"
#include "core/shell/zun/zun.h"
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

// What is wrong with a table against the libraries' own lists (startup or
// shutdown): a step of a library that the table leaves out, names twice or
// names out of the list's order, a line naming a step no list holds or a
// library the program does not list, a first line that continues no step.
std::vector<std::string> table_problems(std::span<const t_zun_startup_line> lines,
                                        std::span<const t_zun_startup_library> libraries,
                                        std::span<const t_zun_step> t_zun_library::*list)
{
    std::vector<std::string> problems;
    if (!lines.empty() && lines.front().within)
        problems.push_back(std::string(lines.front().step) + ": the first line continues no step");
    for (const t_zun_startup_line &line : lines)
        if (line.library && std::find(libraries.begin(), libraries.end(), line.library) == libraries.end())
            problems.push_back(std::string(line.step) + ": of a library the program does not list");
    for (t_zun_startup_library library : libraries) {
        const t_zun_library &lib = library();
        std::vector<std::string> own, named;
        for (const t_zun_step &step : lib.*list)
            own.push_back(step.name);
        for (const t_zun_startup_line &line : lines)
            if (line.library == library)
                named.push_back(line.step);
        size_t found = problems.size();
        for (const std::string &name : own) {
            auto times = std::count(named.begin(), named.end(), name);
            if (times != 1)
                problems.push_back(std::string(lib.name) + " " + name + ": named " + std::to_string(times) + " times");
        }
        for (const std::string &name : named)
            if (std::find(own.begin(), own.end(), name) == own.end())
                problems.push_back(std::string(lib.name) + " " + name + ": no step of the library");
        if (problems.size() == found && named != own)
            problems.push_back(std::string(lib.name) + ": its steps out of their order");
    }
    return problems;
}

TEST(Startup, TheTablesNameEachLibrarysStepsOnceInTheirOrder)
{
    EXPECT_EQ(table_problems(zun_startup_lines(), zun_startup_libraries(), &t_zun_library::startup),
              std::vector<std::string>{});
    EXPECT_EQ(table_problems(zun_shutdown_lines(), zun_startup_libraries(), &t_zun_library::shutdown),
              std::vector<std::string>{});
}

// The steps of the shell's small services and the kernel's tables run a
// function of their library (a null one only announces a service not built)
// and leave what they make.
TEST(Startup, TheSmallServicesStepsRunAndLeaveTheirTables)
{
    auto runs = [](std::span<const t_zun_startup_line> lines, std::span<const t_zun_step> t_zun_library::*list,
                   const std::string &name) {
        for (const t_zun_startup_line &line : lines)
            if (line.step == name && line.library) {
                const t_zun_step *step = zun_library_step(line.library().*list, line.step);
                return step && step->fn;
            }
        return false;
    };
    for (const char *step : {"fontinfo_init", "fontmap_init", "onecopy_init", "defaults_startup",
                             "globalsymbol_initclass"}) {
        EXPECT_TRUE(runs(zun_startup_lines(), &t_zun_library::startup, step)) << step;
        EXPECT_NE(std::find(recorded("startup").begin(), recorded("startup").end(), step), recorded("startup").end())
            << step;
    }
    EXPECT_TRUE(runs(zun_shutdown_lines(), &t_zun_library::shutdown, "defaults_shutdown"));
    EXPECT_EQ(fontinfo_getname(3), gensym("Geneva"));
    EXPECT_NE(class_findbyname(gensym("box"), gensym("onecopy")), nullptr);
    EXPECT_NE(gensym("defs")->s_thing, nullptr);
    EXPECT_EQ(gensym("defs")->s_thing, defaults_getinstance());
}

// The check above finds each fault in a table made from the real one.
TEST(Startup, ATableThatDropsRepeatsOrReordersALibrarysStepFailsItsCheck)
{
    const std::vector<t_zun_startup_line> table(zun_startup_lines().begin(), zun_startup_lines().end());
    auto at = [&](const char *step) {
        return std::find_if(table.begin(), table.end(), [&](const t_zun_startup_line &l) {
                   return std::string(l.step) == step;
               }) - table.begin();
    };
    auto problems = [&](const std::vector<t_zun_startup_line> &lines) {
        return table_problems(lines, zun_startup_libraries(), &t_zun_library::startup);
    };
    std::vector<t_zun_startup_line> dropped = table, twice = table, swapped = table, unknown = table;
    dropped.erase(dropped.begin() + at("proxy_init"));
    twice.push_back(table[size_t(at("path_init"))]);
    std::swap(swapped[size_t(at("mess_init"))], swapped[size_t(at("post_init"))]);
    unknown.push_back({zun_startup_libraries().front(), "no_such_step"});
    EXPECT_EQ(problems(dropped), std::vector<std::string>{"zun_kernel proxy_init: named 0 times"});
    EXPECT_EQ(problems(twice), std::vector<std::string>{"zun_files path_init: named 2 times"});
    EXPECT_EQ(problems(swapped), std::vector<std::string>{"zun_kernel: its steps out of their order"});
    EXPECT_EQ(problems(unknown), std::vector<std::string>{"zun_kernel no_such_step: no step of the library"});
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
