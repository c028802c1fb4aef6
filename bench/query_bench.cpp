// Box queries and cord routing: the click hit test ("hittest") of a patcher
// of 1,000 and of 10,000 boxes laid on a grid (aim: 50 µs at 1,000 boxes,
// growing no faster than the count), and one route of a cord across a
// patcher of 50 boxes (aim: a median under 10 ms). The hit-test and route
// calls are out of line so that callgrind can count them alone
// (callgrind --toggle-collect='*hittest_once*').
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/access/jpatcher_query.h"
#include "jpatcherlib/patcher/cords/jpatchline_route.h"

namespace {

// A box with one inlet and one outlet.
struct QueryBox {
    t_jbox box;
};

t_class *s_box_class = nullptr;
t_class *s_view_class = nullptr;

void *querybox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (QueryBox *)object_alloc(s_box_class);
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

// A view with the attributes the hit test reads.
struct BenchView {
    t_object ob;
    t_atom_long locked;
    t_atom_long presentation;
    t_atom_long unlockedinteraction;
};

void make_classes()
{
    if (s_box_class)
        return;
    s_box_class = class_new("zunquerybenchbox", (method)querybox_new, (method)jbox_free, sizeof(QueryBox), nullptr,
                            ATOMTYPE_GIMME, 0);
    jbox_initclass(s_box_class, BOXFLAG_DRAWFIRSTIN);
    class_register(gensym("box"), s_box_class);
    s_view_class = class_new("zunquerybenchview", nullptr, nullptr, sizeof(BenchView), nullptr, 0);
    for (auto [name, offset] : {std::pair{"locked", offsetof(BenchView, locked)},
                                std::pair{"presentation", offsetof(BenchView, presentation)},
                                std::pair{"unlockedinteraction", offsetof(BenchView, unlockedinteraction)}})
        class_addattr(s_view_class, (t_object *)attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, (long)offset));
    class_register(gensym("nobox"), s_view_class);
}

t_dictionary *element(const char *key, t_dictionary *inner)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym(key), (t_object *)inner);
    return d;
}

// Box i of a grid with the given number of columns, 60 × 40 apart.
t_dictionary *box_dictionary(long i, long columns, double spacing_x, double spacing_y)
{
    t_dictionary *b = dictionary_new();
    dictionary_appendsym(b, gensym("zunclass"), gensym("zunquerybenchbox"));
    dictionary_appendsym(b, gensym("id"), gensym(("obj-" + std::to_string(i + 1)).c_str()));
    t_atom rect[4];
    atom_setfloat(rect, (double)(i % columns) * spacing_x);
    atom_setfloat(rect + 1, (double)(i / columns) * spacing_y);
    atom_setfloat(rect + 2, 50);
    atom_setfloat(rect + 3, 22);
    dictionary_appendatoms(b, gensym("patching_rect"), 4, rect);
    return element("box", b);
}

t_dictionary *cord_dictionary(long from, long to)
{
    t_dictionary *c = dictionary_new();
    t_atom end[2];
    atom_setsym(end, gensym(("obj-" + std::to_string(from + 1)).c_str()));
    atom_setlong(end + 1, 0);
    dictionary_appendatoms(c, gensym("source"), 2, end);
    atom_setsym(end, gensym(("obj-" + std::to_string(to + 1)).c_str()));
    dictionary_appendatoms(c, gensym("destination"), 2, end);
    return element("patchline", c);
}

t_jpatcher *build(long n, long columns, double sx, double sy, bool cord)
{
    make_classes();
    std::vector<t_atom> boxes((size_t)n), lines;
    for (long i = 0; i < n; i++)
        atom_setobj(&boxes[(size_t)i], box_dictionary(i, columns, sx, sy));
    if (cord) {
        lines.resize(1);
        atom_setobj(&lines[0], cord_dictionary(0, n - 1));
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("boxes"), n, boxes.data());
    dictionary_appendatoms(d, gensym("lines"), (long)lines.size(), lines.data());
    t_atom arg;
    atom_setobj(&arg, d);
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
    object_free(d);
    return p;
}

__attribute__((noinline)) t_jbox *hittest_once(t_jpatcher *p, t_object *view, double x, double y)
{
    long code = 0, index = -1;
    t_jbox *box = nullptr;
    jpatcher_hittest(p, view, x, y, &code, &box, &index);
    return box;
}

__attribute__((noinline)) long route_once(t_jpatchline *l)
{
    return jpatchline_route(l);
}

void BM_PatcherHittest(benchmark::State &state)
{
    long n = state.range(0);
    t_jpatcher *p = build(n, 100, 60, 40, false);
    t_object *view = (t_object *)object_alloc(s_view_class);
    // On a box in the middle of the grid.
    double x = 50 * 60 + 20, y = (double)(n / 200) * 40 + 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(hittest_once(p, view, x, y));
    if (!hittest_once(p, view, x, y))
        state.SkipWithError("nothing was hit");
    object_free(view);
    object_free(p);
}
BENCHMARK(BM_PatcherHittest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A cord from the top left box to the bottom right one of 50 boxes laid
// 10 × 5, 120 × 80 apart, so that the route winds between them.
void BM_CordRoute(benchmark::State &state)
{
    t_jpatcher *p = build(50, 10, 120, 80, true);
    t_jpatchline *l = jpatcher_getfirstline(p);
    for (auto _ : state) {
        if (route_once(l) != 0) {
            state.SkipWithError("the route failed");
            break;
        }
    }
    object_free(p);
}
BENCHMARK(BM_CordRoute)->Unit(benchmark::kMillisecond);

}  // namespace
