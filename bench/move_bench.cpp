// One step of a move of 500 selected boxes with 500 cords among them, each
// with a bend point, in a real patcher view (offscreen, unlocked, 1920 x
// 1080): the boxes' rectangles set through the edit controller in one bulk
// update, the cords' ends and bend points moved, the box components
// placed, and the view painted again (and the same step without the
// repaint beside it). Our aim: at most 16 ms a step (one frame). Instruction counts, which do not wobble with the machine, come
// from callgrind, counting the measured step alone (divide by the
// iterations the run reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/move_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_width = 1920, k_height = 1080, k_columns = 25, k_rows = 20;
constexpr int k_boxes = k_columns * k_rows;

double column_x(int i)
{
    return 10 + (i % k_columns) * 70;
}

double row_y(int i)
{
    return 10 + (i / k_columns) * 50;
}

// 500 painted boxes in a grid, each joined to the box below it (the last
// row to the first) by a cord with one bend point.
t_jpatcher *make_patcher()
{
    paintbox_class();
    std::string json = R"({"boxes": [)";
    for (int i = 0; i < k_boxes; i++)
        json += std::string(i ? ", " : "") + R"({"box": {"zunclass": "zunpaintbox", "id": "obj-)" +
                std::to_string(i) + R"(", "patching_rect": [)" + std::to_string(column_x(i)) + ", " +
                std::to_string(row_y(i)) + ", 50, 20]}}";
    json += R"(], "lines": [)";
    for (int i = 0; i < k_boxes; i++)
        json += std::string(i ? ", " : "") + R"({"patchline": {"source": ["obj-)" + std::to_string(i) +
                R"(", 0], "destination": ["obj-)" + std::to_string((i + k_columns) % k_boxes) +
                R"(", 0], "midpoints": [)" + std::to_string(column_x(i) + 60) + ", " +
                std::to_string(row_y(i) + 35) + "]}}";
    json += R"(], "locked": 0})";
    return new_patcher_from_json(json);
}

__attribute__((noinline)) void measured_move_step(PatcherComponent &pc, juce::Image *image, double dx, double dy)
{
    pc.moveBoxes(dx, dy);
    if (!image)
        return;
    juce::Graphics g(*image);
    pc.paintEntireComponent(g, false);
}

// With the repaint (argument 1) and without it, side by side.
void BM_MoveStep(benchmark::State &state)
{
    bool repaint = state.range(0) != 0;
    t_jpatcher *p = make_patcher();
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        PatcherComponent &pc = view.component();
        pc.selectWithin(true, false, nullptr, false);
        if (pc.boxselectcount() != k_boxes)
            state.SkipWithError("not every box is selected");
        juce::Image image(juce::Image::ARGB, k_width, k_height, true);
        {
            juce::Graphics g(image);
            pc.paintEntireComponent(g, false);
        }
        pc.beginMoveSelectedBoxes();
        long step = 0;
        for (auto _ : state) {
            // Back and forth over a few units, as a hand moves.
            step++;
            measured_move_step(pc, repaint ? &image : nullptr, (double)(step % 7), (double)(step % 5));
        }
        pc.endMoveBoxes();
        auto *controller = (t_jpatchercontroller *)jpatcher_get_controller(p);
        if (!jpatchercontroller_canundo(controller))
            state.SkipWithError("the move recorded no undo step");
        state.SetLabel(std::to_string(k_boxes) + " boxes, " + std::to_string(k_boxes) + " cords" +
                       (repaint ? ", repainted" : ", model and components only"));
    }
    object_free(p);
}
BENCHMARK(BM_MoveStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
