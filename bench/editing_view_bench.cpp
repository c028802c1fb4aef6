// An editing view of 1,000 boxes: the headless load of the patcher alone,
// the same load with a view made on it (a real patcher view, offscreen) and
// its first complete paint into a 1,920 x 1,080 image, and a zoom change
// through the view's attribute with its repaint. Our aims: the
// first complete paint under 400 ms, a zoom change under 30 ms. Instruction
// counts, which do not wobble with the machine, come from callgrind,
// counting the measured steps alone (divide by the iterations the run
// reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/editing_view_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/sched/qelem.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_width = 1920, k_height = 1080, k_columns = 40, k_rows = 25;
constexpr double k_box_width = 40, k_box_height = 20, k_step_x = 48, k_step_y = 43;

// The patcher dictionary of 1,000 painting boxes in a grid (the caller
// frees it). Its view opens locked, as every view does until a view can be
// unlocked.
t_dictionary *thousand_boxes()
{
    std::string json = R"({"boxes": [)";
    for (int i = 0; i < k_columns * k_rows; i++)
        json += (i ? ", " : "") + paintbox_json("obj-" + std::to_string(i + 1), 10 + (i % k_columns) * k_step_x,
                                                10 + (i / k_columns) * k_step_y, k_box_width, k_box_height);
    json += "]}";
    t_dictionary *d = dictionary_new();
    dictionary_deserializeblob(d, (long)json.size(), json.c_str());
    return d;
}

t_jpatcher *load(t_dictionary *d)
{
    t_atom arg;
    atom_setobj(&arg, d);
    return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
}

void paint(OffscreenView &view, juce::Image &image)
{
    juce::Graphics g(image);
    view.component().paintEntireComponent(g, false);
}

__attribute__((noinline)) void measured_load(t_dictionary *d)
{
    object_free(load(d));
}

__attribute__((noinline)) void measured_load_view_paint(t_dictionary *d, juce::Image &image)
{
    t_jpatcher *p = load(d);
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        paint(view, image);
    }
    object_free(p);
}

__attribute__((noinline)) void measured_zoom(OffscreenView &view, juce::Image &image, double zoom)
{
    view.set_zoom(zoom);
    paint(view, image);
}

void BM_LoadHeadless(benchmark::State &state)
{
    t_dictionary *d = thousand_boxes();
    for (auto _ : state)
        measured_load(d);
    object_free(d);
}
BENCHMARK(BM_LoadHeadless)->Unit(benchmark::kMillisecond);

void BM_LoadViewAndFirstPaint(benchmark::State &state)
{
    t_dictionary *d = thousand_boxes();
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    measured_load_view_paint(d, image);   // fonts and first-use tables
    for (auto _ : state)
        measured_load_view_paint(d, image);
    object_free(d);
}
BENCHMARK(BM_LoadViewAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ZoomChangeAndRepaint(benchmark::State &state)
{
    t_dictionary *d = thousand_boxes();
    t_jpatcher *p = load(d);
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    {
        OffscreenView view(p, k_width, k_height);
        sched_dequeue();
        paint(view, image);
        bool in = true;
        for (auto _ : state) {
            measured_zoom(view, image, in ? 1.5 : 1.0);
            in = !in;
        }
    }
    object_free(p);
    object_free(d);
}
BENCHMARK(BM_ZoomChangeAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace
