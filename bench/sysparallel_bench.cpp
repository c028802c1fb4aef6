// Speed-up of a parallel task: 1,000,000 items of about 1 µs of work each,
// split over one worker per processor, against the same work on one core.
// Each iteration runs both, one after the other, after a warm-up run of
// each; the counters give both times and their ratio. The machine is shared,
// so read the figure together with the load average of the moment.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/kernel/objects/object.h"
#include "core/sched/sysparallel.h"

namespace {

constexpr long k_items = 1000000;

struct Job {
    long spins = 0;                 // iterations that make one item about 1 µs
    std::vector<uint64_t> sums;     // one per worker, so the work is not optimised away
    long workers = 1;
};

// One item of work: a chain of dependent multiply-adds.
uint64_t item(uint64_t seed, long spins)
{
    uint64_t v = seed | 1;
    for (long i = 0; i < spins; i++)
        v = v * 6364136223846793005ULL + 1442695040888963407ULL;
    return v;
}

void slice(t_sysparallel_worker *w)
{
    auto *job = (Job *)w->w_data;
    long from = k_items * w->w_id / job->workers, to = k_items * (w->w_id + 1) / job->workers;
    uint64_t sum = 0;
    for (long i = from; i < to; i++)
        sum += item((uint64_t)i, job->spins);
    job->sums[(size_t)w->w_id] = sum;
}

double seconds_of(t_sysparallel_task *task)
{
    auto start = std::chrono::steady_clock::now();
    long result = sysparallel_task_execute(task);
    benchmark::DoNotOptimize(result);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Spins per item for about 1 µs on this machine.
long calibrate()
{
    long spins = 1000;
    auto start = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (long i = 0; i < 20000; i++)
        sum += item((uint64_t)i, spins);
    benchmark::DoNotOptimize(sum);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 20000;
    return us > 0 ? (long)((double)spins / us) : spins;
}

void BM_ParallelTaskSpeedup(benchmark::State &state)
{
    Job one, all;
    one.spins = all.spins = calibrate();
    t_sysparallel_task *serial = sysparallel_task_new(&one, slice, 1);
    t_sysparallel_task *parallel = sysparallel_task_new(&all, slice, 0);
    one.workers = serial->t_count;
    all.workers = parallel->t_count;
    one.sums.assign((size_t)one.workers, 0);
    all.sums.assign((size_t)all.workers, 0);
    seconds_of(serial);   // warm-up: pool threads started, caches and clocks settled
    seconds_of(parallel);
    double total_one = 0, total_all = 0;
    for (auto _ : state) {
        double t1 = seconds_of(serial);
        double tn = seconds_of(parallel);
        total_one += t1;
        total_all += tn;
        state.SetIterationTime(t1 + tn);
    }
    double n = (double)state.iterations();
    state.counters["workers"] = (double)all.workers;
    state.counters["spins_per_item"] = (double)one.spins;
    state.counters["one_core_ms"] = 1000 * total_one / n;
    state.counters["all_cores_ms"] = 1000 * total_all / n;
    state.counters["speedup"] = total_one / total_all;
    object_free(serial);
    object_free(parallel);
}
BENCHMARK(BM_ParallelTaskSpeedup)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
