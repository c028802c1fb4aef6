// Building a patcher of n boxes and n cords from its dictionary, and freeing
// it: the whole road of a loaded file's content (box creation with its
// dictionary, ids, cords connected and their outlets sorted), and the same
// with every box named from a hundred scripting names, so that each later
// box gets a bracketed suffix. Run for 10,000 and 100,000 boxes; the second
// should take about ten times the first. Then saving a patcher of 10,000
// boxes: to its dictionary, and to a file (aim: under 50 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/messages/proxy.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"

namespace {

// A box with two inlets and two outlets, as typical user-interface boxes have.
struct BenchBox {
    t_jbox box;
    long inletnum;
    void *proxy;
};

t_class *s_class = nullptr;

void *benchbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (BenchBox *)object_alloc(s_class);
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN | BOXFLAG_COLOR, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    outlet_new(x, nullptr);
    outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

void benchbox_free(BenchBox *x)
{
    jbox_free(&x->box);
    object_free(x->proxy);
}

void benchbox_int(BenchBox *, t_atom_long)
{
}

void make_class()
{
    if (s_class)
        return;
    s_class = class_new("zunbenchbox", (method)benchbox_new, (method)benchbox_free, sizeof(BenchBox), nullptr,
                        ATOMTYPE_GIMME, 0);
    jbox_initclass(s_class, BOXFLAG_DRAWFIRSTIN | BOXFLAG_COLOR);
    class_addmethod(s_class, (method)benchbox_int, "int", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), s_class);
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_dictionary *element(const char *key, t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, sym(key), (t_object *)inner);
    return d;
}

t_dictionary *box_dictionary(long i, bool named)
{
    t_dictionary *b = dictionary_new();
    dictionary_appendsym(b, sym("zunclass"), sym("zunbenchbox"));
    dictionary_appendsym(b, sym("id"), sym(("obj-" + std::to_string(i + 1)).c_str()));
    t_atom rect[4];
    atom_setfloat(rect, (double)(i % 100) * 60);
    atom_setfloat(rect + 1, (double)(i / 100) * 40);
    atom_setfloat(rect + 2, 50);
    atom_setfloat(rect + 3, 22);
    dictionary_appendatoms(b, sym("patching_rect"), 4, rect);
    // A hundred names, each repeated: later boxes get bracketed suffixes.
    if (named)
        dictionary_appendsym(b, sym("varname"), sym(("voice" + std::to_string(i % 100)).c_str()));
    return element("box", b);
}

// Box i's left outlet to box i + 1; the last box's right outlet to the first.
t_dictionary *cord_dictionary(long from, long outlet, long to, long inlet)
{
    t_dictionary *c = dictionary_new();
    t_atom end[2];
    atom_setsym(end, sym(("obj-" + std::to_string(from + 1)).c_str()));
    atom_setlong(end + 1, (t_atom_long)outlet);
    dictionary_appendatoms(c, sym("source"), 2, end);
    atom_setsym(end, sym(("obj-" + std::to_string(to + 1)).c_str()));
    atom_setlong(end + 1, (t_atom_long)inlet);
    dictionary_appendatoms(c, sym("destination"), 2, end);
    return element("patchline", c);
}

t_dictionary *patcher_dictionary(long n, bool named)
{
    std::vector<t_atom> boxes((size_t)n), lines((size_t)n);
    for (long i = 0; i < n; i++) {
        atom_setobj(&boxes[(size_t)i], box_dictionary(i, named));
        atom_setobj(&lines[(size_t)i], i + 1 < n ? cord_dictionary(i, 0, i + 1, 0) : cord_dictionary(i, 1, 0, 1));
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, sym("boxes"), n, boxes.data());
    dictionary_appendatoms(d, sym("lines"), n, lines.data());
    return d;
}

t_object *build(t_dictionary *d)
{
    t_atom arg;
    atom_setobj(&arg, d);
    return (t_object *)object_new_typed(sym("nobox"), sym("jpatcher"), 1, &arg);
}

// One build and free, out of line so that a profiler can count it alone
// (callgrind --toggle-collect='*build_and_free_once*').
__attribute__((noinline)) bool build_and_free_once(t_dictionary *d)
{
    t_object *p = build(d);
    bool built = p && jpatcher_getfirstline((t_jpatcher *)p);
    if (p)
        object_free(p);
    return built;
}

void build_and_free(benchmark::State &state, bool named)
{
    make_class();
    t_dictionary *d = patcher_dictionary(state.range(0), named);
    for (auto _ : state) {
        if (!build_and_free_once(d)) {
            state.SkipWithError("the patcher was not built");
            break;
        }
    }
    object_free(d);
}

void BM_PatcherBuildAndFree(benchmark::State &state)
{
    build_and_free(state, false);
}
BENCHMARK(BM_PatcherBuildAndFree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PatcherNamedBuildAndFree(benchmark::State &state)
{
    build_and_free(state, true);
}
BENCHMARK(BM_PatcherNamedBuildAndFree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Building alone, freeing left out of the time.
void BM_PatcherBuild(benchmark::State &state)
{
    make_class();
    t_dictionary *d = patcher_dictionary(state.range(0), false);
    for (auto _ : state) {
        t_object *p = build(d);
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    object_free(d);
}
BENCHMARK(BM_PatcherBuild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Saving: the patcher dictionary alone, then the whole file (dictionary,
// JSON text, written through a temporary file and renamed) of a patcher of
// n boxes and n cords.
void BM_PatcherToDictionary(benchmark::State &state)
{
    make_class();
    t_dictionary *d = patcher_dictionary(state.range(0), false);
    t_object *p = build(d);
    for (auto _ : state) {
        t_dictionary *out = dictionary_new();
        jpatcher_appendtodictionary((t_jpatcher *)p, out);
        state.PauseTiming();
        object_free(out);
        state.ResumeTiming();
    }
    object_free(p);
    object_free(d);
}
BENCHMARK(BM_PatcherToDictionary)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PatcherSaveToFile(benchmark::State &state)
{
    make_class();
    t_dictionary *d = patcher_dictionary(state.range(0), false);
    t_object *p = build(d);
    char name[MAX_FILENAME_CHARS];
    short folder = 0;
    path_frompathname(getenv("HOME"), &folder, name);
    for (auto _ : state) {
        if (jpatcher_saveto((t_jpatcher *)p, nullptr, "bench.zunpat", folder, 0) != 0) {
            state.SkipWithError("the patcher was not saved");
            break;
        }
    }
    object_free(p);
    object_free(d);
}
BENCHMARK(BM_PatcherSaveToFile)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
