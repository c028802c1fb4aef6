// Speed of the kernel containers on their hot paths: hash-table look-up by
// symbol (class and attribute tables), linked-list append and walk.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

std::vector<t_symbol *> make_keys(long n)
{
    std::vector<t_symbol *> keys;
    for (long i = 0; i < n; i++)
        keys.push_back(gensym(("bench_key_" + std::to_string(i)).c_str()));
    return keys;
}

// Look-up of present keys in a table of range(0) entries with the default
// slot count; read-only tables (as class tables are) take no lock.
void BM_HashtabLookup(benchmark::State &state)
{
    std::vector<t_symbol *> keys = make_keys(state.range(0));
    t_hashtab *x = hashtab_new(0);
    hashtab_flags(x, ITEMFLAG_DATA);
    for (size_t i = 0; i < keys.size(); i++)
        hashtab_store(x, keys[i], (t_object *)(intptr_t)(i + 1));
    hashtab_readonly(x, state.range(1));
    size_t i = 0;
    for (auto _ : state) {
        t_object *v = nullptr;
        hashtab_lookup(x, keys[i], &v);
        benchmark::DoNotOptimize(v);
        if (++i == keys.size())
            i = 0;
    }
    hashtab_chuck(x);
}
BENCHMARK(BM_HashtabLookup)->ArgNames({"entries", "readonly"})->Args({16, 0})->Args({16, 1})->Args({500, 0})->Args({500, 1});

void BM_LinklistAppend(benchmark::State &state)
{
    for (auto _ : state) {
        t_linklist *x = linklist_new();
        linklist_flags(x, ITEMFLAG_DATA);
        for (intptr_t i = 1; i <= state.range(0); i++)
            linklist_append(x, (void *)i);
        linklist_chuck(x);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinklistAppend)->Arg(1000);

void BM_LinklistWalk(benchmark::State &state)
{
    t_linklist *x = linklist_new();
    linklist_flags(x, ITEMFLAG_DATA);
    for (intptr_t i = 1; i <= state.range(0); i++)
        linklist_append(x, (void *)i);
    intptr_t sum = 0;
    for (auto _ : state)
        linklist_funall(x, [](void *p, void *arg) { *(intptr_t *)arg += (intptr_t)p; }, &sum);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    linklist_chuck(x);
}
BENCHMARK(BM_LinklistWalk)->Arg(1000);

} // namespace
