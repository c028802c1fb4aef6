// Speed of table models: adding 100,000 rows in batches of 1,000, sorting
// 100,000 rows numerically (beside std::stable_sort of the same keys, the
// yardstick: the aim is within three times it), building the type-ahead
// cache of 10,000 rows, and one type-ahead step. Aims: adding within 50 ms,
// the cache within 10 ms, a key step within 50 us. Instruction counts, which
// do not wobble with the machine, come from callgrind:
//
//     valgrind --tool=callgrind build/bench/dataview_bench --benchmark_filter=BM_SortNumeric
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/base/strings.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"

namespace {

struct BenchRow {
    float value;
    char text[16];
};

struct BenchClient {
    t_object ob;
};

void client_getcellvalue(BenchClient *, t_symbol *, BenchRow *row, long *count, t_atom *a)
{
    atom_setfloat(a, row->value);
    *count = 1;
}

void client_getcelltext(BenchClient *, t_symbol *, BenchRow *row, char *text, long size)
{
    strncpy_zero(text, row->text, size);
}

t_object *bench_client()
{
    static t_class *c = [] {
        t_class *cl = class_new("dvbenchclient", (method)+[]() -> void * { return nullptr; }, nullptr,
                                sizeof(BenchClient), nullptr, 0);
        class_addmethod(cl, (method)client_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
        class_addmethod(cl, (method)client_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), cl);
        return cl;
    }();
    return (t_object *)object_alloc(c);
}

// n rows with pseudo-random values and texts.
std::vector<BenchRow> make_rows(long n)
{
    std::vector<BenchRow> rows((size_t)n);
    uint32_t seed = 12345;
    for (BenchRow &r : rows) {
        seed = seed * 1664525u + 1013904223u;
        r.value = (float)(seed >> 8) / 65536.0f;
        snprintf(r.text, sizeof r.text, "w%08x", seed);
    }
    return rows;
}

// A model with its client, the columns "n" (numeric) and "t", and the rows.
struct BenchTable {
    t_object *client = bench_client();
    t_jdataview *dv = jdataview_new();
    std::vector<BenchRow> rows;
    explicit BenchTable(long n, bool add = true) : rows(make_rows(n))
    {
        jdataview_setclient(dv, client);
        jcolumn_setnumeric(jdataview_addcolumn(dv, gensym("n"), nullptr, 0), 1);
        jdataview_setsearchcolumn(dv, jdataview_addcolumn(dv, gensym("t"), nullptr, 0));
        if (add)
            for (BenchRow &r : rows)
                jdataview_addrow(dv, &r);
    }
    ~BenchTable()
    {
        object_free(dv);
        object_free(client);
    }
};

void BM_AddRowsInBatches(benchmark::State &state)
{
    const long n = 100000, batch = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<BenchTable>(n, false);
        std::vector<void *> p;
        for (BenchRow &r : t->rows)
            p.push_back(&r);
        state.ResumeTiming();
        for (long at = 0; at < n; at += batch)
            jdataview_addrows(t->dv, batch, p.data() + at);
        benchmark::DoNotOptimize(jdataview_getnumrows(t->dv));
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddRowsInBatches)->Unit(benchmark::kMillisecond);

void BM_SortNumeric(benchmark::State &state)
{
    BenchTable t(100000);
    long up = 0;
    for (auto _ : state) {
        jdataview_sort(t.dv, gensym("n"), up);
        up = !up;
    }
}
BENCHMARK(BM_SortNumeric)->Unit(benchmark::kMillisecond);

// The yardstick: the same keys, sorted by the standard library.
void BM_StdStableSortOfTheSameKeys(benchmark::State &state)
{
    std::vector<BenchRow> rows = make_rows(100000);
    std::vector<std::pair<float, BenchRow *>> keys;
    for (BenchRow &r : rows)
        keys.push_back({r.value, &r});
    bool up = false;
    for (auto _ : state) {
        std::stable_sort(keys.begin(), keys.end(),
                         [up](auto &a, auto &b) { return up ? a.first < b.first : a.first > b.first; });
        up = !up;
    }
}
BENCHMARK(BM_StdStableSortOfTheSameKeys)->Unit(benchmark::kMillisecond);

void BM_TypeAheadCache(benchmark::State &state)
{
    BenchTable t(10000);
    for (auto _ : state) {
        jdataview_keynavigate(t.dv, (char *)"w8");   // builds the cache, then searches it
        state.PauseTiming();
        jdataview_keynavigate(t.dv, (char *)"");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeAheadCache)->Unit(benchmark::kMillisecond);

void BM_TypeAheadStep(benchmark::State &state)
{
    BenchTable t(10000);
    jdataview_keynavigate(t.dv, (char *)"w");
    const char *keys[] = {"w8", "w8f", "w3", "wa0"};
    size_t i = 0;
    for (auto _ : state)
        jdataview_keynavigate(t.dv, (char *)keys[i++ % 4]);
}
BENCHMARK(BM_TypeAheadStep)->Unit(benchmark::kMicrosecond);

} // namespace
