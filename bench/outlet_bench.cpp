// Delivery cost: an int passed along a chain of 100 connected objects whose
// "int" methods add one and send the result on through a typed outlet.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/objects/class.h"
#include "core/objects/object.h"
#include "core/messages/outlet.h"
#include "core/objects/symbol.h"

namespace {

constexpr int CHAIN = 100;

struct t_link {
    t_object ob;
    t_outlet *out;
    t_atom_long last;
};

void link_int(t_link *x, t_atom_long n)
{
    x->last = n;
    outlet_int(x->out, n + 1);
}

t_class *link_class()
{
    static t_class *c = [] {
        t_class *k = class_new("benchlink", nullptr, nullptr, sizeof(t_link), nullptr, 0);
        class_addmethod(k, (method)link_int, "int", ATOMTYPE_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void BM_OutletIntChain(benchmark::State &state)
{
    std::vector<t_link *> chain;
    for (int i = 0; i < CHAIN; i++) {
        auto *x = (t_link *)object_alloc(link_class());
        x->out = intout(x);
        chain.push_back(x);
    }
    for (int i = 0; i + 1 < CHAIN; i++)
        outlet_add(chain[i]->out, &chain[i + 1]->ob);
    // The chain's head is fed by an outlet of its own.
    t_link *source = (t_link *)object_alloc(link_class());
    t_outlet *feed = intout(source);
    outlet_add(feed, &chain[0]->ob);

    for (auto _ : state) {
        outlet_int(feed, 0);
        benchmark::DoNotOptimize(chain.back()->last);
    }
    if (chain.back()->last != CHAIN - 1)
        state.SkipWithError("the chain lost the value");
    // One delivery per object: the outlet_int into it.
    state.SetItemsProcessed(state.iterations() * CHAIN);
    state.counters["ns_per_delivery"] = benchmark::Counter(
        (double)state.iterations() * CHAIN, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    object_free(source);
    for (t_link *x : chain)
        object_free(x);
}
BENCHMARK(BM_OutletIntChain);

} // namespace
