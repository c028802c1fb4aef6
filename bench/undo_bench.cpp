// The edit controller at scale: moving 1,000 boxes in one transaction,
// undoing that step and redoing it, and pasting 1,000 boxes through the
// controller beside the patcher's own paste and its own build of the same
// boxes from their dictionary (timed in the same run). Aims: each under
// 20 ms, under 1 KB of undo data per box, the controller's paste within 1.5
// times the patcher's build. The undo data is counted twice: the resident
// bytes that twenty such steps add to the process, and the bytes of a step's
// atoms and dictionary entries. Instruction counts, which do not
// wobble with the machine, come from callgrind:
//
//     valgrind --tool=callgrind --toggle-collect="*move_all_once*"
//         build/bench/undo_bench --benchmark_filter=BM_ControllerMoveAll
//     (on one line; likewise *undo_once* and *redo_once* with
//     BM_ControllerUndoMoveAll and BM_ControllerRedoMoveAll, and *paste_once*
//     with the paste and build ones)
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_build.h"

namespace {

constexpr long k_boxes = 1000;

t_class *s_class = nullptr;

void *benchbox_new(t_symbol *, long argc, t_atom *argv)
{
    auto *b = (t_jbox *)object_alloc(s_class);
    jbox_new(b, 0, argc, argv);
    b->b_heldobject = (t_object *)b;
    outlet_new(b, nullptr);
    jbox_ready(b);
    return b;
}

void benchbox_free(t_jbox *b)
{
    jbox_free(b);
}

void make_class()
{
    if (s_class)
        return;
    s_class = class_new("zunundobenchbox", (method)benchbox_new, (method)benchbox_free, sizeof(t_jbox), nullptr,
                        ATOMTYPE_GIMME, 0);
    jbox_initclass(s_class, 0);
    class_register(gensym("box"), s_class);
}

// A patcher dictionary of n boxes in rows of 50.
t_dictionary *patcher_dictionary(long n)
{
    std::vector<t_atom> boxes((size_t)n);
    for (long i = 0; i < n; i++) {
        t_dictionary *b = dictionary_new();
        dictionary_appendsym(b, gensym("zunclass"), gensym("zunundobenchbox"));
        dictionary_appendsym(b, gensym("id"), gensym(("obj-" + std::to_string(i + 1)).c_str()));
        t_atom rect[4];
        atom_setfloat(rect, (double)(i % 50) * 60);
        atom_setfloat(rect + 1, (double)(i / 50) * 40);
        atom_setfloat(rect + 2, 50);
        atom_setfloat(rect + 3, 22);
        dictionary_appendatoms(b, gensym("patching_rect"), 4, rect);
        t_dictionary *wrapped = dictionary_new();
        dictionary_appenddictionary(wrapped, gensym("box"), (t_object *)b);
        atom_setobj(&boxes[(size_t)i], wrapped);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("boxes"), n, boxes.data());
    return d;
}

t_jpatcher *new_patcher(t_dictionary *d)
{
    t_atom arg;
    atom_setobj(&arg, d);
    return (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), d ? 1 : 0, &arg);
}

std::vector<t_atom> all_boxes(t_jpatcher *p)
{
    std::vector<t_atom> out;
    for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b)) {
        out.emplace_back();
        atom_setobj(&out.back(), b);
    }
    return out;
}

t_jpatchercontroller *controller(t_jpatcher *p)
{
    return (t_jpatchercontroller *)jpatcher_get_controller(p);
}

// The process's resident bytes: the small-block heap takes its blocks from
// pages it keeps, so what a step holds shows only as pages in use.
long resident_bytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

__attribute__((noinline)) void move_all_once(t_jpatchercontroller *c, std::vector<t_atom> &boxes)
{
    jpatchercontroller_begintransaction(c, "drag");
    jpatchercontroller_moveboxes(c, (long)boxes.size(), boxes.data(), gensym("patching_rect"), 5, 5);
    jpatchercontroller_endtransaction(c);
}

// Bytes the step holds: its atoms and, for each dictionary in them, its
// entries' atoms (a lower bound that ignores the allocator's overhead).
long step_bytes(t_object *item)
{
    static t_class *command = class_findbyname(gensym("nobox"), gensym("jundo_command"));
    long bytes = 64;
    if (object_class(item) == command) {
        auto *c = (t_jundo_command *)item;
        bytes += c->c_argc * (long)sizeof(t_atom);
        for (long i = 0; i < c->c_argc; i++)
            if (atom_gettype(c->c_argv + i) == ATOMTYPE_OBJECT)
                bytes += 64 + dictionary_getentrycount((t_dictionary *)atom_getobj(c->c_argv + i)) * 48;
        return bytes;
    }
    auto *g = (t_jundo_commandgroup *)item;
    for (long i = 0; i < jundo_commandgroup_getsize(g); i++) {
        t_object *sub = nullptr;
        jundo_commandgroup_getindex(g, i, &sub);
        bytes += step_bytes(sub);
    }
    return bytes;
}

