// Setting a view's selection: "selectedboxes" set to all 1,000 boxes of a
// real patcher view (offscreen, unlocked) and back to none, through the
// view's attribute as plug-ins and inspectors set it, with a client
// attached that hears every notice ("notices": what it heard in one round
// trip, one for each box and one for the attribute set each way). Our aim:
// under 5 ms each way.
// Instruction counts, which do not wobble with the machine, come from
// callgrind, counting the measured steps alone (divide by the iterations
// the run reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/selection_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/notify.h"
#include "core/sched/qelem.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_boxes = 1000, k_columns = 40;

// A client that counts what it hears.
struct Listener {
    t_object ob;
    long heard;
};

void listener_notify(Listener *x, t_symbol *, t_symbol *, void *, void *)
{
    x->heard++;
}

t_class *listener_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunbenchlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
        class_addmethod(made, (method)listener_notify, "notify", ATOMTYPE_CANT, 0);
        return made;
    }();
    return c;
}

t_jpatcher *thousand_boxes()
{
    return paintbox_grid_patcher(k_boxes, k_columns);
}

// A view of the boxes with a listener, and the boxes as atoms.
struct Scene {
    Scene() : patcher(thousand_boxes()), view(std::make_unique<OffscreenView>(patcher, 1920, 1080))
    {
        view->set_locked(false);
        sched_dequeue();
        listener = (Listener *)object_alloc(listener_class());
        object_attach_byptr(listener, *view);
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            boxes.emplace_back();
            atom_setobj(&boxes.back(), b);
        }
    }
    ~Scene()
    {
        object_detach_byptr(listener, *view);
        object_free(listener);
        view.reset();
        object_free(patcher);
    }
    t_jpatcher *patcher;
    std::unique_ptr<OffscreenView> view;
    Listener *listener = nullptr;
    std::vector<t_atom> boxes;
};

__attribute__((noinline)) void measured_select_all(Scene &s)
{
    object_attr_setvalueof(*s.view, gensym("selectedboxes"), (long)s.boxes.size(), s.boxes.data());
}

__attribute__((noinline)) void measured_select_none(Scene &s)
{
    object_attr_setvalueof(*s.view, gensym("selectedboxes"), 0, nullptr);
}

void BM_SelectAllThousand(benchmark::State &state)
{
    Scene s;
    long selected = 0;
    for (auto _ : state) {
        measured_select_all(s);
        state.PauseTiming();
        selected = s.view->component().boxselectcount();
        measured_select_none(s);
        state.ResumeTiming();
    }
    state.counters["selected"] = (double)selected;
    state.counters["notices"] = benchmark::Counter((double)s.listener->heard, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelectAllThousand)->Unit(benchmark::kMillisecond);

void BM_SelectNoneOfThousand(benchmark::State &state)
{
    Scene s;
    for (auto _ : state) {
        state.PauseTiming();
        measured_select_all(s);
        state.ResumeTiming();
        measured_select_none(s);
    }
    state.counters["selected"] = (double)s.view->component().boxselectcount();
    state.counters["notices"] = benchmark::Counter((double)s.listener->heard, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelectNoneOfThousand)->Unit(benchmark::kMillisecond);

} // namespace
