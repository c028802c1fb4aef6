// Delivery cost: a number passed along a chain of 100 connected objects whose
// "int" (or "float") methods add one and send the result on through a typed
// outlet. The timed runs give ns per delivery; the "Count" runs make a fixed
// number of passes for scripts/outlet_instructions.sh, which counts the
// instructions of each pass (the receiving methods and the send guard
// included) under callgrind.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/symbol.h"

namespace {

constexpr int CHAIN = 100;
// Passes of a counting run: enough that the first send's set-up vanishes.
constexpr int COUNT_PASSES = 2000;

struct t_link {
    t_object ob;
    t_outlet *out;
    t_atom_long last;
    double lastf;
};

void link_int(t_link *x, t_atom_long n)
{
    x->last = n;
    outlet_int(x->out, n + 1);
}

void link_float(t_link *x, double f)
{
    x->lastf = f;
    outlet_float(x->out, f + 1);
}

t_class *link_class()
{
    static t_class *c = [] {
        t_class *k = class_new("benchlink", nullptr, nullptr, sizeof(t_link), nullptr, 0);
        class_addmethod(k, (method)link_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)link_float, "float", ATOMTYPE_FLOAT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A chain of CHAIN objects fed by an outlet of its own; typed int or float.
class Chain {
public:
    explicit Chain(bool floats)
    {
        auto make = floats ? floatout : intout;
        for (int i = 0; i < CHAIN; i++) {
            auto *x = (t_link *)object_alloc(link_class());
            x->out = make(x);
            m_links.push_back(x);
        }
        for (int i = 0; i + 1 < CHAIN; i++)
            outlet_add(m_links[i]->out, &m_links[i + 1]->ob);
        m_source = (t_link *)object_alloc(link_class());
        m_feed = make(m_source);
        outlet_add(m_feed, &m_links[0]->ob);
    }
    ~Chain()
    {
        object_free(m_source);
        for (t_link *x : m_links)
            object_free(x);
    }
    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;

    t_outlet *feed() const { return m_feed; }
    const t_link *tail() const { return m_links.back(); }

private:
    std::vector<t_link *> m_links;
    t_link *m_source = nullptr;
    t_outlet *m_feed = nullptr;
};

// One pass through the chain; the instruction counter collects inside these
// two functions only, so they must stay calls of their own.
__attribute__((noinline)) void chain_pass_int(t_outlet *feed)
{
    outlet_int(feed, 0);
}

__attribute__((noinline)) void chain_pass_float(t_outlet *feed)
{
    outlet_float(feed, 0.0);
}

void run_chain(benchmark::State &state, bool floats)
{
    Chain chain(floats);
    for (auto _ : state) {
        if (floats)
            chain_pass_float(chain.feed());
        else
            chain_pass_int(chain.feed());
        benchmark::ClobberMemory();
    }
    bool arrived = floats ? chain.tail()->lastf == CHAIN - 1 : chain.tail()->last == CHAIN - 1;
    if (!arrived)
        state.SkipWithError("the chain lost the value");
    // One delivery per object: the send into it.
    state.SetItemsProcessed(state.iterations() * CHAIN);
    state.counters["deliveries"] = (double)state.iterations() * CHAIN;
    state.counters["ns_per_delivery"] = benchmark::Counter(
        (double)state.iterations() * CHAIN, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OutletIntChain(benchmark::State &state)
{
    run_chain(state, false);
}
BENCHMARK(BM_OutletIntChain);

void BM_OutletFloatChain(benchmark::State &state)
{
    run_chain(state, true);
}
BENCHMARK(BM_OutletFloatChain);

BENCHMARK(BM_OutletIntChain)->Name("Count/BM_OutletIntChain")->Iterations(COUNT_PASSES);
BENCHMARK(BM_OutletFloatChain)->Name("Count/BM_OutletFloatChain")->Iterations(COUNT_PASSES);

} // namespace
