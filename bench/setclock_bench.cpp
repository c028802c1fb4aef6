// Time bases of their own: one pass of a "setclock" over 1,000 clocks beside
// the scheduler running the same 1,000 clocks, and a message into a "pvar"
// beside the same message over a cord into the box the pvar names. The
// passes are functions of their own so that callgrind can count just them:
//   valgrind --tool=callgrind --toggle-collect='*pvar_pass*'
//       build/bench/setclock_bench --benchmark_filter=BM_PvarMessage
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/documents/lowload.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/timebase.h"
#include "internals/timing/timing.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

constexpr int k_clocks = 1000;

long s_fired = 0;

void count_fire(void *)
{
    s_fired++;
}

std::vector<t_clock *> make_clocks()
{
    std::vector<t_clock *> clocks(k_clocks);
    for (t_clock *&c : clocks)
        c = clock_new(nullptr, (method)count_fire);
    return clocks;
}

__attribute__((noinline)) void setclock_pass(t_object *sc, double until)
{
    t_atom a;
    atom_setfloat(&a, until);
    typedmess(sc, gensym("float"), 1, &a);
}

__attribute__((noinline)) void scheduler_pass(double until)
{
    scheduler_settime(nullptr, until);
    sched_takepoll();
}

void BM_SetclockPass(benchmark::State &state)
{
    t_atom name;
    atom_setsym(&name, gensym("bench_setclock"));
    auto *sc = (t_object *)setclock_new(gensym("setclock"), 1, &name);
    std::vector<t_clock *> clocks = make_clocks();
    double base = 0;
    s_fired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setclock_pass(sc, base);   // back to the start of this round
        // Latest first, so that setting up is not the long part.
        for (int i = k_clocks - 1; i >= 0; i--)
            setclock_fdelay(sc, clocks[i], (double)(i % 997) + 1);
        state.ResumeTiming();
        setclock_pass(sc, base + 1000);
        base += 2000;
    }
    for (t_clock *c : clocks)
        clock_free(c);
    object_free(sc);
    state.counters["fired"] = benchmark::Counter((double)s_fired, benchmark::Counter::kAvgIterations);
    s_fired = 0;
}

void BM_SchedulerPass(benchmark::State &state)
{
    systimer_stop();
    g_zun_overdrive = 0;
    sched_restart();
    long old = 0;
    sched_setpollthrottle(k_clocks * 2, &old);
    std::vector<t_clock *> clocks = make_clocks();
    double base = 1;
    s_fired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scheduler_pass(base);
        for (int i = k_clocks - 1; i >= 0; i--)
            clock_fdelay(clocks[i], (double)(i % 997) + 1);
        state.ResumeTiming();
        scheduler_pass(base + 1000);
        base += 2000;
    }
    sched_setpollthrottle(old, nullptr);
    for (t_clock *c : clocks)
        clock_free(c);
    state.counters["fired"] = benchmark::Counter((double)s_fired, benchmark::Counter::kAvgIterations);
    s_fired = 0;
}

// A patcher with an int box named "target" and a pvar naming it.
const char k_patch[] = R"({"patcher": {"boxes": [
  {"box": {"zunclass": "newobj", "id": "t", "text": "i", "varname": "target", "patching_rect": [10, 10, 40, 22]}},
  {"box": {"zunclass": "newobj", "id": "pv", "text": "pvar target", "patching_rect": [10, 60, 80, 22]}}],
 "lines": []}})";

// Bodies differ, so that the linker does not fold the two into one symbol.
__attribute__((noinline)) void pvar_pass(t_outlet *o)
{
    outlet_int(o, 8);
}

__attribute__((noinline)) void cord_pass(t_outlet *o)
{
    outlet_int(o, 7);
}

void message_bench(benchmark::State &state, bool through_pvar)
{
    auto *p = (t_object *)jpatcher_load_frombuffer("bench.zunpat", 0, k_patch, (long)strlen(k_patch), 0, nullptr);
    if (!p) {
        state.SkipWithError("the patcher did not load");
        return;
    }
    t_object *to = jbox_get_object(jpatcher_getboxfromid((t_jpatcher *)p, gensym(through_pvar ? "pv" : "t")));
    t_outlet *o = outlet_new(nullptr, nullptr);
    outlet_add(o, to);
    for (auto _ : state) {
        if (through_pvar)
            pvar_pass(o);
        else
            cord_pass(o);
    }
    outlet_rm(o, to);
    object_free(o);
    object_free(p);
}

void BM_PvarMessage(benchmark::State &state)
{
    message_bench(state, true);
}

void BM_CordMessage(benchmark::State &state)
{
    message_bench(state, false);
}

} // namespace

BENCHMARK(BM_SetclockPass)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_SchedulerPass)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_PvarMessage)->Iterations(100000);
BENCHMARK(BM_CordMessage)->Iterations(100000);
