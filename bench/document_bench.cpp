// Documents at the kernel's speed and size: a chain of n boxes of one kind
// and n - 1 cords, written as a patcher file, is loaded from the file to the
// end of its load-bang pass and saved to a file, for 10,000 and 100,000
// boxes (the second should take about ten times the first). The kinds are
// the object boxes users have most: an operator ("+ 1"), a trigger
// ("t i i"), a list builder ("pack 0 0"), a MIDI object ("midiformat"), a
// placeholder for an object that is not found, all of them in turn, and
// operators that each add their own number ("+ 1", "+ 2", ...), so that no
// two boxes have one text.
//
// The same loads are also run in the real program, as a user would: from
// its start with the document to the word its load-bang prints, with the
// program's resident memory then, less that of the program started with an
// empty document, per box (bytes_per_box; measured in the program alone,
// as the benchmark's own process keeps the memory of earlier runs). The
// empty document's start is the program's start.
//
// Instructions per box, where times wobble (one load or save of 10,000
// operator boxes, counted alone):
//
//     ZUN_BENCH_ONCE=1 valgrind --tool=callgrind --toggle-collect='*document_load_once*'
//         build/bench/document_bench --benchmark_filter='DocumentLoad/operator/10000/'
//
// (one command line)
//
// (and '*document_save_once*' with 'DocumentSave/operator/10000/'); the
// total count divided by 10,000.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/jpatcher.h"

extern char **environ;

namespace {

struct Kind {
    const char *name;
    std::vector<const char *> texts;   // the boxes' texts, in turn
    bool numbered = false;             // box i's text ends in i + 1
};

const std::vector<Kind> k_kinds = {
    {"operator", {"+ 1"}},
    {"trigger", {"t i i"}},
    {"pack", {"pack 0 0"}},
    {"midiformat", {"midiformat"}},
    {"placeholder", {"zunnosuchobject 1 2"}},
    {"mixed", {"+ 1", "t i i", "pack 0 0", "midiformat", "zunnosuchobject 1 2"}},
    {"distinct", {"+"}, true},
};

std::string box_text(const Kind &kind, long i)
{
    std::string text = kind.texts[(size_t)i % kind.texts.size()];
    return kind.numbered ? text + " " + std::to_string(i + 1) : text;
}

std::string home()
{
    return getenv("HOME");
}

// The chain's file text: box i's left outlet into box i + 1's left inlet,
// and a load-bang box printing a word that tells the end of the load-bang
// pass (the boxes before it get theirs first).
std::string chain_text(const Kind &kind, long n)
{
    std::string out = "{\"patcher\": {\"rect\": [0.0, 0.0, 640.0, 480.0], \"boxes\": [\n";
    char box[256];
    for (long i = 0; i < n; i++) {
        snprintf(box, sizeof box,
                 "{\"box\": {\"zunclass\": \"newobj\", \"id\": \"obj-%ld\", \"text\": \"%s\", "
                 "\"patching_rect\": [%.1f, %.1f, 60.0, 22.0]}},\n",
                 i + 1, box_text(kind, i).c_str(), (double)(i % 100) * 70, (double)(i / 100) * 40);
        out += box;
    }
    out += "{\"box\": {\"zunclass\": \"newobj\", \"id\": \"lb-1\", \"text\": \"loadbang\", "
           "\"patching_rect\": [0.0, 0.0, 60.0, 22.0]}},\n"
           "{\"box\": {\"zunclass\": \"newobj\", \"id\": \"lb-2\", \"text\": \"t zunbenchloaded\", "
           "\"patching_rect\": [0.0, 30.0, 60.0, 22.0]}},\n"
           "{\"box\": {\"zunclass\": \"newobj\", \"id\": \"lb-3\", \"text\": \"print\", "
           "\"patching_rect\": [0.0, 60.0, 60.0, 22.0]}}],\n\"lines\": [\n"
           "{\"patchline\": {\"source\": [\"lb-1\", 0], \"destination\": [\"lb-2\", 0]}},\n"
           "{\"patchline\": {\"source\": [\"lb-2\", 0], \"destination\": [\"lb-3\", 0]}}";
    for (long i = 0; i + 1 < n; i++) {
        snprintf(box, sizeof box,
                 ",\n{\"patchline\": {\"source\": [\"obj-%ld\", 0], \"destination\": [\"obj-%ld\", 0]}}", i + 1,
                 i + 2);
        out += box;
    }
    return out + "]}}\n";
}

// Writes the chain's file into the private home once; its name.
std::string chain_file(const Kind &kind, long n)
{
    std::string name = std::string("chain_") + kind.name + "_" + std::to_string(n) + ".zunpat";
    std::string path = home() + "/" + name;
    if (access(path.c_str(), R_OK) != 0)
        std::ofstream(path, std::ios::binary) << chain_text(kind, n);
    return name;
}

short home_folder()
{
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    path_frompathname(home().c_str(), &id, name);
    return id;
}

// One load from the file to the end of the load-bang pass, out of line so
// that a profiler can count it alone.
__attribute__((noinline)) t_jpatcher *document_load_once(const std::string &name, short folder)
{
    return (t_jpatcher *)fileload(name.c_str(), folder);
}

__attribute__((noinline)) bool document_save_once(t_jpatcher *p, short folder)
{
    return jpatcher_saveto(p, nullptr, "zunbench_saved.zunpat", folder, 0) == 0;
}

void load(benchmark::State &state, const Kind &kind)
{
    const long n = state.range(0);
    std::string name = chain_file(kind, n);
    short folder = home_folder();
    for (auto _ : state) {
        t_jpatcher *p = document_load_once(name, folder);
        if (!p) {
            state.SkipWithError("the document was not loaded");
            break;
        }
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
    state.counters["boxes"] = (double)n;
}

void save(benchmark::State &state, const Kind &kind)
{
    const long n = state.range(0);
    short folder = home_folder();
    auto *p = (t_jpatcher *)fileload(chain_file(kind, n).c_str(), folder);
    if (!p) {
        state.SkipWithError("the document was not loaded");
        return;
    }
    for (auto _ : state) {
        if (!document_save_once(p, folder)) {
            state.SkipWithError("the document was not saved");
            break;
        }
    }
    object_free(p);
    state.counters["boxes"] = (double)n;
}

// ---- The real program, started as a user starts it with a document.

#ifdef ZUN_PROGRAM
// The program started headless on the document, up to the line its
// load-bang prints: the time it took and the program's resident memory
// then; false when the line never came.
bool program_until_loaded(const std::string &document, double &seconds, long &resident,
                          const char *other = getenv("ZUN_BENCH_PROGRAM"))
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // ZUN_BENCH_PROGRAM names another build's program, to compare the two
    // in one run.
    std::string program = other && *other ? other : ZUN_PROGRAM;
    char *argv[] = {program.data(), const_cast<char *>(document.c_str()), nullptr};
    std::vector<char *> env;
    for (char **e = environ; *e; e++)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    bool seen = false;
    char chunk[4096];
    while (spawned == 0 && !seen) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 120000) <= 0)
            break;
        ssize_t got = read(fds[0], chunk, sizeof chunk);
        if (got <= 0)
            break;
        out.append(chunk, (size_t)got);
        seen = out.find("zunbenchloaded") != std::string::npos;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream status("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, pages_resident = 0;
    status >> pages >> pages_resident;
    resident = pages_resident * sysconf(_SC_PAGESIZE);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return seen;
}