void BM_ControllerMoveAll(benchmark::State &state)
{
    make_class();
    t_dictionary *d = patcher_dictionary(k_boxes);
    t_jpatcher *p = new_patcher(d);
    std::vector<t_atom> boxes = all_boxes(p);
    t_jpatchercontroller *c = controller(p);
    // Twenty steps first, for the pages they take; only in the first run, as
    // later runs reuse the pages the history of the earlier ones left.
    static double s_resident_per_box = -1;
    if (s_resident_per_box < 0) {
        constexpr long k_steps = 20;
        long before = resident_bytes();
        for (long i = 0; i < k_steps; i++)
            move_all_once(c, boxes);
        s_resident_per_box = (double)(resident_bytes() - before) / (k_steps * k_boxes);
    }
    state.counters["undo_resident_bytes_per_box"] = s_resident_per_box;
    for (auto _ : state)
        move_all_once(c, boxes);
    state.counters["undo_atom_bytes_per_box"] = (double)step_bytes(jundo_topcommand(c->c_undo, 0)) / k_boxes;
    object_free(p);
    object_free(d);
}
BENCHMARK(BM_ControllerMoveAll)->Unit(benchmark::kMillisecond);

__attribute__((noinline)) void undo_once(t_jpatchercontroller *c)
{
    jpatchercontroller_undo(c);
}

__attribute__((noinline)) void redo_once(t_jpatchercontroller *c)
{
    jpatchercontroller_redo(c);
}

// Undo (or redo) of the move of all boxes, the other direction untimed
// between turns.
void undo_or_redo(benchmark::State &state, bool undo)
{
    make_class();
    t_dictionary *d = patcher_dictionary(k_boxes);
    t_jpatcher *p = new_patcher(d);
    std::vector<t_atom> boxes = all_boxes(p);
    t_jpatchercontroller *c = controller(p);
    move_all_once(c, boxes);
    for (auto _ : state) {
        if (undo) {
            undo_once(c);
        } else {
            state.PauseTiming();
            undo_once(c);
            state.ResumeTiming();
            redo_once(c);
        }
        state.PauseTiming();
        if (undo)
            redo_once(c);
        if (jpatchercontroller_canundo(c) != 1 || jpatchercontroller_canredo(c) != 0)
            state.SkipWithError("the step did not come back");
        state.ResumeTiming();
    }
    object_free(p);
    object_free(d);
}

void BM_ControllerUndoMoveAll(benchmark::State &state)
{
    undo_or_redo(state, true);
}
BENCHMARK(BM_ControllerUndoMoveAll)->Unit(benchmark::kMillisecond);

void BM_ControllerRedoMoveAll(benchmark::State &state)
{
    undo_or_redo(state, false);
}
BENCHMARK(BM_ControllerRedoMoveAll)->Unit(benchmark::kMillisecond);

// The same dictionary into an empty patcher: pasted through the controller
// (one undo step and the new-object pass), pasted by the patcher, and built
// by the patcher as it builds a patcher it loads.
enum class Make { ControllerPaste, PatcherPaste, PatcherBuild };

__attribute__((noinline)) void paste_once(t_jpatcher *p, t_dictionary *d, Make how)
{
    if (how == Make::ControllerPaste)
        jpatchercontroller_pastefromdictionary(controller(p), d, 0);
    else if (how == Make::PatcherPaste)
        jpatcher_pastefromdictionary(p, d);
    else
        jpatcher_fromdictionary(p, d);
}

void make_boxes(benchmark::State &state, Make how)
{
    make_class();
    t_dictionary *d = patcher_dictionary(k_boxes);
    bool counted = false;
    for (auto _ : state) {
        state.PauseTiming();
        t_jpatcher *p = new_patcher(nullptr);
        state.ResumeTiming();
        paste_once(p, d, how);
        state.PauseTiming();
        if (jpatcher_getcount(p) != k_boxes)
            state.SkipWithError("the boxes were not made");
        if (how == Make::ControllerPaste && !counted) {
            t_object *step = jundo_topcommand(controller(p)->c_undo, 0);
            state.counters["undo_atom_bytes_per_box"] = step ? (double)step_bytes(step) / k_boxes : 0;
            counted = true;
        }
        object_free(p);
        state.ResumeTiming();
    }
    object_free(d);
}

void BM_ControllerPaste(benchmark::State &state)
{
    make_boxes(state, Make::ControllerPaste);
}
BENCHMARK(BM_ControllerPaste)->Unit(benchmark::kMillisecond);

void BM_PatcherPaste(benchmark::State &state)
{
    make_boxes(state, Make::PatcherPaste);
}
BENCHMARK(BM_PatcherPaste)->Unit(benchmark::kMillisecond);

void BM_PatcherBuild(benchmark::State &state)
{
    make_boxes(state, Make::PatcherBuild);
}
BENCHMARK(BM_PatcherBuild)->Unit(benchmark::kMillisecond);

} // namespace
