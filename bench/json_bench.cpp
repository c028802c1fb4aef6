// Speed and memory of the JSON reader and writer on a patcher-like document
// of about 5 MB (boxes with ids, classes, rectangles and texts, cords, and
// subpatchers nested in boxes), made the same way on every run and written
// in the writer's own layout. Reading is compared with RapidJSON building
// its document from the same text, when its header is installed. Also: a
// JSON object of many keys, read in time linear in their number.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>

#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"

#ifdef ZUN_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#endif

namespace {

// A small fixed generator, so that the document is the same on every run.
struct Lcg {
    uint32_t state = 12345;
    uint32_t next(uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void append_floats(t_dictionary *d, const char *key, std::initializer_list<double> values)
{
    t_atom av[8];
    long n = 0;
    for (double v : values)
        atom_setfloat(av + n++, v);
    dictionary_appendatoms(d, sym(key), n, av);
}

t_dictionary *make_patcher(long boxes, int depth, Lcg &rng, long &ids);

t_dictionary *make_box(long id, int depth, Lcg &rng, long &ids)
{
    static const char *const k_classes[] = {"newobj", "message", "number", "toggle", "comment", "flonum"};
    static const char *const k_texts[] = {"metro 100 @active 1", "set $1, bang", "route open close", "+ 1",
                                          "pack 0. 0.", "line~", "print result", "zl.group 4"};
    t_dictionary *box = dictionary_new();
    dictionary_appendstring(box, sym("id"), ("obj-" + std::to_string(id)).c_str());
    dictionary_appendstring(box, sym("maxclass"), k_classes[rng.next(6)]);
    dictionary_appendlong(box, sym("numinlets"), 1 + rng.next(3));
    dictionary_appendlong(box, sym("numoutlets"), 1 + rng.next(2));
    t_atom types[2];
    atom_setsym(types, sym("bang"));
    atom_setsym(types + 1, sym(""));
    dictionary_appendatoms(box, sym("outlettype"), 2, types);
    append_floats(box, "patching_rect",
                  {15.0 * rng.next(60), 22.5 * rng.next(40) + 0.5, 50.0 + rng.next(200), 22.0});
    dictionary_appendfloat(box, sym("fontsize"), 12.0);
    dictionary_appendstring(box, sym("text"), k_texts[rng.next(8)]);
    if (depth < 3 && rng.next(40) == 0) {
        dictionary_appendstring(box, sym("text"), "p subpatch");
        dictionary_appenddictionary(box, sym("patcher"), (t_object *)make_patcher(12, depth + 1, rng, ids));
    }
    t_dictionary *holder = dictionary_new();
    dictionary_appenddictionary(holder, sym("box"), (t_object *)box);
    return holder;
}

t_dictionary *make_line(long from, long to, Lcg &rng)
{
    t_dictionary *line = dictionary_new();
    t_atom av[2];
    atom_setsym(av, sym(("obj-" + std::to_string(to)).c_str()));
    atom_setlong(av + 1, rng.next(2));
    dictionary_appendatoms(line, sym("destination"), 2, av);
    atom_setsym(av, sym(("obj-" + std::to_string(from)).c_str()));
    atom_setlong(av + 1, 0);
    dictionary_appendatoms(line, sym("source"), 2, av);
    t_dictionary *holder = dictionary_new();
    dictionary_appenddictionary(holder, sym("patchline"), (t_object *)line);
    return holder;
}

t_dictionary *make_patcher(long boxes, int depth, Lcg &rng, long &ids)
{
    t_dictionary *p = dictionary_new();
    dictionary_appendlong(p, sym("fileversion"), 1);
    append_floats(p, "rect", {34.0, 87.0, 1212.0, 780.0});
    dictionary_appendlong(p, sym("bglocked"), 0);
    dictionary_appendfloat(p, sym("default_fontsize"), 12.0);
    dictionary_appendstring(p, sym("default_fontname"), "Arial");
    std::vector<t_atom> box_atoms, line_atoms;
    long first = ids;
    for (long i = 0; i < boxes; i++) {
        t_atom a;
        atom_setobj(&a, make_box(ids++, depth, rng, ids));
        box_atoms.push_back(a);
    }
    for (long i = 0; i + 1 < boxes; i++) {
        t_atom a;
        atom_setobj(&a, make_line(first + i, first + 1 + rng.next((uint32_t)(boxes - i - 1)) + i, rng));
        line_atoms.push_back(a);
    }
    dictionary_appendatoms(p, sym("boxes"), (long)box_atoms.size(), box_atoms.data());
    dictionary_appendatoms(p, sym("lines"), (long)line_atoms.size(), line_atoms.data());
    t_dictionary *holder = dictionary_new();
    dictionary_appenddictionary(holder, sym("patcher"), (t_object *)p);
    return holder;
}

std::string write_text(t_object *d)
{
    t_object *writer = jsonwriter_new();
    jsonwriter_writedictionary(writer, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    std::string text(*h);
    object_free(writer);
    return text;
}

// The patcher document of about 5 MB: made here, or read from the file
// ZUN_JSON_BENCH_LOAD names (one that ZUN_JSON_BENCH_SAVE wrote), so that a
// run can start with no dictionary ever made, for the memory figures.
const std::string &document()
{
    static const std::string doc = [] {
        if (const char *path = getenv("ZUN_JSON_BENCH_LOAD")) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        const size_t target = 5 * 1000 * 1000;
        long boxes = 4000;
        std::string text;
        for (int tries = 0; tries < 4 && text.size() < target; tries++) {
            Lcg rng;
            long ids = 1;
            t_dictionary *d = make_patcher(boxes, 0, rng, ids);
            text = write_text((t_object *)d);
            object_free(d);
            boxes = (long)((double)boxes * (double)target / (double)text.size()) + 50;
        }
        return text;
    }();
    return doc;
}

t_atom parse(const std::string &text)
{
    t_object *reader = jsonreader_new();
    t_atom value{};
    if (jsonreader_parse_len(reader, text.data(), (long)text.size(), &value) != 0)
        abort();
    object_free(reader);
    return value;
}

// Bytes of heap in use, mapped blocks included.
double heap_in_use()
{
    struct mallinfo2 m = mallinfo2();
    return (double)(m.uordblks + m.hblkhd);
}

long status_kb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(strlen(field)));
    return -1;
}

// Memory of the read document, against the size of its text: the heap it
// holds once read, and the peak of resident memory while reading. Runs
// first: the resident peak means something only before any other read has
// left freed memory to reuse (start the program with ZUN_JSON_BENCH_LOAD).
void BM_JsonReadMemory(benchmark::State &state)
{
    const std::string &doc = document();
    double held = 0, peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";   // restarts the resident peak
        long rss_before = status_kb("VmRSS:");
        double before = heap_in_use();
        t_atom value = parse(doc);
        held = (heap_in_use() - before) / (double)doc.size();
        peak = (double)(status_kb("VmHWM:") - rss_before) * 1024.0 / (double)doc.size();
        state.PauseTiming();
        object_free(value.a_w.w_obj);
        state.ResumeTiming();
    }
    state.counters["held_over_file"] = held;
    state.counters["peak_rss_over_file"] = peak;
}
BENCHMARK(BM_JsonReadMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_JsonRead(benchmark::State &state)
{
    const std::string &doc = document();
    if (const char *path = getenv("ZUN_JSON_BENCH_SAVE"))   // to look at the document
        std::ofstream(path, std::ios::binary) << doc;
    t_object *reader = jsonreader_new();
    for (auto _ : state) {
        t_atom value{};
        if (jsonreader_parse_len(reader, doc.data(), (long)doc.size(), &value) != 0)
            state.SkipWithError("parse failed");
        state.PauseTiming();
        object_free(value.a_w.w_obj);
        state.ResumeTiming();
    }
    object_free(reader);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
    state.counters["file_bytes"] = (double)doc.size();
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

// Freeing the dictionaries a read made.
void BM_JsonFree(benchmark::State &state)
{
    const std::string &doc = document();
    for (auto _ : state) {
        state.PauseTiming();
        t_atom value = parse(doc);
        state.ResumeTiming();
        object_free(value.a_w.w_obj);
    }
}
// Each iteration reads the document untimed first: a fixed count keeps
// the run short when freeing is quick.
BENCHMARK(BM_JsonFree)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_JsonWrite(benchmark::State &state)
{
    t_atom value = parse(document());
    size_t written = 0;
    for (auto _ : state) {
        t_object *writer = jsonwriter_new();
        jsonwriter_writedictionary(writer, value.a_w.w_obj);
        t_handle h = nullptr;
        jsonwriter_getoutput(writer, &h);
        written = (size_t)sysmem_handlesize(h) - 1;
        object_free(writer);
    }
    object_free(value.a_w.w_obj);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)written);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

#ifdef ZUN_HAVE_RAPIDJSON
// RapidJSON building its document from the same text, for comparison.
void BM_RapidJsonRead(benchmark::State &state)
{
    const std::string &doc = document();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(doc.data(), doc.size());
        if (d.HasParseError())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(d.IsObject());
        state.PauseTiming();
        d = rapidjson::Document();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)doc.size());
}
BENCHMARK(BM_RapidJsonRead)->Unit(benchmark::kMillisecond);
#endif

