// The pointer over a view of 1,000 boxes and 1,000 cords (a real patcher
// view, offscreen): what lies under one pointer position (the toolkit's
// search through the box components' own hit tests, then the cords'), one
// synthesised press and release delivered through a box component to its
// class in a locked view, and a repaint of the whole view with the cords
// layer painting through its image and without, in one run. Our aims: the
// hit test under 50 us, the delivery under 20 us, the buffered repaint at
// most half the unbuffered one. Instruction counts, which do not wobble
// with the machine, come from callgrind, counting the measured steps alone
// (divide by the iterations the run reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/pointer_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/sched/qelem.h"
#include "mouse_events.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_width = 1920, k_height = 1080, k_columns = 40, k_rows = 25;
constexpr int k_boxes = k_columns * k_rows;

// "zunclickbox": a box class that only counts its presses and releases.
struct ClickBox {
    t_jbox box;
    long downs, ups;
};

void clickbox_mousedown(ClickBox *x, t_object *, t_pt, long)
{
    x->downs++;
}

void clickbox_mouseup(ClickBox *x, t_object *, t_pt, long)
{
    x->ups++;
}

void *clickbox_new(t_symbol *, long argc, t_atom *argv);

t_class *clickbox_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunclickbox", (method)clickbox_new, (method)jbox_free, sizeof(ClickBox), nullptr,
                                  ATOMTYPE_GIMME, 0);
        jbox_initclass(made, 0);
        class_addmethod(made, (method)clickbox_mousedown, "mousedown", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)clickbox_mouseup, "mouseup", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

void *clickbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (ClickBox *)object_alloc(clickbox_class());
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    outlet_new(x, nullptr);
    jbox_ready(&x->box);
    return x;
}

double column_x(int i)
{
    return 10 + (i % k_columns) * 48;
}

double row_y(int i)
{
    return 10 + (i / k_columns) * 43;
}

// 1,000 boxes in a grid, each joined to the box below it (the last row to
// the first), or with long cords across the view to the box at the other
// end of the grid, in a patcher that opens locked or unlocked.
t_jpatcher *make_patcher(bool locked, bool across = false)
{
    clickbox_class();
    std::string json = R"({"boxes": [)";
    for (int i = 0; i < k_boxes; i++)
        json += std::string(i ? ", " : "") + R"({"box": {"zunclass": "zunclickbox", "id": "obj-)" +
                std::to_string(i) + R"(", "patching_rect": [)" + std::to_string(column_x(i)) + ", " +
                std::to_string(row_y(i)) + ", 40, 20]}}";
    json += R"(], "lines": [)";
    for (int i = 0; i < k_boxes; i++)
        json += std::string(i ? ", " : "") + R"({"patchline": {"source": ["obj-)" + std::to_string(i) +
                R"(", 0], "destination": ["obj-)" +
                std::to_string(across ? k_boxes - 1 - i : (i + k_columns) % k_boxes) + R"(", 0]}})";
    json += std::string(R"(], "locked": )") + (locked ? "1" : "0") + "}";
    return new_patcher_from_json(json);
}

__attribute__((noinline)) bool measured_hittest(PatcherComponent &pc, const juce::MouseEvent &e)
{
    juce::Component *under = pc.getComponentAt(e.getEventRelativeTo(&pc).getPosition());
    long segment = 0;
    PatchlineComponent *cord = pc.getPatchLineForMouseEvent(e, &segment);
    return under != nullptr || cord != nullptr;
}

// The pointer over empty canvas between two rows, where every box and
// every cord is asked.
void BM_HitTest(benchmark::State &state)
{
    t_jpatcher *p = make_patcher(false);
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        PatcherComponent &pc = view.component();
        juce::Component &canvas = *pc.getPatcherContentComponent();
        int x, y;
        pc.canvasToComponentPosition(&canvas, column_x(0) + 44, row_y(0) + 30, x, y);
        juce::MouseEvent e = mouse_event(canvas, {(float)x, (float)y}, {});
        for (auto _ : state)
            benchmark::DoNotOptimize(measured_hittest(pc, e));
    }
    object_free(p);
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

__attribute__((noinline)) void measured_click(BoxComponent &c, const juce::MouseEvent &down,
                                              const juce::MouseEvent &up)
{
    c.mouseDown(down);
    c.mouseUp(up);
}

void BM_PressAndReleaseToTheClass(benchmark::State &state)
{
    t_jpatcher *p = make_patcher(true);
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        t_jbox *b = box_with_id(p, "obj-500");
        BoxComponent &c = *view.component().boxComponentFromBox(b);
        int x, y;
        view.component().canvasToComponentPosition(&c, column_x(500) + 20, row_y(500) + 10, x, y);
        juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        juce::MouseEvent down = mouse_event(c, {(float)x, (float)y}, left);
        juce::MouseEvent up = mouse_event(c, {(float)x, (float)y}, left, 1, juce::Time(1050));
        for (auto _ : state)
            measured_click(c, down, up);
        auto *x_ = (ClickBox *)b;
        if (x_->downs != x_->ups || x_->downs < (long)state.iterations())
            state.SkipWithError("the class did not hear every press and release");
    }
    object_free(p);
}
BENCHMARK(BM_PressAndReleaseToTheClass)->Unit(benchmark::kMicrosecond);

void repaint(PatcherComponent &pc, juce::Image &image, juce::Rectangle<int> area)
{
    juce::Graphics g(image);
    g.reduceClipRegion(area);
    pc.paintEntireComponent(g, false);
}

__attribute__((noinline)) void measured_repaint(PatcherComponent &pc, juce::Image &image, juce::Rectangle<int> area)
{
    repaint(pc, image, area);
}

// A repaint after a box changed, of the box's area (as the toolkit repaints
// a change) or of the whole view (as when the window is uncovered), with
// short cords to the box below or long ones across the view: the buffered
// cords layer copies its image, the unbuffered one paints the cords there
// again.
void BM_RepaintCords(benchmark::State &state)
{
    bool buffered = state.range(0) != 0, whole = state.range(1) != 0, across = state.range(2) != 0;
    t_jpatcher *p = make_patcher(false, across);
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        PatcherComponent &pc = view.component();
        pc.getCordsLayer()->setBufferComponentAndChildrenToImage(buffered);
        juce::Image image(juce::Image::ARGB, k_width, k_height, true);
        repaint(pc, image, pc.getLocalBounds());   // the first paint fills the image
        BoxComponent &changed = *pc.boxComponentFromBox(box_with_id(p, "obj-500"));
        juce::Rectangle<int> area = whole ? pc.getLocalBounds() : pc.getLocalArea(&changed, changed.getLocalBounds());
        for (auto _ : state) {
            changed.repaint();
            measured_repaint(pc, image, area);
        }
        state.SetLabel(std::string(buffered ? "buffered" : "unbuffered") + (whole ? ", whole view" : ", a box") +
                       (across ? ", long cords" : ", short cords"));
    }
    object_free(p);
}
BENCHMARK(BM_RepaintCords)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace
