// Speed of turning a drag's text back into the drag, as a drop target does
// on every move of a drag over it: the look-up among 1,000 live drags,
// beside a std::unordered_map from the same texts to the same drags (the
// yardstick: the aim is within twice it). Instruction counts, which do not
// wobble with the machine, come from callgrind:
//
//     valgrind --tool=callgrind build/bench/drag_bench --benchmark_filter=BM_DragFromText
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "jpatcherlib/patcher/drag/jdrag.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"

namespace {

constexpr long k_drags = 1000;

struct LiveDrags {
    std::vector<t_jdrag *> drags;
    std::vector<std::string> texts;
    LiveDrags()
    {
        for (long i = 0; i < k_drags; i++) {
            drags.push_back(jdrag_new());
            texts.push_back(jdrag_tostring(drags.back()));
        }
    }
    ~LiveDrags()
    {
        for (t_jdrag *d : drags)
            jdrag_release(d);
    }
};

void BM_DragFromText(benchmark::State &state)
{
    LiveDrags live;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jdrag_fromstring(live.texts[i].c_str()));
        i = (i + 1) % live.texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DragFromText);

using TextMap = std::unordered_map<std::string, t_jdrag *>;

// Out of line, as jdrag_fromstring is, so that callgrind counts it apart.
[[gnu::noinline]] t_jdrag *map_fromstring(const TextMap &map, const char *text)
{
    auto found = map.find(text);
    return found == map.end() ? nullptr : found->second;
}

void BM_UnorderedMapFromText(benchmark::State &state)
{
    LiveDrags live;
    TextMap map;
    for (size_t k = 0; k < live.drags.size(); k++)
        map.emplace(live.texts[k], live.drags[k]);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map_fromstring(map, live.texts[i].c_str()));
        i = (i + 1) % live.texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFromText);

} // namespace