// A JSON object of range(0) keys: reading and freeing stay linear. With
// range(1) set, each iteration reads keys the process has never met, which
// are all interned anew (the text is made between iterations, untimed);
// else the same keys, read once before the timing so that every one is
// known. The keys differ in their first bytes, so that the symbol table's
// own hashing is not what is measured.
std::string many_key(long i, long run)
{
    return std::to_string(i) + "_key" + (run ? "_" + std::to_string(run) : std::string());
}

std::string many_key_text(long count, long run)
{
    std::string text = "{";
    for (long i = 0; i < count; i++)
        text += (i ? ",\"" : "\"") + many_key(i, run) + "\":" + std::to_string(i);
    text += "}";
    return text;
}

// The last key of a read object, found in it.
bool read_many_keys(t_object *reader, const std::string &text, long count, long run)
{
    t_atom value{};
    if (jsonreader_parse_len(reader, text.data(), (long)text.size(), &value) != 0)
        return false;
    t_atom_long last = -1;
    dictionary_getlong((t_dictionary *)value.a_w.w_obj, sym(many_key(count - 1, run).c_str()), &last);
    object_free(value.a_w.w_obj);
    return last == count - 1;
}

void BM_JsonReadManyKeys(benchmark::State &state)
{
    static long runs = 0;
    const long count = state.range(0);
    const bool fresh = state.range(1) != 0;
    long run = fresh ? ++runs : 0;
    std::string text = many_key_text(count, run);
    t_object *reader = jsonreader_new();
    if (!fresh && !read_many_keys(reader, text, count, run))
        state.SkipWithError("parse failed");
    for (auto _ : state) {
        if (!read_many_keys(reader, text, count, run))
            state.SkipWithError("parse failed");
        if (fresh) {
            state.PauseTiming();
            text = many_key_text(count, run = ++runs);
            state.ResumeTiming();
        }
    }
    object_free(reader);
    state.SetItemsProcessed((int64_t)state.iterations() * count);
}
// Every fresh iteration keeps its million names for the rest of the run:
// a few are enough.
BENCHMARK(BM_JsonReadManyKeys)->ArgNames({"keys", "fresh"})->Args({100000, 0})->Args({1000000, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonReadManyKeys)->ArgNames({"keys", "fresh"})->Args({100000, 1})->Args({1000000, 1})->Iterations(3)->Unit(benchmark::kMillisecond);

#ifdef ZUN_HAVE_RAPIDJSON
// RapidJSON reading the same object of many keys and finding its last key,
// for comparison (its members are found by a walk, not a table; it has no
// table of names, so it reads fresh and known keys alike).
void BM_RapidJsonReadManyKeys(benchmark::State &state)
{
    const std::string text = many_key_text(state.range(0), 0);
    const std::string last_key = many_key(state.range(0) - 1, 0);
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(text.data(), text.size());
        if (d.HasParseError())
            state.SkipWithError("parse failed");
        auto found = d.FindMember(last_key.c_str());
        benchmark::DoNotOptimize(found->value.GetInt());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_RapidJsonReadManyKeys)->ArgName("keys")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
#endif


} // namespace
