// Speed of table cells and the colour picker, offscreen. A page of a
// 10,000-row table whose rows hold a check box and a colour swatch, scrolled
// to the next page and painted, beside the same rows painted as text (the
// aim: within 1.5 times); the picker's square and strip painted for a new
// hue at the popup's size (the square 247 x 100), beside the toolkit's own
// colour selector of the same size doing the same (the aim: within 1.5
// times). Instruction counts, which do not wobble with the machine, come
// from callgrind, counted inside one step (Table::nextPage, picker_step,
// toolkit_step) and divided by its calls:
//
//     valgrind --tool=callgrind --toggle-collect='*nextPage*' build/bench/tablecells_bench --benchmark_filter=PageOfCheckBox
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "support/toolkit_colourselector.h"

#include "core/kernel/base/strings.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "jpatcherlib/views/colourpicker/JColourSelector.h"
#include "jpatcherlib/views/dataview/DataViewComponent.h"

namespace {

constexpr long k_rows = 10000;
constexpr int k_width = 400, k_height = 400, k_rowheight = 18;

struct Row {
    long checked;
    float colour[3];
    char name[16];
};

struct Client {
    t_object ob;
};

void client_getcellvalue(Client *, t_symbol *col, Row *r, long *count, t_atom *a)
{
    if (col == gensym("check")) {
        atom_setlong(a, r->checked);
        *count = 1;
        return;
    }
    for (int i = 0; i < 3; i++)
        atom_setfloat(a + i, r->colour[i]);
    *count = 3;
}

// The text a plain cell shows: the check as 0 or 1, the colour as numbers.
void client_getcelltext(Client *, t_symbol *col, Row *r, char *text, long size)
{
    if (col == gensym("check"))
        snprintf(text, (size_t)size, "%ld", r->checked);
    else if (col == gensym("colour"))
        snprintf(text, (size_t)size, "%.2f %.2f %.2f", r->colour[0], r->colour[1], r->colour[2]);
    else
        strncpy_zero(text, r->name, size);
}

t_object *client()
{
    static t_class *c = [] {
        t_class *made = class_new("cellbenchclient", (method) + []() -> void * { return nullptr; }, nullptr,
                                  sizeof(Client), nullptr, 0);
        class_addmethod(made, (method)client_getcellvalue, "getcellvalue", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)client_getcelltext, "getcelltext", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return (t_object *)object_alloc(c);
}

// A table of 10,000 rows in one view, its check and colour columns cells
// (or painted as text), and a text column.
struct Table {
    explicit Table(bool cells)
    {
        jdataview_setclient(dv, object);
        jdataview_setheight(dv, k_rowheight);
        for (const char *name : {"check", "colour", "name"}) {
            t_jcolumn *c = jdataview_addcolumn(dv, gensym(name), nullptr, 1);
            jcolumn_setwidth(c, 120);
            if (cells && name[0] != 'n')
                c->component = name[1] == 'h' ? 1 : 4;
        }
        rows.resize(k_rows);
        for (long i = 0; i < k_rows; i++) {
            rows[(size_t)i] = {i & 1, {(float)(i % 7) / 7, (float)(i % 5) / 5, (float)(i % 3) / 3}, ""};
            snprintf(rows[(size_t)i].name, sizeof rows[(size_t)i].name, "row %ld", i);
        }
        std::vector<void *> p;
        for (Row &r : rows)
            p.push_back(&r);
        jdataview_addrows(dv, k_rows, p.data());
        jdataview_patchervis(dv, nullptr, nullptr);
        view = DataViewComponent::fromModelView(linklist_getindex(dv->views, 0));
        view->setBounds(0, 0, k_width, k_height);
        view->setVisible(true);
        view->updateContent();
    }
    ~Table()
    {
        jdataview_patcherinvis(dv, nullptr);
        delete view;
        object_free(dv);
        object_free(object);
    }
    // Scrolls to the next page and paints it.
    __attribute__((noinline)) void nextPage(juce::Image &image)
    {
        page = (page + 1) % 400;
        view->getTable()->getViewport()->setViewPosition(0, page * (k_height - 40));
        juce::Graphics g(image);
        view->paintEntireComponent(g, false);
    }

    t_object *object = client();
    t_jdataview *dv = jdataview_new();
    std::vector<Row> rows;
    DataViewComponent *view = nullptr;
    int page = 0;
};

void page(benchmark::State &state, bool cells)
{
    Table t(cells);
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    for (auto _ : state)
        t.nextPage(image);
}

void BM_PageOfCheckBoxAndColourCells(benchmark::State &state)
{
    page(state, true);
}
BENCHMARK(BM_PageOfCheckBoxAndColourCells)->Unit(benchmark::kMicrosecond);

// The yardstick: the same rows and columns painted as text.
void BM_PageOfTheSameRowsAsText(benchmark::State &state)
{
    page(state, false);
}
BENCHMARK(BM_PageOfTheSameRowsAsText)->Unit(benchmark::kMicrosecond);

// One step of each yardstick: a new hue given, the picture painted.
__attribute__((noinline)) void picker_step(JColourSelector &picker, juce::Image &image, float hue)
{
    picker.setHue(hue);
    juce::Graphics g(image);
    picker.paintEntireComponent(g, false);
}

__attribute__((noinline)) void toolkit_step(juce::ColourSelector &selector, juce::Image &image, float hue)
{
    selector.setCurrentColour(juce::Colour(hue, 1.0f, 1.0f, 1.0f), juce::dontSendNotification);
    juce::Graphics g(image);
    selector.paintEntireComponent(g, false);
}

float next_hue(float hue)
{
    return hue > 0.95f ? 0.0f : hue + 0.05f;
}

// The popup's square and strip: a picker of the square alone, 300 wide and
// 112 high with its margin, so that the square is 247 x 100.
void BM_PickerSquareForANewHue(benchmark::State &state)
{
    JColourSelector picker(JColourSelector::showColourSpace, 4, 7);
    picker.setBounds(0, 0, 300, 112);
    juce::Image image(juce::Image::ARGB, 300, 112, true);
    float hue = 0;
    for (auto _ : state)
        picker_step(picker, image, hue = next_hue(hue));
    picker.dispatchPendingMessages();
}
BENCHMARK(BM_PickerSquareForANewHue)->Unit(benchmark::kMicrosecond);

// The yardstick: the toolkit's selector with its colour space alone, of the
// same size, given the same hues.
void BM_ToolkitColourSelectorForANewHue(benchmark::State &state)
{
    juce::ColourSelector selector(juce::ColourSelector::showColourspace, 4, 7);
    selector.setBounds(0, 0, 300, 112);
    juce::Image image(juce::Image::ARGB, 300, 112, true);
    float hue = 0;
    for (auto _ : state)
        toolkit_step(selector, image, hue = next_hue(hue));
}
BENCHMARK(BM_ToolkitColourSelectorForANewHue)->Unit(benchmark::kMicrosecond);

} // namespace
