// The preset box and the sequencer's files: recalling a slot of 1,000
// records (each a "list" to a pack box), and reading and writing a format-0
// MIDI file of 100,000 note events in memory; reading is also timed from the
// file on disk beside midicsv decoding the same file, when it is installed,
// as a yardstick. For instruction counts:
//
//     valgrind --tool=callgrind build/bench/seq_bench --benchmark_filter=MidiRead/ --benchmark_min_time=0.01
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/documents/lowload.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "midisystem/seq_runtime.h"

namespace {

// A patcher with a preset box whose slot 1 holds n records for a pack box.
std::string preset_patcher(long n)
{
    std::string data;
    for (long i = 0; i < n; i++)
        data += std::string(i ? ", " : "") + "5, \"obj-2\", \"pack\", \"list\", " + std::to_string(i);
    return R"({"patcher": {"boxes": [{"box": {"zunclass": "preset", "id": "obj-1", "preset_data": [{"number": 1, "data": [)" +
           data + R"(]}]}}, {"box": {"zunclass": "newobj", "id": "obj-2", "text": "pack 0"}}], "lines": []}})";
}

void BM_PresetRecall(benchmark::State &state)
{
    std::string text = preset_patcher(state.range(0));
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(text.data(), (long)text.size());
    auto *x = p ? (t_jpreset *)jbox_get_object(jpatcher_getboxfromid(p, gensym("obj-1"))) : nullptr;
    if (!x) {
        state.SkipWithError("no preset box");
        return;
    }
    jpreset_loadbang(x);
    for (auto _ : state)
        jpreset_execute(x, 1);
    object_free(p);
}
BENCHMARK(BM_PresetRecall)->Arg(1000)->Unit(benchmark::kMicrosecond);

std::vector<zun::seq::Event> notes(long n)
{
    std::vector<zun::seq::Event> events((size_t)n);
    for (long i = 0; i < n; i++)
        events[(size_t)i] = {(uint16_t)(i % 7 * 10), {(uint8_t)(i % 2 ? 0x80 : 0x90), (uint8_t)(40 + i % 40), 90, 0}};
    return events;
}

void BM_MidiWrite(benchmark::State &state)
{
    std::vector<zun::seq::Event> events = notes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(zun::seq::write_midi(events));
}
BENCHMARK(BM_MidiWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MidiRead(benchmark::State &state)
{
    std::vector<uint8_t> bytes = zun::seq::write_midi(notes(state.range(0)));
    for (auto _ : state) {
        std::vector<zun::seq::Event> events;
        zun::seq::read_midi(bytes.data(), bytes.size(), false, events);
        benchmark::DoNotOptimize(events.data());
    }
}
BENCHMARK(BM_MidiRead)->Arg(100000)->Unit(benchmark::kMillisecond);

std::string bench_file(long n)
{
    std::vector<uint8_t> bytes = zun::seq::write_midi(notes(n));
    std::string path = std::string(getenv("HOME")) + "/bench.mid";
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    return path;
}

// The file read from disk in one piece, as seq's "read" does, and decoded:
// what midicsv does below.
void BM_MidiReadFile(benchmark::State &state)
{
    std::string path = bench_file(state.range(0));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<uint8_t> bytes((size_t)in.tellg());
        in.seekg(0);
        in.read((char *)bytes.data(), (std::streamsize)bytes.size());
        std::vector<zun::seq::Event> events;
        zun::seq::read_midi(bytes.data(), bytes.size(), false, events);
        benchmark::DoNotOptimize(events.data());
    }
    unlink(path.c_str());
}
BENCHMARK(BM_MidiReadFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// midicsv decoding the same file to /dev/null, timed as a process.
void BM_MidicsvRead(benchmark::State &state)
{
    if (system("command -v midicsv >/dev/null 2>&1") != 0) {
        state.SkipWithError("midicsv is not installed");
        return;
    }
    std::string path = bench_file(state.range(0));
    std::string command = "midicsv " + path + " >/dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(system(command.c_str()));
    unlink(path.c_str());
}
BENCHMARK(BM_MidicsvRead)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
