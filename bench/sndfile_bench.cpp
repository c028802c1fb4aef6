// Reading sound-file headers: sndfile_info over sox-made AIFF, AIFC, AU and
// WAVE files (headers written here when sox is missing), beside libsndfile's
// sf_open and sf_close of the same files when its headers are installed.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/files/io/filetype.h"
#include "core/files/io/sndfile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#ifdef ZUN_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace {

// Times two readers opening the same four short sound files, which are made on first use. Each
// benchmark calls make_files itself, so a filter that picks just one still finds its files, and
// then takes a row of k_fixtures by its argument. The folder is kept in two forms: s_path goes
// with a leaf name to sndfile_info, s_root builds the full path for sf_open.
struct Fixture {
    const char *name;
    const char *sox_args;
    t_fourcc type;
};

const Fixture k_fixtures[] = {
    {"b24.aiff", "-r 48000 -c 2 -b 24", FOURCC('A', 'I', 'F', 'F')},
    {"bf32.aifc", "-r 44100 -c 1 -b 32 -e floating-point", FOURCC('A', 'I', 'F', 'F')},
    {"bmu.au", "-r 8000 -c 1 -e u-law", FOURCC('U', 'L', 'A', 'W')},
    {"b4.wav", "-r 96000 -c 4 -b 16", FOURCC('W', 'A', 'V', 'E')},
};

std::string s_root;
short s_path = 0;

// The fixtures, made once in the benchmark's home.
void make_files()
{
    // A non-empty s_root marks the files as made, so later calls from either benchmark return
    // here.
    if (!s_root.empty())
        return;
    s_root = std::string(getenv("HOME")) + "/sndfile_bench";
    mkdir(s_root.c_str(), 0755);
    char leaf[MAX_FILENAME_CHARS];
    path_frompathname(s_root.c_str(), &s_path, leaf);
    bool sox = system("command -v sox >/dev/null 2>&1") == 0;
    for (const Fixture &f : k_fixtures) {
        std::string file = s_root + "/" + f.name;
        // With -n sox reads no input and synthesises 0.1 s of sine, 4,800 frames at 48,000 Hz. A
        // non-zero exit falls through to the header written below, for that file alone.
        if (sox && system(("sox -n " + std::string(f.sox_args) + " '" + file + "' synth 0.1 sine 440").c_str()) == 0)
            continue;
        t_filehandle fh = nullptr;
        if (path_createsysfile(f.name, s_path, f.type, &fh) == 0) {
            sndfile_writeheader(fh, f.type, 4000, 1, 2, 44100, FOURCC('N', 'O', 'N', 'E'));
            std::vector<char> data(4000, 0);
            long count = 4000;
            sysfile_write(fh, &count, data.data());
            sysfile_close(fh);
        }
    }
}

void BM_SndfileInfo(benchmark::State &state)
{
    make_files();
    const Fixture &f = k_fixtures[state.range(0)];
    for (auto _ : state) {
        // Passed by address, so it is set from the table each round and no call sees what an
        // earlier one left.
        t_fourcc type = f.type;
        t_sndfileinfo info;
        if (sndfile_info(f.name, s_path, &type, &info) != 0)
            state.SkipWithError("unreadable fixture");
        benchmark::DoNotOptimize(info.frames);
    }
    state.SetLabel(f.name);
}
// DenseRange includes both ends: 0 to 3 covers the four rows, and a fifth row needs a higher end
// here and below.
BENCHMARK(BM_SndfileInfo)->DenseRange(0, 3);

#ifdef ZUN_HAVE_SNDFILE
void BM_LibsndfileOpen(benchmark::State &state)
{
    make_files();
    const Fixture &f = k_fixtures[state.range(0)];
    std::string file = s_root + "/" + f.name;
    for (auto _ : state) {
        // libsndfile requires the format field to be zero before opening to read, and sf_open
        // fills the struct, so each round starts with a cleared one.
        SF_INFO info = {};
        SNDFILE *sf = sf_open(file.c_str(), SFM_READ, &info);
        if (!sf)
            state.SkipWithError("libsndfile cannot open the fixture");
        benchmark::DoNotOptimize(info.frames);
        sf_close(sf);
    }
    state.SetLabel(f.name);
}
BENCHMARK(BM_LibsndfileOpen)->DenseRange(0, 3);
#endif

} // namespace
