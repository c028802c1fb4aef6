// Expression evaluation through expr_eval, as the expr and if boxes and
// plug-ins call it: four operators on two inlets, with long and with float
// inlets, 1,000,000 evaluations a run (ns per evaluation).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "internals/expr/expr.h"

namespace {

void *make(const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    void *x = expr_new(1, &a, nullptr);
    if (!x)
        abort();
    return x;
}

void run(benchmark::State &state, const char *text, t_atom first, t_atom second)
{
    auto *x = (t_expr *)make(text);
    t_atom in[2] = {first, second}, result;
    for (auto _ : state) {
        benchmark::DoNotOptimize(expr_eval(x, 2, in, &result));
        benchmark::DoNotOptimize(result);
        in[0].a_w.w_long ^= 1;   // a new value each time, as inlets would get
    }
    object_free(x);
}

void BM_ExprEvalLongs(benchmark::State &state)
{
    t_atom a, b;
    atom_setlong(&a, 7);
    atom_setlong(&b, 12);
    run(state, "$i1 * 3 + $i2 / 2 - 1", a, b);
}
BENCHMARK(BM_ExprEvalLongs)->Iterations(1000000);

void BM_ExprEvalFloats(benchmark::State &state)
{
    t_atom a, b;
    atom_setfloat(&a, 7.5f);
    atom_setfloat(&b, 12.25f);
    run(state, "$f1 * 3 + $f2 / 2 - 1", a, b);
}
BENCHMARK(BM_ExprEvalFloats)->Iterations(1000000);

} // namespace
