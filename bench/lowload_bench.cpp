// Loading a patcher file from disk to the end of its load-bang pass, and
// freeing it: N object boxes with short texts (a small class made by name,
// every tenth box a load-bang object) and N cords, each box's outlet to the
// next box's inlet. Run with N = 10,000 and 100,000 to see the growth.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// "zunsink": one inlet, one outlet, ignores what it gets.
struct Sink {
    t_object ob;
    void *out;
};

t_class *s_sink_class = nullptr;

void *sink_new(t_symbol *, long, t_atom *)
{
    auto *x = (Sink *)object_alloc(s_sink_class);
    if (x)
        x->out = outlet_new(x, nullptr);
    return x;
}

void sink_bang(Sink *) {}

void make_sink_class()
{
    if (s_sink_class)
        return;
    s_sink_class = class_new("zunsink", (method)sink_new, nullptr, sizeof(Sink), nullptr, ATOMTYPE_GIMME, 0);
    class_addmethod(s_sink_class, (method)sink_bang, "bang", 0);
    class_register(gensym("box"), s_sink_class);
}

// Writes the patcher file of n boxes and n cords; its folder and name.
void write_patcher(long n, short *path, std::string *name)
{
    std::string folder = std::string(getenv("HOME")) + "/lowload_bench";
    mkdir(folder.c_str(), 0755);
    *name = "bench" + std::to_string(n) + ".zunpat";
    std::ofstream out(folder + "/" + *name);
    out << R"({"patcher": {"boxes": [)";
    for (long i = 0; i < n; i++) {
        out << (i ? ",\n" : "") << R"({"box": {"zunclass": "newobj", "id": "obj-)" << i << R"(", "text": ")"
            << (i % 10 == 0 ? "loadbang" : "zunsink " + std::to_string(i % 7)) << R"(", "patching_rect": [)"
            << (i % 100) * 40 << ", " << (i / 100) * 30 << ", 60.0, 22.0]}}";
    }
    out << R"(], "lines": [)";
    for (long i = 0; i < n; i++) {
        out << (i ? ",\n" : "") << R"({"patchline": {"source": ["obj-)" << i << R"(", 0], "destination": ["obj-)"
            << (i + 1) % n << R"(", 0]}})";
    }
    out << "]}}";
    out.close();
    char leaf[MAX_FILENAME_CHARS];
    path_frompathname((folder + "/" + *name).c_str(), path, leaf);
}

void BM_LoadPatcherFile(benchmark::State &state)
{
    make_sink_class();
    short path = 0;
    std::string name;
    write_patcher(state.range(0), &path, &name);
    for (auto _ : state) {
        void *p = fileload(name.c_str(), path);
        if (!p) {
            state.SkipWithError("the patcher did not load");
            break;
        }
        object_free(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPatcherFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
