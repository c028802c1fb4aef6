// Saving a patcher of 10,000 boxes as Ctrl+S saves it, through its window
// (the window object's "save", which asks the view, whose "saveto" writes
// the patcher), beside the patcher's own save (jpatcher_saveto) of the
// same patcher to the same file in the same run. Our aim: the window's
// road at most 1.1 times the patcher's own.
// Instruction counts, which do not wobble with the machine, come from
// callgrind, counting the measured steps alone (divide by the iterations
// the run reports):
//
//     valgrind --tool=callgrind --toggle-collect='*measured*'
//         build/bench/window_save_bench --benchmark_min_time=0
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/files/paths/path.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "paint_box.h"

namespace {

constexpr int k_boxes = 10000, k_columns = 100;

// The patcher in a window view (no display: the window object holds no
// native window), saved once so that it has its file.
struct Scene {
    Scene()
    {
        jwind_initclass();
        patcherview_initclass();
        patcher = paintbox_grid_patcher(k_boxes, k_columns);
        t_atom a;
        atom_setobj(&a, patcher);
        view = (t_object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        window = (t_object *)object_method(view, gensym("getholder"), nullptr);
        std::string file = std::string(getenv("HOME")) + "/saved.zunpat";
        FILE *f = fopen(file.c_str(), "w");
        if (f)
            fclose(f);
        char name[MAX_FILENAME_CHARS];
        path_frompathname(file.c_str(), &folder, name);
        jpatcher_saveto(patcher, view, "saved.zunpat", folder, 0);
    }
    ~Scene()
    {
        object_free(view);
        object_free(patcher);
    }
    t_jpatcher *patcher = nullptr;
    t_object *view = nullptr;
    t_object *window = nullptr;
    short folder = 0;
};

__attribute__((noinline)) long measured_window_save(Scene &s)
{
    return jwind_save(s.window);
}

__attribute__((noinline)) long measured_patcher_save(Scene &s)
{
    return jpatcher_saveto(s.patcher, s.view, "saved.zunpat", s.folder, 0);
}

void BM_SaveThroughTheWindow(benchmark::State &state)
{
    Scene s;
    long failed = 0;
    for (auto _ : state)
        failed += measured_window_save(s) != 0;
    state.counters["failed"] = (double)failed;
}

void BM_SaveThePatcherItself(benchmark::State &state)
{
    Scene s;
    long failed = 0;
    for (auto _ : state)
        failed += measured_patcher_save(s) != 0;
    state.counters["failed"] = (double)failed;
}

// Side by side, in turns, so that the machine's noise falls on both.
BENCHMARK(BM_SaveThePatcherItself)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThroughTheWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThePatcherItself)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveThroughTheWindow)->Unit(benchmark::kMillisecond);

} // namespace
