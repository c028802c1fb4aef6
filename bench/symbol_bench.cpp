// Cost of interning names that already exist: the path every parsed message
// name takes; and of new names, generated or chosen to collide.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "colliding_names.h"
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

// The same new names interned in a standard hash set of strings, for
// comparison: a plain table without a key against flooding or lock-free
// readers.
static void BM_StdSetSharedPrefix(benchmark::State &state)
{
    static long run = 0;
    const long count = state.range(0);
    std::vector<std::string> names((size_t)count);
    std::unordered_set<std::string> table;
    for (auto _ : state) {
        state.PauseTiming();
        run++;
        for (long i = 0; i < count; i++)
            names[(size_t)i] = "generated_parameter_name_" + std::to_string(run) + "_" + std::to_string(i);
        state.ResumeTiming();
        for (const std::string &name : names)
            benchmark::DoNotOptimize(&*table.insert(name).first);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdSetSharedPrefix)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Interning names a document chose to share one chain under a fixed hash,
// beside as many random names of the same shape: under the keyed hash both
// cost the same. Each run takes names no earlier run made.
static std::vector<std::string> fresh_names(bool crafted, long count)
{
    static uint32_t run = 0;
    run++;
    if (crafted)
        return zun_test::names_sharing_one_unkeyed_hash((size_t)count, 0xf100d000u + run);
    std::mt19937_64 random(run);
    std::vector<std::string> names((size_t)count);
    for (std::string &name : names) {
        name.resize(8);
        for (char &c : name)
            c = (char)('!' + random() % 94);
    }
    return names;
}

static void BM_GensymNamesSharingOneFixedHash(benchmark::State &state)
{
    const bool crafted = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names = fresh_names(crafted, state.range(0));
        state.ResumeTiming();
        for (const std::string &name : names)
            benchmark::DoNotOptimize(gensym(name.c_str()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GensymNamesSharingOneFixedHash)
    ->ArgNames({"names", "crafted"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
