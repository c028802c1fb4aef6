// Timing accuracy of clocks fired by the timer thread in overdrive, beside a
// plain deadline loop in the same run: 1,000 clocks at random times over two
// seconds, then the same due times slept to with clock_nanosleep by a thread
// at the timer thread's own scheduling policy and priority. Lateness is taken
// from outside: the monotonic clock read in each callback (or after each
// sleep) against the moment the time base reached the due time. Reports the
// median, 99th percentile, least and most, in milliseconds, of both.
// Also the cost of setting and unsetting a clock among a thousand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <pthread.h>
#include <random>
#include <sys/prctl.h>
#include <thread>
#include <vector>

#include "core/sched/clock.h"
#include "core/sched/sched.h"
#include "core/sched/timebase.h"

namespace {

constexpr int k_clocks = 1000;
constexpr double k_span_ms = 2000;
constexpr double k_lead_ms = 50;   // the first due time is this far ahead

int64_t mono_ns()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// The monotonic clock's reading, in ns, at time base 0: from the closest of
// many bracketing reads, so that it is off by well under a microsecond.
double timebase_origin_ns()
{
    double best_span = 1e18, origin = 0;
    for (int i = 0; i < 200; i++) {
        int64_t before = mono_ns();
        double tb = systimer_gettime();
        int64_t after = mono_ns();
        if ((double)(after - before) < best_span) {
            best_span = (double)(after - before);
            origin = (double)(before + after) / 2 - tb * 1e6;
        }
    }
    return origin;
}

// Due times in time-base ms, sorted: the same spacing for the same seed.
std::vector<double> due_times(double base, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> when(0, k_span_ms);
    std::vector<double> due(k_clocks);
    for (double &d : due)
        d = base + when(rng);
    std::sort(due.begin(), due.end());
    return due;
}

// The scheduling the timer thread runs at, read in its first callback.
struct Scheduling {
    int policy = SCHED_OTHER;
    int priority = 0;
};

Scheduling scheduling_of_this_thread()
{
    Scheduling s;
    struct sched_param param;
    if (pthread_getschedparam(pthread_self(), &s.policy, &param) == 0)
        s.priority = param.sched_priority;
    return s;
}

struct Probe {
    t_clock *clock = nullptr;
    double due_ns = 0;   // monotonic
    double late = 0;
    std::atomic<int> *remaining = nullptr;
    Scheduling *seen = nullptr;
};

void probe_fire(void *p)
{
    auto *x = (Probe *)p;
    x->late = ((double)mono_ns() - x->due_ns) * 1e-6;
    if (x->seen)
        *x->seen = scheduling_of_this_thread();
    x->remaining->fetch_sub(1);
}

// Clocks set at due times (scheduler time, which the timer thread keeps on
// the time base), from their setting until all have run.
class TimerRound {
public:
    TimerRound(const std::vector<double> &due, double origin, Scheduling *seen = nullptr)
        : probes_(due.size()), remaining_((int)due.size())
    {
        for (size_t i = 0; i < due.size(); i++) {
            Probe &p = probes_[i];
            p.clock = clock_new_withscheduler(&p, (method)probe_fire, nullptr);
            p.due_ns = origin + due[i] * 1e6;
            p.remaining = &remaining_;
            p.seen = i == 0 ? seen : nullptr;
            clock_fset(p.clock, due[i]);
        }
    }
    ~TimerRound()
    {
        for (Probe &p : probes_)
            clock_free(p.clock);
    }
    // Waits for every clock; how late each ran, in ms.
    std::vector<double> lateness()
    {
        while (remaining_.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<double> late;
        for (const Probe &p : probes_)
            late.push_back(p.late);
        return late;
    }

private:
    std::vector<Probe> probes_;
    std::atomic<int> remaining_;
};

// The scheduling the timer thread polls at, seen by one clock.
Scheduling timer_scheduling(double origin)
{
    Scheduling s;
    TimerRound one({systimer_gettime() + 2}, origin, &s);
    one.lateness();
    return s;
}

// The yardstick: a thread at the given scheduling sleeps to each due time in
// turn with an absolute deadline and notes how late it woke, in ms.
std::thread deadline_loop(const std::vector<double> &due, double origin, Scheduling s, std::vector<double> &late)
{
    late.assign(due.size(), 0);
    return std::thread([&due, &late, origin, s] {
        struct sched_param param = {};
        param.sched_priority = s.priority;
        pthread_setschedparam(pthread_self(), s.policy, &param);
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);   // as the timer thread's
        for (size_t i = 0; i < due.size(); i++) {
            auto at = (int64_t)(origin + due[i] * 1e6);
            struct timespec ts = {(time_t)(at / 1000000000), (long)(at % 1000000000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
            }
            late[i] = ((double)mono_ns() - (double)at) * 1e-6;
        }
    });
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    size_t i = (size_t)(q * (double)(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

void report(benchmark::State &state, const char *side, const std::vector<double> &late)
{
    std::string s(side);
    state.counters[s + "_median_ms"] = percentile(late, 0.5);
    state.counters[s + "_p99_ms"] = percentile(late, 0.99);
    state.counters[s + "_min_ms"] = percentile(late, 0.0);
    state.counters[s + "_max_ms"] = percentile(late, 1.0);
}

// Each repetition runs 1,000 of the timer's clocks and the deadline loop
// over 1,000 due times: one after the other on the same due times
// (at_once:0), or over the same two seconds on due times of their own
// (at_once:1), so that both meet the same bursts of load.
void BM_ClocksOnTimeBesideDeadlineLoop(benchmark::State &state)
{
    bool at_once = state.range(0) != 0;
    sched_init();
    g_zun_overdrive = 1;
    systimer_setinterval(1.0);
    systimer_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // let the first periods resynchronise
    double origin = timebase_origin_ns();
    Scheduling s = timer_scheduling(origin);
    static unsigned seed = 12345;
    std::vector<double> timer, loop;
    for (auto _ : state) {
        std::vector<double> due = due_times(systimer_gettime() + k_lead_ms, seed++);
        std::vector<double> other = at_once ? due_times(due.front() - 1, seed++) : std::vector<double>();
        if (at_once) {
            TimerRound round(due, origin);
            std::thread yardstick = deadline_loop(other, origin, s, loop);
            timer = round.lateness();
            yardstick.join();
        } else {
            timer = TimerRound(due, origin).lateness();
            due = due_times(systimer_gettime() + k_lead_ms, seed - 1);
            deadline_loop(due, origin, s, loop).join();
        }
    }
    systimer_stop();
    g_zun_overdrive = 0;
    report(state, "timer", timer);
    report(state, "loop", loop);
    state.counters["policy"] = s.policy;
    state.counters["priority"] = s.priority;
}
BENCHMARK(BM_ClocksOnTimeBesideDeadlineLoop)
    ->ArgName("at_once")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
