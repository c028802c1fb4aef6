// Painting boxes: 1,000 box components of a painting test class (a red and
// a green half drawn through a layer of its own, a 1-pixel border and one
// inlet and one outlet) painted into a 1,920 x 1,080 image through a real
// patcher view made offscreen, with warm layers (every image cached), with cold ones
// (every layer invalidated first), and the same shapes drawn straight with
// the toolkit's Graphics. The layers pay when warm paints cost a fraction of
// cold ones and stay near straight drawing. Instruction counts, which do
// not wobble with the machine, come from callgrind, counting the measured
// paints alone (divide by the iterations the run reports):
//
//     valgrind --tool=callgrind --toggle-collect='*Boxes::paint*' --toggle-collect='*straight*'
//         build/bench/boxcomponent_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "offscreen_view.h"
#include "paint_box.h"

namespace {

constexpr int k_width = 1920, k_height = 1080, k_columns = 40, k_rows = 25;
constexpr double k_box_width = 40, k_box_height = 20, k_step_x = 48, k_step_y = 43;

// A patcher of 1,000 painting boxes in a grid, shown in a view unlocked as
// its lock switch will unlock it, its components painting without the
// toolkit's image cache.
struct Boxes {
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<OffscreenView> view;
    std::vector<PaintBox *> boxes;
    juce::Image image{juce::Image::ARGB, k_width, k_height, true};

    Boxes()
    {
        std::string json = R"({"boxes": [)";
        for (int i = 0; i < k_columns * k_rows; i++)
            json += (i ? ", " : "") + paintbox_json("obj-" + std::to_string(i + 1), 10 + (i % k_columns) * k_step_x,
                                                    10 + (i / k_columns) * k_step_y, k_box_width, k_box_height);
        json += "]}";
        t_dictionary *d = dictionary_new();
        dictionary_deserializeblob(d, (long)json.size(), json.c_str());
        t_atom arg;
        atom_setobj(&arg, d);
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &arg);
        object_free(d);
        for (t_jbox *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            auto *x = (PaintBox *)b;
            x->layer = true;
            b->b_useimagebuffer = 0;
            boxes.push_back(x);
        }
        view = std::make_unique<OffscreenView>(patcher, k_width, k_height);
        view->set_locked(false);
        prime();
    }
    ~Boxes()
    {
        view.reset();
        object_free(patcher);
    }
    // As a zoom change does: every layer invalid.
    void invalidate()
    {
        for (BoxComponent *c : view->component().getBoxComponents())
            c->invalidateAllLayers();
    }
    // One paint that makes every layer and loads what the first drawing
    // loads (fonts), outside what is measured.
    void prime() { draw(); }
    // The paint measured (callgrind: --toggle-collect='*Boxes::paint*').
    __attribute__((noinline)) void paint() { draw(); }
    void draw()
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        view->component().paintEntireComponent(g, false);
    }
};

void BM_BoxesWarm(benchmark::State &state)
{
    Boxes b;   // every layer made once
    for (auto _ : state)
        b.paint();
    state.SetItemsProcessed(state.iterations() * (int64_t)b.boxes.size());
}
BENCHMARK(BM_BoxesWarm)->Unit(benchmark::kMillisecond);

void BM_BoxesCold(benchmark::State &state)
{
    Boxes b;
    for (auto _ : state) {
        b.invalidate();
        b.paint();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)b.boxes.size());
}
BENCHMARK(BM_BoxesCold)->Unit(benchmark::kMillisecond);

struct Shape {
    juce::Rectangle<float> box, inlet, outlet;
};

// The same shapes straight through the toolkit: the two halves, border and
// ports of each box.
__attribute__((noinline)) void straight(juce::Image &image, const std::vector<Shape> &shapes)
{
    const juce::Colour border(146, 146, 146), port(0, 0, 0);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::white);
    for (const Shape &s : shapes) {
        g.setColour(juce::Colours::red);
        g.fillRect(s.box.withWidth(s.box.getWidth() / 2));
        g.setColour(juce::Colours::lime);
        g.fillRect(s.box.withTrimmedLeft(s.box.getWidth() / 2));
        g.setColour(border);
        g.drawRect(s.box, 1.0f);
        g.setColour(port);
        g.fillRect(s.inlet);
        g.fillRect(s.outlet);
    }
}

void BM_BoxesStraight(benchmark::State &state)
{
    Boxes b;
    std::vector<Shape> shapes;
    for (PaintBox *x : b.boxes) {
        t_rect r = x->box.b_patching_rect, in = {}, out = {};
        double corner = 0;
        jbox_ioplacement(&x->box, *b.view, 0, &in, &corner, 0);
        jbox_ioplacement(&x->box, *b.view, 0, &out, &corner, 1);
        auto at = [&](const t_rect &p) {
            return juce::Rectangle<float>((float)(r.x + p.x), (float)(r.y + p.y), (float)p.width, (float)p.height);
        };
        shapes.push_back({at({0, 0, r.width, r.height}), at(in), at(out)});
    }
    for (auto _ : state)
        straight(b.image, shapes);
    state.SetItemsProcessed(state.iterations() * (int64_t)b.boxes.size());
}
BENCHMARK(BM_BoxesStraight)->Unit(benchmark::kMillisecond);

} // namespace
