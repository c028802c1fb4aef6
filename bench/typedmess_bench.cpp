// Dispatch costs: a typed message to a method of one long, of three mixed
// arguments, and a look-up of an existing symbol.
#include <benchmark/benchmark.h>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

struct t_target {
    // The header comes first, so a pointer to the struct also serves as a pointer to its t_object.
    t_object ob;
    long sum;
};

void *target_int(t_target *x, t_atom_long v)
{
    x->sum += v;
    return nullptr;
}

void *target_mixed(t_target *x, t_atom_long a, double b, t_symbol *s)
{
    // Every argument feeds the sum: with 1, 2.5 and a non-null symbol, a call adds 1 + 2 + 1 = 4,
    // the cast dropping the fraction.
    x->sum += a + (long)b + (s ? 1 : 0);
    return nullptr;
}

t_target *make_target()
{
    // Built and registered on the first call only; later calls, from either benchmark, allocate
    // from the same class.
    static t_class *c = [] {
        t_class *k = class_new("benchtarget", nullptr, nullptr, sizeof(t_target), nullptr, 0);
        class_addmethod(k, (method)target_int, "int", ATOMTYPE_LONG, 0);
        // The cast to method hides the signature from the compiler, so these types must follow
        // target_mixed's parameters in order, with 0 ending the list.
        class_addmethod(k, (method)target_mixed, "mixed", ATOMTYPE_LONG, ATOMTYPE_FLOAT, ATOMTYPE_SYMBOL, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return (t_target *)object_alloc(c);
}

void BM_TypedmessOneLong(benchmark::State &state)
{
    t_target *x = make_target();
    // Looked up before the loop, so the timing leaves gensym out.
    t_symbol *sel = gensym("int");
    t_atom a;
    a.a_type = ATOMTYPE_LONG;
    a.a_w.w_long = 1;
    for (auto _ : state)
        typedmess(&x->ob, sel, 1, &a);
    benchmark::DoNotOptimize(x->sum);
    object_free(x);
}
BENCHMARK(BM_TypedmessOneLong);

void BM_TypedmessThreeMixed(benchmark::State &state)
{
    t_target *x = make_target();
    t_symbol *sel = gensym("mixed");
    t_atom av[3];
    av[0].a_type = ATOMTYPE_LONG;
    av[0].a_w.w_long = 1;
    av[1].a_type = ATOMTYPE_FLOAT;
    av[1].a_w.w_float = 2.5f;
    av[2].a_type = ATOMTYPE_SYMBOL;
    av[2].a_w.w_sym = gensym("foo");
    for (auto _ : state)
        typedmess(&x->ob, sel, 3, av);
    benchmark::DoNotOptimize(x->sum);
    object_free(x);
}
BENCHMARK(BM_TypedmessThreeMixed);

} // namespace
