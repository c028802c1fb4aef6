// A chain of 100 "+ 1" objects, each outlet wired to the next object's left
// inlet, fed ints from an outlet: 100,000 ints a run, 10 million deliveries
// (time per delivery, the "+" object's method included). Count instructions
// per delivery with callgrind: the machine's timings wobble.
//
//     valgrind --tool=callgrind build/bench/binop_bench --benchmark_filter='BM_PlusChain/'
//     valgrind --tool=callgrind build/bench/binop_bench --benchmark_filter=BM_PlusChainHalf
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/builtin_table.h"

namespace {

constexpr int k_chain = 100;

// The creation object with the library's rows, unless one is bound already.
void creator()
{
    t_symbol *pound_n = gensym("#N");
    if (pound_n->s_thing && zgetfn(pound_n->s_thing, gensym("+")))
        return;
    t_class *c = class_new("#N", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    builtin_addrows(c);
    pound_n->s_thing = (t_object *)object_alloc(c);
}

struct t_sink {
    t_object ob;
    t_atom_long last;
};

void sink_int(t_sink *x, t_atom_long n)
{
    x->last = n;
}

void BM_PlusChain(benchmark::State &state)
{
    creator();
    t_class *sc = class_new("binopbenchsink", nullptr, nullptr, sizeof(t_sink), nullptr, 0);
    class_addmethod(sc, (method)sink_int, "int", ATOMTYPE_LONG, 0);
    auto *sink = (t_sink *)object_alloc(sc);
    auto *source = (t_object *)object_alloc(sc);
    t_outlet *feed = c_outlet_new(source, gensym("int"));

    std::vector<t_object *> chain;
    t_atom one;
    atom_setlong(&one, 1);
    for (int i = 0; i < k_chain; i++) {
        auto *x = (t_object *)newinstance(gensym("+"), 1, &one);
        if (!x)
            abort();
        chain.push_back(x);
    }
    outlet_add(feed, chain.front());
    for (int i = 0; i + 1 < k_chain; i++)
        outlet_add(outlet_nth(chain[i], 0), chain[i + 1]);
    outlet_add(outlet_nth(chain.back(), 0), &sink->ob);

    t_atom_long n = 0;
    for (auto _ : state)
        outlet_int(feed, n++);
    if (sink->last != n - 1 + k_chain)
        state.SkipWithError("the chain added wrongly");
    state.counters["per_delivery"] =
        benchmark::Counter((double)state.iterations() * k_chain, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        object_free(*it);
    object_free(source);
    object_free(sink);
}
BENCHMARK(BM_PlusChain)->Iterations(100000);
// Half the run: the difference of the two runs' instruction counts (callgrind,
// one filter each) over 5 million deliveries is the count per delivery,
// free of the set-up's.
BENCHMARK(BM_PlusChain)->Name("BM_PlusChainHalf")->Iterations(50000);

} // namespace
