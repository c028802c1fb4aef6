// Cost of interning names that already exist: the path every parsed message
// name takes.
#include <benchmark/benchmark.h>

#include "core/objects/symbol.h"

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
