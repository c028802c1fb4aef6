// Text layout cost: 10,000 box-sized texts of 20 to 40 characters (words of
// a fixed random sequence) laid out wrapped in a 120-unit-wide box and
// measured, as boxes do on every change of text, with native text and with
// the toolkit's layout side by side. The figure is the time per text
// (items_per_second inverted); the aim is under 20 microseconds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "jpatcherlib/graphics/jgraphics.h"

namespace {

constexpr int k_texts = 10000;

const std::vector<std::string> &texts()
{
    static const std::vector<std::string> all = [] {
        static const char *const words[] = {"metro", "line~", "pack", "0.5", "gate", "route", "unpack", "zl",
                                            "slide", "@size", "t", "b", "i", "f", "s", "print", "loadbang",
                                            "scale", "0", "127", "receive", "send", "trigger", "counter"};
        unsigned state = 12345;
        auto next = [&](unsigned n) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % n;
        };
        std::vector<std::string> v;
        while ((int)v.size() < k_texts) {
            std::string text;
            size_t length = 20 + next(21);
            while (text.size() < length)
                text += std::string(text.empty() ? "" : " ") + words[next(sizeof words / sizeof *words)];
            v.push_back(text.substr(0, length));
        }
        return v;
    }();
    return all;
}

void lay_out_all(benchmark::State &state, bool native)
{
    jgraphics_setnativetextrendering(native);
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    t_jtextlayout *layout = jtextlayout_create();
    const auto &all = texts();
    double total = 0;
    for (auto _ : state) {
        for (const std::string &text : all) {
            double width = 0, height = 0;
            long lines = 0;
            jtextlayout_set(layout, text.c_str(), font, 0, 0, 120, 100, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                            (t_jgraphics_textlayout_flags)0);
            jtextlayout_measure(layout, 0, -1, 1, &width, &height, &lines);
            total += width + lines;
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * k_texts);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    jgraphics_setnativetextrendering(0);
}

void BM_Native_LayOutAndMeasure(benchmark::State &state)
{
    lay_out_all(state, true);
}

void BM_Toolkit_LayOutAndMeasure(benchmark::State &state)
{
    lay_out_all(state, false);
}

}   // namespace

BENCHMARK(BM_Native_LayOutAndMeasure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Toolkit_LayOutAndMeasure)->Unit(benchmark::kMillisecond);
