// The editing views' listeners at the speed of the pointer, in a real
// patcher view made offscreen and unlocked over 1,000 painting boxes, the
// bubbles' desktop replaced (no window is made): a sweep of the pointer over
// the boxes' inlets and bodies, one move event a step, with the view's
// listeners (assistance, layout, probe) beside the same view without any
// (aim: at most 1.05 times); a drag of 100 selected boxes snapped to a grid
// of 15 beside the same drag unsnapped (aim: at most 1.2 times). Each row
// reports the time of one step.
// Instruction counts, which do not wobble with the machine, come from
// callgrind, counting the measured steps alone (divide by the steps the run
// reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/pointer_aids_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bubble_environment.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/tools/PatcherComponentListener.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_boxes = 1000, k_columns = 40;

struct Scene {
    explicit Scene(bool listeners) : patcher(paintbox_grid_patcher(k_boxes, k_columns))
    {
        view = std::make_unique<OffscreenView>(patcher, 1920, 1080);
        view->set_locked(false);
        sched_dequeue();
        PatcherComponent &pc = view->component();
        if (!listeners)
            for (PatcherComponentListener *l : std::vector<PatcherComponentListener *>(pc.getListeners())) {
                pc.removePatcherComponentListener(l);
                l->freeingPatcherComponent(&pc);   // the view's own go with it
            }
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            boxes.push_back(b);
    }
    ~Scene()
    {
        view.reset();
        object_free(patcher);
    }
    PatcherComponent &pc() { return view->component(); }
    // A move event at the canvas point, relative to the box's component.
    juce::MouseEvent at(t_jbox *b, double cx, double cy, int mods = 0)
    {
        BoxComponent *c = pc().boxComponentFromBox(b);
        int x, y;
        pc().canvasToComponentPosition(c, cx, cy, x, y);
        return mouse_event(*c, {(float)x, (float)y}, juce::ModifierKeys(mods));
    }
    BubbleEnvironment world;
    t_jpatcher *patcher;
    std::unique_ptr<OffscreenView> view;
    std::vector<t_jbox *> boxes;
};

// One step of the sweep: onto the box's left inlet, then its body.
__attribute__((noinline)) void measured_sweep_step(Scene &s, t_jbox *b)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    BoxComponent *c = s.pc().boxComponentFromBox(b);
    s.pc().mouseMove(s.at(b, r.x + 3, r.y + 1), c);
    s.pc().mouseMove(s.at(b, r.x + r.width / 2, r.y + r.height / 2), c);
}

void BM_PointerSweep(benchmark::State &state)
{
    Scene s(state.range(0) != 0);
    size_t i = 0;
    long steps = 0;
    for (auto _ : state) {
        measured_sweep_step(s, s.boxes[i]);
        i = (i + 1) % s.boxes.size();
        steps++;
    }
    state.counters["steps"] = (double)steps;
    state.counters["bubbles"] = benchmark::Counter((double)s.world.added, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerSweep)->ArgName("listeners")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One step of a drag of the selected boxes by a pixel more.
__attribute__((noinline)) void measured_drag_step(Scene &s, t_jbox *pressed, double x, double y, double dx)
{
    s.pc().mouseDrag(s.at(pressed, x + dx, y, juce::ModifierKeys::leftButtonModifier),
                     s.pc().boxComponentFromBox(pressed));
}

void BM_DragHundred(benchmark::State &state)
{
    Scene s(true);
    const double size[2] = {15, 15};
    object_attr_setdouble_array(s.patcher, gensym("gridsize"), 2, size);
    object_attr_setlong(*s.view, gensym("gridsnap"), state.range(0));
    std::vector<t_atom> hundred(100);
    for (size_t i = 0; i < hundred.size(); i++)
        atom_setobj(&hundred[i], s.boxes[i]);
    s.pc().setSelectedBoxes((long)hundred.size(), hundred.data());
    t_jbox *pressed = s.boxes[0];
    t_rect r{};
    jbox_get_patching_rect(pressed, &r);
    const double x = r.x + r.width / 2, y = r.y + r.height / 2;
    juce::ModifierKeys held = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    s.pc().mouseDown(s.at(pressed, x, y, juce::ModifierKeys::leftButtonModifier), s.pc().boxComponentFromBox(pressed),
                     0, 0, false);
    double dx = 0;
    long steps = 0;
    for (auto _ : state) {
        dx += 1;
        measured_drag_step(s, pressed, x, y, dx);
        steps++;
        if (dx > 300)
            dx = 0;
    }
    s.pc().mouseUp(s.at(pressed, x + dx, y, juce::ModifierKeys::leftButtonModifier), s.pc().boxComponentFromBox(pressed));
    juce::ModifierKeys::currentModifiers = held;
    state.counters["steps"] = (double)steps;
}
BENCHMARK(BM_DragHundred)->ArgName("gridsnap")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