// The empty document's resident memory, measured once.
long empty_resident()
{
    static long resident = [] {
        std::string name = chain_file(k_kinds[0], 0);
        double seconds = 0;
        long bytes = 0;
        program_until_loaded(home() + "/" + name, seconds, bytes);
        return bytes;
    }();
    return resident;
}

void program_load(benchmark::State &state, const Kind &kind)
{
    const long n = state.range(0);
    std::string path = home() + "/" + chain_file(kind, n);
    long base = n ? empty_resident() : 0, resident = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!program_until_loaded(path, seconds, resident)) {
            state.SkipWithError("the program did not print its load-bang line");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["boxes"] = (double)n;
    state.counters["resident_MB"] = (double)resident / 1e6;
    if (n)
        state.counters["bytes_per_box"] = (double)(resident - base) / (double)n;
}

// The empty start of this build's program and of another build's
// (ZUN_BENCH_OLD_PROGRAM), taken in turn so that both see the same load of
// the machine: the row's time is this build's, new_ms and old_ms the medians.
void program_start_in_turn(benchmark::State &state, const char *old_program)
{
    std::string path = home() + "/" + chain_file(k_kinds[0], 0);
    std::vector<double> times[2];
    long resident = 0;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        if (!program_until_loaded(path, seconds[0], resident, old_program)
            || !program_until_loaded(path, seconds[1], resident, ZUN_PROGRAM)) {
            state.SkipWithError("a program did not print its load-bang line");
            break;
        }
        for (int i : {0, 1})
            times[i].push_back(seconds[i]);
        state.SetIterationTime(seconds[1]);
    }
    auto median_ms = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2] * 1e3;
    };
    state.counters["old_ms"] = median_ms(times[0]);
    state.counters["new_ms"] = median_ms(times[1]);
}
#endif

// Registered at start so that each kind gets its family; with ZUN_BENCH_ONCE
// set each runs a single iteration, for counting instructions.
int register_all()
{
    const bool once = getenv("ZUN_BENCH_ONCE") != nullptr;
    for (const Kind &kind : k_kinds) {
        auto *l = benchmark::RegisterBenchmark((std::string("DocumentLoad/") + kind.name).c_str(),
                                               [&kind](benchmark::State &s) { load(s, kind); });
        auto *s = benchmark::RegisterBenchmark((std::string("DocumentSave/") + kind.name).c_str(),
                                               [&kind](benchmark::State &st) { save(st, kind); });
        for (auto *b : {l, s}) {
            b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
            if (once)
                b->Iterations(1);
        }
#ifdef ZUN_PROGRAM
        benchmark::RegisterBenchmark((std::string("ProgramLoad/") + kind.name).c_str(),
                                     [&kind](benchmark::State &st) { program_load(st, kind); })
            ->Arg(10000)
            ->Arg(100000)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
#endif
    }
#ifdef ZUN_PROGRAM
    benchmark::RegisterBenchmark("ProgramStart/empty_document",
                                 [](benchmark::State &st) { program_load(st, k_kinds[0]); })
        ->Arg(0)
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    if (const char *old_program = getenv("ZUN_BENCH_OLD_PROGRAM"))
        benchmark::RegisterBenchmark("ProgramStart/empty_document_in_turn",
                                     [old_program](benchmark::State &st) { program_start_in_turn(st, old_program); })
            ->UseManualTime()
            ->Iterations(40)
            ->Unit(benchmark::kMillisecond);
#endif
    return 0;
}

const int k_registered = register_all();

} // namespace
