// Speed of the XML reader and writer on generated documents: a history
// file of 10,000 entries and a document of about 5 MB of nested elements
// with attributes and text, made the same way on every run. Each is read
// ("readbuffer", a tree of kernel objects) and written ("write"), beside
// libxml2's xmlReadMemory and xmlSaveFile on the same text when libxml2 is
// installed.
//
// Times wobble on a busy machine; instructions of one read (parse and free)
// are counted with Callgrind, for the reader and for libxml2 in turn:
//
//     valgrind --tool=callgrind --toggle-collect='*xmltree_read_once*'
//         build/bench/xmltree_bench --benchmark_filter='Xmltree_Read/nested5mb' --benchmark_min_time=0.000001
//     valgrind --tool=callgrind --toggle-collect='*libxml2_read_once*'
//         build/bench/xmltree_bench --benchmark_filter='Libxml2_Read/nested5mb' --benchmark_min_time=0.000001
//
// (one command line each; a run of one iteration, so the total is one read's).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"

#ifdef ZUN_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

namespace {

// A history file as the browsing history writes it.
std::string history_text()
{
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n\n<jweb_history>\n";
    for (int i = 0; i < 10000; i++)
        s += "\t<history_entry url=\"http://site" + std::to_string(i % 97) + ".org/page/" + std::to_string(i) +
             "?q=a&amp;b\" title=\"Page number " + std::to_string(i) + "\" views=\"" + std::to_string(i % 13 + 1) +
             "\" last_access=\"-" + std::to_string(1000000 + i) + "\" />\n";
    return s + "</jweb_history>\n";
}

// About 5 MB: sections four deep, each holding items with attributes and text.
std::string nested_text()
{
    std::string s = "<root>";
    uint32_t n = 0;
    while (s.size() < 5u * 1024 * 1024) {
        s += "<section name=\"s" + std::to_string(n) + "\" level=\"1\"><section level=\"2\"><group kind=\"g\">";
        for (int i = 0; i < 20; i++, n++)
            s += "<item id=\"" + std::to_string(n) + "\" value=\"" + std::to_string(n * 7 % 1000) +
                 "\">text of item " + std::to_string(n) + " &amp; more</item>";
        s += "</group></section></section>";
    }
    return s + "</root>";
}

const std::string &history() { static const std::string s = history_text(); return s; }
const std::string &nested() { static const std::string s = nested_text(); return s; }

std::string scratch(const char *name)
{
    return std::string(getenv("HOME")) + "/" + name;
}

// One read and the tree freed; false on a parse error.
__attribute__((noinline)) bool xmltree_read_once(const std::string &t)
{
    t_xmltree_document *d = xmltree_document_new();
    bool ok = xmltree_document_read_frombuffer(d, t.data(), (long)t.size()) == 0;
    object_free(d);
    return ok;
}

void Xmltree_Read(benchmark::State &state, const std::string &(*text)())
{
    const std::string &t = text();
    for (auto _ : state) {
        if (!xmltree_read_once(t))
            state.SkipWithError("parse error");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}

void Xmltree_Write(benchmark::State &state, const std::string &(*text)())
{
    const std::string &t = text();
    t_xmltree_document *d = xmltree_document_new();
    xmltree_document_read_frombuffer(d, t.data(), (long)t.size());
    t_atom file;
    atom_setsym(&file, gensym(scratch("xmltree_bench.xml").c_str()));
    for (auto _ : state)
        xmltree_document_write(d, nullptr, 1, &file);
    object_free(d);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}

BENCHMARK_CAPTURE(Xmltree_Read, history, history)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Xmltree_Read, nested5mb, nested)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Xmltree_Write, history, history)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Xmltree_Write, nested5mb, nested)->Unit(benchmark::kMillisecond);

#ifdef ZUN_HAVE_LIBXML2
__attribute__((noinline)) bool libxml2_read_once(const std::string &t)
{
    xmlDocPtr d = xmlReadMemory(t.data(), (int)t.size(), "bench.xml", nullptr, 0);
    xmlFreeDoc(d);
    return d != nullptr;
}

void Libxml2_Read(benchmark::State &state, const std::string &(*text)())
{
    const std::string &t = text();
    for (auto _ : state) {
        if (!libxml2_read_once(t))
            state.SkipWithError("parse error");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}

void Libxml2_Write(benchmark::State &state, const std::string &(*text)())
{
    const std::string &t = text();
    xmlDocPtr d = xmlReadMemory(t.data(), (int)t.size(), "bench.xml", nullptr, 0);
    std::string file = scratch("libxml2_bench.xml");
    for (auto _ : state)
        xmlSaveFile(file.c_str(), d);
    xmlFreeDoc(d);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.size());
}

BENCHMARK_CAPTURE(Libxml2_Read, history, history)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2_Read, nested5mb, nested)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2_Write, history, history)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libxml2_Write, nested5mb, nested)->Unit(benchmark::kMillisecond);
#endif

} // namespace
