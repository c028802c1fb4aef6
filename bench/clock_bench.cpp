// Timing accuracy of clocks fired by the timer thread in overdrive: 1,000
// clocks at random times over two seconds; reports how late each ran
// (time base at the call minus its logical time): median, 99th percentile,
// least and most, in milliseconds. The thread wakes at each clock's due time
// as well as once a period, so lateness is its wake-up delay.
// Also the cost of setting and unsetting a clock among a thousand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/timebase.h"

namespace {

struct Probe {
    t_clock *clock = nullptr;
    double logical = 0;
    double late = 0;
    std::atomic<int> *remaining = nullptr;
};

void probe_fire(void *p)
{
    auto *x = (Probe *)p;
    double now = systimer_gettime();
    x->late = now - x->logical;
    x->remaining->fetch_sub(1);
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(q * (double)(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void BM_TimerThreadLateness(benchmark::State &state)
{
    constexpr int k_clocks = 1000;
    constexpr double k_span_ms = 2000;
    sched_init();
    g_zun_overdrive = 1;
    systimer_setinterval(1.0);
    systimer_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // let the first periods resynchronise
    std::vector<double> lateness;
    for (auto _ : state) {
        std::vector<Probe> probes(k_clocks);
        std::atomic<int> remaining{k_clocks};
        std::mt19937 rng(12345);
        std::uniform_real_distribution<double> when(0, k_span_ms);
        double base = systimer_gettimerclock() + 50;
        for (Probe &p : probes) {
            p.clock = clock_new_withscheduler(&p, (method)probe_fire, nullptr);
            p.logical = base + when(rng);
            p.remaining = &remaining;
            clock_fset(p.clock, p.logical);
        }
        while (remaining.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (Probe &p : probes) {
            lateness.push_back(p.late);
            clock_free(p.clock);
        }
    }
    systimer_stop();
    g_zun_overdrive = 0;
    state.counters["median_late_ms"] = percentile(lateness, 0.5);
    state.counters["p99_late_ms"] = percentile(lateness, 0.99);
    state.counters["max_late_ms"] = percentile(lateness, 1.0);
    state.counters["min_late_ms"] = percentile(lateness, 0.0);
}
BENCHMARK(BM_TimerThreadLateness)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SetAndUnsetAmongThousandClocks(benchmark::State &state)
{
    sched_init();
    std::vector<t_clock *> others;
    for (int i = 0; i < 1000; i++) {
        others.push_back(clock_new_withscheduler(nullptr, nullptr, nullptr));
        clock_fset(others.back(), 1e9 + i);
    }
    t_clock *c = clock_new_withscheduler(nullptr, nullptr, nullptr);
    double t = 1e9 + 500;
    for (auto _ : state) {
        clock_fset(c, t);
        clock_unset(c);
    }
    clock_free(c);
    for (t_clock *o : others)
        clock_free(o);
}
BENCHMARK(BM_SetAndUnsetAmongThousandClocks);

} // namespace
