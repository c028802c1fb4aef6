// The documentation search's result page for 1,000 hits (250 of each kind
// of page, every content holding the text twice, every file on the search
// path) beside the four queries alone over the same database, as the page
// runs them: what writing the page adds to asking the database (aim: at
// most twice the queries). The database is a file of the benchmark's own,
// opened through a stand-in of the "sqlite" class (the same messages on
// SQLite) so that no bundle need be found.
//
//     valgrind --tool=callgrind --toggle-collect='*BM_ResultPage1000Hits*'
//         --toggle-collect='*BM_FourQueriesAlone*' build/bench/docsearch_bench
//         --benchmark_min_time=0.01   (one line)
//
// On this machine (one iteration each after the warm one) the page counts
// about 52 M instructions against the queries' 17 M, 3.1 times (the aim
// is 2): the excerpts take 17 M, finding each hit's file on the search path
// 10 M. In time, 25 to 30 ms against 3 to 4 ms, most of the page's in the
// kernel, making and writing its 276 KB file.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/jpatcherlib/web/docs/docs_fixture.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/object.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "jpatcherlib/web/docs/docwindow_internal.h"

namespace {

constexpr int k_hits = 1000;

struct Fixture {
    std::string root = std::string(getenv("HOME")) + "/docsearch";
    std::unique_ptr<DocsDatabase> db;
    t_docwindow *window = nullptr;
    t_object *sqlite = nullptr;

    Fixture()
    {
        mkdir(root.c_str(), 0755);
        db = std::make_unique<DocsDatabase>(root + "/docs.db");
        const char *roles[] = {"vignette", "tutorial", "reffile", "helpfile"};
        const char *kinds[] = {".zunvig.xml", ".zuntut.xml", ".zunref.xml", ".zunhelp"};
        std::string content = "Metro outputs a bang at a regular interval; the interval is given in milliseconds. "
                              "A bang, a nonzero number or start turns it on, while a zero or stop turns it off, "
                              "and the interval can change while it runs: the next bang comes at the new time.";
        for (int i = 0; i < k_hits; i++) {
            std::string name = "page" + std::to_string(i);
            std::string file = name + kinds[i % 4];
            std::ofstream(root + "/" + file) << "<vignette name=\"" << name << "\"/>\n";
            db->add(roles[i % 4], name.c_str(), file.c_str(), content.c_str());
        }
        db->install();
        short id = 0;
        char leaf[MAX_FILENAME_CHARS];
        path_frompathname(root.c_str(), &id, leaf);
        path_addsearchpath(id, 0);
        path_buildcache();
        window = docwindow_new(gensym(""), gensym(""), 1);
        t_atom args[2];
        atom_setsym(args, gensym("@db"));
        atom_setsym(args + 1, gensym("__zun5db__"));
        sqlite = (t_object *)object_new_typed(gensym("nobox"), gensym("sqlite"), 2, args);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The queries as the page asks them, freed as it frees them: their rows.
__attribute__((noinline)) long four_queries(Fixture &f, const std::string (&queries)[4])
{
    long rows = 0;
    for (const std::string &q : queries) {
        t_object *result = nullptr;
        object_method(f.sqlite, gensym("execstring_safe"), q.c_str(), "interval", &result);
        if (result) {
            rows += (long)(t_ptr_int)object_method(result, gensym("numrecords"));
            object_free(result);
        }
    }
    return rows;
}

// Builds the fixture and runs each side once, so that neither measures
// the first search (which copies the style sheets) or a cold database.
void BM_Warm(benchmark::State &state)
{
    Fixture &f = fixture();
    std::string queries[4];
    for (int i = 0; i < 4; i++)
        queries[i] = docwindow_querytext(i);
    for (auto _ : state) {
        if (f.window)
            docwindow_generate_result_page(f.window, gensym("interval"));
        if (f.sqlite)
            benchmark::DoNotOptimize(four_queries(f, queries));
    }
}
BENCHMARK(BM_Warm)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ResultPage1000Hits(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.window) {
        state.SkipWithError("no documentation window");
        return;
    }
    for (auto _ : state)
        docwindow_generate_result_page(f.window, gensym("interval"));
    // The links of the last page: every hit's, so that the page is the whole one.
    t_symbol *url = f.window->d_webbox ? object_attr_getsym(f.window->d_webbox, gensym("url")) : nullptr;
    std::string page = url && !strncmp(url->s_name, "file://", 7) ? file_text(url->s_name + 7) : std::string();
    long links = 0;
    for (size_t at = page.find("<a href"); at != std::string::npos; at = page.find("<a href", at + 1))
        links++;
    state.counters["links"] = (double)links;
    state.counters["bytes"] = (double)page.size();
}
BENCHMARK(BM_ResultPage1000Hits)->Unit(benchmark::kMillisecond);

void BM_FourQueriesAlone(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.sqlite) {
        state.SkipWithError("no database");
        return;
    }
    std::string queries[4];
    for (int i = 0; i < 4; i++)
        queries[i] = docwindow_querytext(i);
    long rows = 0;
    for (auto _ : state)
        rows += four_queries(f, queries);
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_FourQueriesAlone)->Unit(benchmark::kMillisecond);

} // namespace
