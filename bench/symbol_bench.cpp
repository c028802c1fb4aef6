// Cost of interning names that already exist: the path every parsed message
// name takes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/kernel/objects/symbol.h"

static void BM_GensymExistingDynamic(benchmark::State &state)
{
    gensym("existing_dynamic_name");
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("existing_dynamic_name"));
}
BENCHMARK(BM_GensymExistingDynamic);

static void BM_GensymExistingStatic(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("bang"));
}
BENCHMARK(BM_GensymExistingStatic);

static void BM_GensymExistingDynamicThreaded(benchmark::State &state)
{
    gensym("shared_dynamic_name");
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("shared_dynamic_name"));
}
BENCHMARK(BM_GensymExistingDynamicThreaded)->Threads(8);

// Making new names that share a long prefix, as generated names do
// ("parameter_1", "parameter_2" ...): the cost should grow linearly with the
// number of names. Each iteration makes names no earlier one made.
static void BM_GensymSharedPrefix(benchmark::State &state)
{
    static long run = 0;
    const long count = state.range(0);
    std::vector<std::string> names((size_t)count);
    for (auto _ : state) {
        state.PauseTiming();
        run++;
        for (long i = 0; i < count; i++)
            names[(size_t)i] = "generated_parameter_name_" + std::to_string(run) + "_" + std::to_string(i);
        state.ResumeTiming();
        for (const std::string &name : names)
            benchmark::DoNotOptimize(gensym(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GensymSharedPrefix)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
