// The editing views' listeners at the speed of the pointer, in a real
// patcher view made offscreen and unlocked over 1,000 painting boxes, the
// bubbles' desktop replaced (no window is made): a sweep of the pointer over
// the boxes, two move events a step over each box's body and corner, with
// the view's listeners (assistance, layout, probe) beside the same view
// without any (aim: at most 1.05 times); the same sweep with a third move
// onto each box's inlet, where the listeners make an assistance bubble each
// step (what one bubble costs: no aim); a drag of 100 selected boxes snapped to a grid
// of 15 beside the same drag unsnapped (aim: at most 1.2 times). Each row
// reports the time of one step.
// Instruction counts, which do not wobble with the machine, come from
// callgrind, counting the measured steps alone (divide by the "measured"
// steps of the row's last run, which adds up every run of the row), one row
// at a time:
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/pointer_aids_bench --benchmark_min_time=0.2
//         --benchmark_filter='BM_PointerSweep/listeners:1/ports:0$'
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bubble_environment.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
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

// The steps of this run, and of every run of this row so far ("measured"):
// callgrind counts them all, so its total divided by "measured" is one
// step's instructions.
void report_steps(benchmark::State &state, const std::string &row, long steps)
{
    static std::map<std::string, long> measured;
    long &all = measured[row];
    all += steps;
    state.counters["steps"] = (double)steps;
    state.counters["measured"] = (double)all;
}

// One step of the sweep over a box: onto its body, then near its bottom
// right (the sizing handle's corner), then, when ports is set, onto the
// middle of its left inlet (which makes, lays out and snapshots an
// assistance bubble when the listeners are there).
__attribute__((noinline)) void measured_sweep_step(Scene &s, t_jbox *b, bool ports)
{
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    BoxComponent *c = s.pc().boxComponentFromBox(b);
    s.pc().mouseMove(s.at(b, r.x + r.width / 2, r.y + r.height / 2), c);
    s.pc().mouseMove(s.at(b, r.x + r.width - 3, r.y + r.height - 3), c);
    if (ports) {
        t_rect port{};
        jbox_ioplacement(b, *s.view, 0, &port, nullptr, 0);
        s.pc().mouseMove(s.at(b, r.x + port.x + port.width / 2, r.y + port.y + port.height / 2), c);
    }
}

void BM_PointerSweep(benchmark::State &state)
{
    Scene s(state.range(0) != 0);
    const bool ports = state.range(1) != 0;
    size_t i = 0;
    long steps = 0;
    const int before = s.world.added;
    for (auto _ : state) {
        measured_sweep_step(s, s.boxes[i], ports);
        i = (i + 1) % s.boxes.size();
        steps++;
    }
    report_steps(state, "sweep" + std::to_string(state.range(0)) + std::to_string(state.range(1)), steps);
    state.counters["bubbles"] =
        benchmark::Counter((double)(s.world.added - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerSweep)
    ->ArgNames({"listeners", "ports"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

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
    report_steps(state, "drag" + std::to_string(state.range(0)), steps);
}
BENCHMARK(BM_DragHundred)->ArgName("gridsnap")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
