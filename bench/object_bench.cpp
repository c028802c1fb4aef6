// Object costs: making and freeing an object (plain, with a free method,
// with an extension it uses, with a million others alive), malloc and free
// of the same size beside them for reference, and asking whether one lives.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/liveness_runtime.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct t_plain {
    t_object ob;
    void *obex;
    long value;
};

void plain_free(t_plain *x)
{
    benchmark::DoNotOptimize(x->value);
}

enum Kind { k_plain, k_extension, k_free_method };

t_class *bench_class(Kind kind)
{
    static t_class *classes[3] = {};
    t_class *&c = classes[kind];
    if (!c) {
        const char *names[] = {"benchplain", "benchplainobex", "benchplainfree"};
        method mfree = kind == k_free_method ? (method)plain_free : nullptr;
        c = class_new(names[kind], nullptr, mfree, sizeof(t_plain), nullptr, 0);
        if (kind == k_extension)
            class_obexoffset_set(c, offsetof(t_plain, obex));
        class_register(gensym("nobox"), c);
    }
    return c;
}

// The reference: the process heap serving a block of an object's size.
void BM_MallocFree(benchmark::State &state)
{
    for (auto _ : state) {
        void *p = std::malloc(sizeof(t_plain));
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_MallocFree);

void BM_ObjectAllocFree(benchmark::State &state)
{
    t_class *c = bench_class(k_plain);
    for (auto _ : state)
        object_free(object_alloc(c));
}
BENCHMARK(BM_ObjectAllocFree);

// A class with a free method: freeing takes the global timer region.
void BM_ObjectAllocFreeWithFreeMethod(benchmark::State &state)
{
    t_class *c = bench_class(k_free_method);
    for (auto _ : state)
        object_free(object_alloc(c));
}
BENCHMARK(BM_ObjectAllocFreeWithFreeMethod);

// The same while a million other objects live, as in a large document.
void BM_ObjectAllocFreeMillionAlive(benchmark::State &state)
{
    t_class *c = bench_class(k_plain);
    std::vector<void *> alive(1000000);
    for (auto &o : alive)
        o = object_alloc(c);
    for (auto _ : state)
        object_free(object_alloc(c));
    for (auto *o : alive)
        object_free(o);
}
BENCHMARK(BM_ObjectAllocFreeMillionAlive);

// An object whose extension is used: it records its patcher, as every box
// object does when it is made.
void BM_ObjectAllocFreeExtension(benchmark::State &state)
{
    t_class *c = bench_class(k_extension);
    t_object *patcher = (t_object *)object_alloc(bench_class(k_plain));
    t_symbol *key = gensym("#P");
    for (auto _ : state) {
        void *x = object_alloc(c);
        object_obex_store(x, key, patcher);
        object_free(x);
    }
    object_free(patcher);
}
BENCHMARK(BM_ObjectAllocFreeExtension);

// An object retained once by a holder and released by it.
void BM_ObjectAllocFreeRetained(benchmark::State &state)
{
    t_class *c = bench_class(k_extension);
    for (auto _ : state) {
        void *x = object_alloc(c);
        object_retain(x);
        object_free(x);
        object_free(x);
    }
}
BENCHMARK(BM_ObjectAllocFreeRetained);

// Many objects alive at once, as when a document is read.
void BM_ObjectAllocMany(benchmark::State &state)
{
    t_class *c = bench_class(k_plain);
    std::vector<void *> objects((size_t)state.range(0));
    for (auto _ : state) {
        for (auto &o : objects)
            o = object_alloc(c);
        for (auto *o : objects)
            object_free(o);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectAllocMany)->Arg(100000);

void BM_ObjectIsAlive(benchmark::State &state)
{
    void *x = object_alloc(bench_class(k_plain));
    for (auto _ : state)
        benchmark::DoNotOptimize(object_isalive(x));
    object_free(x);
}
BENCHMARK(BM_ObjectIsAlive);

// What a queued call does before it runs: the object it holds must still
// be the one whose serial it took.
void BM_LivenessCheck(benchmark::State &state)
{
    void *x = object_alloc(bench_class(k_plain));
    uint64_t serial = liveness_serial(x);
    for (auto _ : state)
        benchmark::DoNotOptimize(liveness_check(x, serial));
    object_free(x);
}
BENCHMARK(BM_LivenessCheck);

} // namespace
