// The parameter layer: the value setter chain that writes a parameter box's
// "valueof" from the parameter side, beside a plain float attribute set of
// a box (aim: at most twice its time); and the naming pass of 1,000
// parameters of one device, beside 1,000 stores into a hash table. For
// instruction counts, run it under Callgrind collecting the measured
// functions and divide each one's count by its iterations:
//
//     valgrind --tool=callgrind --toggle-collect='*BM_Chain*' build/bench/parameter_bench --benchmark_filter=Chain
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/param_object_internal.h"

namespace {

// A parameter box keeping one float, and a plain float attribute beside it.
struct BenchBox {
    t_jbox box;
    double value;
    double plain;
};

// Filled in once by make_class and read by bench_new, so the class has to be made before the first
// box is created.
t_class *s_class = nullptr;

// Builds the float atom on the stack and passes it out through copyatoms, because the local's own
// address would be dead after the return.
t_err bench_getvalueof(BenchBox *x, long *ac, t_atom **av)
{
    t_atom a;
    atom_setfloat(&a, x->value);
    return copyatoms(1, &a, ac, av);
}

// Takes the first atom and ignores the rest; an empty list leaves the value as it was and still
// returns ERR_NONE.
t_err bench_setvalueof(BenchBox *x, long ac, t_atom *av)
{
    if (ac > 0)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

// The order matters: the box part is set up first, then the parameter, then the saved settings if
// a dictionary came with the arguments, and jbox_ready comes last, when both parts are in place.
void *bench_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (BenchBox *)object_alloc(s_class);
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    object_parameter_init((t_object *)x, PARAM_TYPE_FLOAT);
    if (t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv))
        object_parameter_dictionary_process((t_object *)x, d);
    jbox_ready(&x->box);
    return x;
}

// Undoes bench_new in reverse: the parameter part goes while the box part is still whole.
void bench_free(BenchBox *x)
{
    object_parameter_free((t_object *)x);
    jbox_free(&x->box);
}

void make_class()
{
    if (s_class)
        return;
    t_class *c = class_new("zunbenchparam", (method)bench_new, (method)bench_free, sizeof(BenchBox), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    // Both accessors are null and the field is given by its offset, so a set of this attribute
    // runs no code of this class.
    class_addattr(c, (t_object *)attr_offset_new("plain", gensym("float64"), 0, nullptr, nullptr,
                                                 (long)offsetof(BenchBox, plain)));
    // Both value methods take raw C pointers and counts, hence ATOMTYPE_CANT instead of a checked
    // argument list.
    class_addmethod(c, (method)bench_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)bench_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
    class_parameter_init(c);
    class_register(gensym("box"), c);
    s_class = c;
}

// A device of n parameter boxes named g0, g1... (named when asked).
struct Device {
    t_jpatcher *patcher;
    std::vector<t_object *> boxes;
    explicit Device(int n)
    {
        // The class must be registered before the box text below can refer to it by name.
        make_class();
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        for (int i = 0; i < n; i++)
            boxes.push_back(newobject_sprintf((t_object *)patcher,
                                              "@zunclass zunbenchparam @patching_rect 0 0 20 20 @varname g%d "
                                              "@parameter_enable 1",
                                              i));
    }
    ~Device() { object_free(patcher); }
    // Kept apart from the constructor so that naming can be timed without the building of the
    // boxes.
    void name_all()
    {
        for (t_object *b : boxes)
            param_object_loadfn(object_parameter_of(b));
    }
};

void BM_ChainValueSetter(benchmark::State &state)
{
    Device device(1);
    device.name_all();
    t_param_object *x = object_parameter_of(device.boxes[0]);
    x->p_speedlim = 0;
    double v = 0;
    for (auto _ : state) {
        param_object_parameter_lval_setter(x, v);
        // Steps 0, 1, ... 99, 100 and back to 0, so no set repeats the value of the one before it.
        v = v < 100 ? v + 1 : 0;
    }
    benchmark::DoNotOptimize(((BenchBox *)device.boxes[0])->value);
}
BENCHMARK(BM_ChainValueSetter);

void BM_ChainPlainFloatAttribute(benchmark::State &state)
{
    Device device(1);
    t_object *box = device.boxes[0];
    double v = 0;
    for (auto _ : state) {
        // The gensym lookup sits inside the loop, so its cost is part of the time per set.
        object_attr_setfloat(box, gensym("plain"), v);
        v = v < 100 ? v + 1 : 0;
    }
    benchmark::DoNotOptimize(((BenchBox *)box)->plain);
}
BENCHMARK(BM_ChainPlainFloatAttribute);

void BM_Naming1000Parameters(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new device whose parameters have not been through name_all. It is
        // on the heap so that the delete falls inside the paused stretch; a local would be
        // destroyed after timing resumes.
        auto *device = new Device(1000);
        state.ResumeTiming();
        device->name_all();
        state.PauseTiming();
        delete device;
        state.ResumeTiming();
    }
}
// The time shown is for the whole pass: 500 microseconds would mean 500 ns a parameter.
BENCHMARK(BM_Naming1000Parameters)->Unit(benchmark::kMicrosecond);

void BM_Naming1000HashtabInserts(benchmark::State &state)
{
    // The symbols are made before the loop, so only the stores are timed. The names g0 to g999 are
    // all different, so no store replaces an earlier one.
    std::vector<t_symbol *> names;
    for (int i = 0; i < 1000; i++) {
        char name[32];
        snprintf(name, sizeof name, "g%d", i);
        names.push_back(gensym(name));
    }
    for (auto _ : state) {
        state.PauseTiming();
        t_hashtab *table = hashtab_new(0);
        // The stored values are symbols cast to objects, so the table is told to treat them as
        // plain data before the first store.
        hashtab_flags(table, ITEMFLAG_DATA);
        state.ResumeTiming();
        for (t_symbol *s : names)
            hashtab_store(table, s, (t_object *)s);
        state.PauseTiming();
        object_free(table);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Naming1000HashtabInserts)->Unit(benchmark::kMicrosecond);

} // namespace
