// Finding a file by name on a search path of 50 folders holding 20,000
// files: the look-up of a name the file-name cache holds (with the check on
// disk of the hit and the miss in the default folder before it), and the
// time to build the cache from cold.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"

namespace {

constexpr int k_folders = 50;
constexpr int k_files_per_folder = 400;

std::string s_root;

short folder_id(const std::string &path)
{
    short id = 0;
    char leaf[MAX_FILENAME_CHARS];
    return path_frompathname(path.c_str(), &id, leaf) == 0 ? id : 0;
}

// The search list of 50 folders of 400 files each, an empty default folder,
// and the cache built from them; made once.
void make_search_path()
{
    if (!s_root.empty())
        return;
    char tmpl[] = "/tmp/zun-locate-bench-XXXXXX";
    s_root = mkdtemp(tmpl);
    mkdir((s_root + "/default").c_str(), 0755);
    while (*path_searchlist())
        path_remove(path_searchlist(), (*path_searchlist())->path, 0);
    for (int f = 0; f < k_folders; f++) {
        std::string folder = s_root + "/folder" + std::to_string(f);
        mkdir(folder.c_str(), 0755);
        for (int i = 0; i < k_files_per_folder; i++) {
            std::string file = folder + "/f" + std::to_string(f) + "_" + std::to_string(i) + ".txt";
            if (FILE *out = fopen(file.c_str(), "w"))
                fclose(out);
        }
        path_build(path_searchlist(), folder_id(folder), 0);
    }
    path_setdefault(folder_id(s_root + "/default"), 0);
    path_buildcache();
}

void remove_search_path()
{
    if (!s_root.empty() && std::system(("rm -rf '" + s_root + "'").c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", s_root.c_str());
}

const int s_cleanup = atexit(remove_search_path);

} // namespace

// A name with its suffix, any type: the default folder misses, the cache
// answers, and the hit is checked on disk.
static void BM_LocateInSearchPath(benchmark::State &state)
{
    make_search_path();
    char name[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    for (auto _ : state) {
        strcpy(name, "F25_200.TXT");
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
            state.SkipWithError("not found");
    }
    state.counters["files"] = double(pathcache_fast_getsize(path_getcache()));
}
BENCHMARK(BM_LocateInSearchPath);

// A name without its suffix among the text type: the default folder is also
// tried with each of the type's suffixes before the cache answers.
static void BM_LocateWithoutSuffix(benchmark::State &state)
{
    make_search_path();
    const t_fourcc text = FOURCC('T', 'E', 'X', 'T');
    char name[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    for (auto _ : state) {
        strcpy(name, "f25_200");
        if (locatefile_extended(name, &path, &type, &text, 1) != 0)
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateWithoutSuffix);

// Building the cache of the 20,000 files anew (the folders' items read and
// typed, the tables filled and grown).
static void BM_BuildCacheCold(benchmark::State &state)
{
    make_search_path();
    for (auto _ : state)
        path_buildcache();
    state.counters["files"] = double(pathcache_fast_getsize(path_getcache()));
}
BENCHMARK(BM_BuildCacheCold)->Unit(benchmark::kMillisecond)->Iterations(3);
