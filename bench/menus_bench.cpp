// The menus: reading the program's interface description and building all
// its commands, menus, bar and toolbars (aim: 30 ms); a command looked up
// by name and by id, and a menu item by id, beside a std::unordered_map of
// the same keys (aim: 100 ns); and one update of every menu of the bar, as
// before each menu shows (aim: 1 ms).
//
// Instructions (the machine's times wobble) with Callgrind, one benchmark
// at a time, counting only inside the measured function:
//
//     valgrind --tool=callgrind --toggle-collect='*read_and_build*'
//         build/bench/menus_bench --benchmark_filter=ReadAndBuild
//
// and likewise '*update_every_menu*' (UpdateEveryMenu) and '*look_up_*'
// (LookUp); divide the total by the iterations the run reports.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/files/paths/path.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/menus/jmenu_internal.h"
#include "jpatcherlib/views/menus/jmenu_runtime.h"
#include "jpatcherlib/views/menus/sysmenu_runtime.h"

namespace {

short interfaces_folder()
{
    static short folder = [] {
        short path = 0;
        char name[MAX_FILENAME_CHARS];
        path_frompathname(ZUN_SOURCE_DIR "/src/app/interfaces", &path, name);
        return path;
    }();
    return folder;
}

// What start-up does with the description: read, build, give the fixed ids.
__attribute__((noinline)) void read_and_build()
{
    jmenu_interface_fromfile("zuninterface.json", interfaces_folder());
    jmenu_command_setid(gensym("quit"), k_sysmenu_cmd_quit);
    jmenu_command_setid(gensym("about"), k_sysmenu_cmd_about);
    jmenu_command_setid(gensym("preferences"), k_sysmenu_cmd_prefs);
}

void fresh_interface()
{
    jmenu_reset();
    read_and_build();
}

void BM_ReadAndBuild(benchmark::State &state)
{
    jmenu_init();
    for (auto _ : state) {
        state.PauseTiming();
        jmenu_reset();
        state.ResumeTiming();
        read_and_build();
    }
    state.counters["commands"] = (double)hashtab_getsize(jmenu_state().commands);
    state.counters["items"] = (double)hashtab_getsize(jmenu_state().item_ids);
}
BENCHMARK(BM_ReadAndBuild)->Unit(benchmark::kMillisecond);

// The keys of the description: every command's name and every item's id.
struct Keys {
    std::vector<t_symbol *> names;
    std::vector<uint32_t> ids;
    std::unordered_map<t_symbol *, t_jcommand *> by_name;
    std::unordered_map<uint32_t, t_jcommand *> by_id;
};

Keys keys()
{
    Keys k;
    long n = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(jmenu_state().commands, &n, &names);
    for (long i = 0; i < n; i++) {
        k.names.push_back(names[i]);
        k.by_name[names[i]] = jcommand_lookup(names[i]);
    }
    sysmem_freeptr(names);
    n = 0;
    names = nullptr;   // a new block again, not the freed one
    hashtab_getkeys(jmenu_state().command_ids, &n, &names);
    for (long i = 0; i < n; i++) {
        auto id = (uint32_t)(uintptr_t)names[i];
        k.ids.push_back(id);
        k.by_id[id] = jcommand_fromid(id);
    }
    sysmem_freeptr(names);
    return k;
}

__attribute__((noinline)) void *look_up_by_name(t_symbol *name)
{
    return jcommand_lookup(name);
}

__attribute__((noinline)) void *look_up_by_id(uint32_t id)
{
    return jcommand_fromid(id);
}

__attribute__((noinline)) void *look_up_item(uint32_t id)
{
    return jmenuitem_fromid(id);
}

// Arg 0: the menus' tables; arg 1: an unordered map of the same keys.
void BM_LookUpByName(benchmark::State &state)
{
    fresh_interface();
    Keys k = keys();
    size_t i = 0;
    for (auto _ : state) {
        t_symbol *name = k.names[i++ % k.names.size()];
        benchmark::DoNotOptimize(state.range(0) ? (void *)k.by_name.find(name)->second : look_up_by_name(name));
    }
}
BENCHMARK(BM_LookUpByName)->ArgName("map")->Arg(0)->Arg(1);

void BM_LookUpById(benchmark::State &state)
{
    fresh_interface();
    Keys k = keys();
    size_t i = 0;
    for (auto _ : state) {
        uint32_t id = k.ids[i++ % k.ids.size()];
        benchmark::DoNotOptimize(state.range(0) ? (void *)k.by_id.find(id)->second : look_up_by_id(id));
    }
}
BENCHMARK(BM_LookUpById)->ArgName("map")->Arg(0)->Arg(1);

void BM_LookUpItemById(benchmark::State &state)
{
    fresh_interface();
    Keys k = keys();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(look_up_item(k.ids[i++ % k.ids.size()]));
}
BENCHMARK(BM_LookUpItemById);

// Every menu of the bar updated as before it shows: the zun object's
// "updatemenu" for it and its submenus (the Window menu lists the windows
// again).
__attribute__((noinline)) void update_every_menu()
{
    for (t_sysmenu *m : sysmenu_barmenus())
        sysmenu_populate(m);
}

void BM_UpdateEveryMenu(benchmark::State &state)
{
    fresh_interface();
    for (auto _ : state)
        update_every_menu();
    state.counters["menus"] = (double)sysmenu_barmenus().size();
}
BENCHMARK(BM_UpdateEveryMenu)->Unit(benchmark::kMicrosecond);

} // namespace
