// Object costs: making and freeing an object, and asking whether one lives.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/objects/class.h"
#include "core/objects/liveness.h"
#include "core/objects/object.h"
#include "core/objects/symbol.h"

namespace {

struct t_plain {
    t_object ob;
    void *obex;
};

t_class *plain_class(bool with_extension)
{
    static t_class *classes[2] = {};
    t_class *&c = classes[with_extension];
    if (!c) {
        c = class_new(with_extension ? "benchplainobex" : "benchplain", nullptr, nullptr, sizeof(t_plain), nullptr, 0);
        if (with_extension)
            class_obexoffset_set(c, offsetof(t_plain, obex));
        class_register(gensym("nobox"), c);
    }
    return c;
}

void BM_ObjectAllocFree(benchmark::State &state)
{
    t_class *c = plain_class(state.range(0));
    for (auto _ : state)
        object_free(object_alloc(c));
}
BENCHMARK(BM_ObjectAllocFree)->Arg(0)->Arg(1);

// Many objects alive at once, as when a document is read.
void BM_ObjectAllocMany(benchmark::State &state)
{
    t_class *c = plain_class(false);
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
    void *x = object_alloc(plain_class(false));
    for (auto _ : state)
        benchmark::DoNotOptimize(object_isalive(x));
    object_free(x);
}
BENCHMARK(BM_ObjectIsAlive);

} // namespace
