// Class-name completion: one completion query of the object box over a
// catalogue of about 2,000 names (the built-in classes, the box classes and
// 2,000 bundles in a folder on the search path; aim: 2 ms), beside a binary
// search for the same prefix over the same names, sorted, in memory. Each
// runs for a one-letter, a two-letter and a three-letter prefix.
//
// Instructions with Callgrind, counting only inside the measured query:
//
//     valgrind --tool=callgrind --toggle-collect='*jnewobj_autocompletion_query*'
//         build/bench/completion_bench --benchmark_filter=Catalogue
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jnewobj.h"
#include "jpatcherlib/patcher/box/jnewobj_completion_runtime.h"

namespace {

const char *const k_prefixes[] = {"p", "pa", "pac"};
constexpr int k_bundles = 2000;

// Names made of three syllables, so that prefixes match as a user's would.
std::string bundle_name(int i)
{
    static const char *const syllables[] = {"pa", "ro", "me", "ki", "su", "ta", "no", "ve", "li", "cu",
                                            "de", "fo", "gi", "ha", "jo", "pu", "pe", "pi", "po", "ba"};
    return std::string(syllables[i % 20]) + syllables[(i / 20) % 20] + syllables[(i / 400) % 20] + "~";
}

// The folder of bundles on the search path and the catalogue made with it,
// once; the names it offers for the empty text, sorted.
const std::vector<std::string> &catalogue_names()
{
    static std::vector<std::string> names = [] {
        std::string root = std::string(getenv("HOME")) + "/completion_bundles";
        mkdir(root.c_str(), 0755);
        for (int i = 0; i < k_bundles; i++)
            mkdir((root + "/" + bundle_name(i) + ".zno").c_str(), 0755);
        short folder = 0;
        char name[MAX_FILENAME_CHARS];
        path_frompathname(root.c_str(), &folder, name);
        path_addsearchpath(folder, 0);
        jnewobj_closedatabase();
        long count = 0;
        t_symbol **all = nullptr;
        jnewobj_autocompletion_query(nullptr, "", &count, &all);
        std::vector<std::string> sorted;
        for (long i = 0; i < count; i++)
            sorted.emplace_back(all[i]->s_name);
        sysmem_freeptr(all);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

void Catalogue(benchmark::State &state)
{
    state.counters["names"] = (double)catalogue_names().size();
    const char *typed = k_prefixes[state.range(0)];
    long found = 0;
    for (auto _ : state) {
        long count = 0;
        t_symbol **names = nullptr;
        jnewobj_autocompletion_query(nullptr, typed, &count, &names);
        found = count;
        sysmem_freeptr(names);
    }
    state.counters["found"] = (double)found;
    state.SetLabel(typed);
}

// The same answer from the sorted names: the range that begins with the
// prefix, as symbols in a new array.
void BinarySearch(benchmark::State &state)
{
    const std::vector<std::string> &sorted = catalogue_names();
    state.counters["names"] = (double)sorted.size();
    std::string typed = k_prefixes[state.range(0)];
    long found = 0;
    for (auto _ : state) {
        auto first = std::lower_bound(sorted.begin(), sorted.end(), typed);
        auto last = first;
        while (last != sorted.end() && last->compare(0, typed.size(), typed) == 0)
            ++last;
        long count = (long)(last - first);
        auto *names = (t_symbol **)sysmem_newptr((long)(count * sizeof(t_symbol *)) + 1);
        for (long i = 0; i < count; i++)
            names[i] = gensym(first[i].c_str());
        found = count;
        sysmem_freeptr(names);
    }
    state.counters["found"] = (double)found;
    state.SetLabel(typed);
}

} // namespace

BENCHMARK(Catalogue)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BinarySearch)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
