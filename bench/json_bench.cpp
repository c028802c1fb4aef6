// Speed of the JSON reader and writer on a patcher-like document of about
// 5 MB (boxes with class, text, id, rectangles and cords), in MB/s of text.
#include <benchmark/benchmark.h>

#include <string>

#include "core/containers/dictionary.h"
#include "core/objects/mess.h"
#include "core/objects/object.h"
#include "core/base/sysmem.h"
#include "jpatcherlib/jsonreader.h"
#include "jpatcherlib/jsonwriter.h"

namespace {

std::string box_json(long i)
{
    std::string n = std::to_string(i);
    return "{\"box\":{\"zunclass\":\"newobj\",\"text\":\"metro " + n + " @active 1\",\"id\":\"obj-" + n +
           "\",\"numinlets\":2,\"numoutlets\":1,\"outlettype\":[\"bang\"],\"fontname\":\"Arial\","
           "\"fontsize\":12.0,\"patching_rect\":[" + std::to_string(i % 900) + ".0,114.5,58.0,22.0],"
           "\"args\":[\";\",\"$1\",-3,0.125]}}";
}

std::string line_json(long i)
{
    std::string a = std::to_string(i), b = std::to_string(i + 1);
    return "{\"patchline\":{\"source\":[\"obj-" + a + "\",0],\"destination\":[\"obj-" + b +
           "\",0],\"hidden\":0}}";
}

// A patcher document of at least the given size.
const std::string &document()
{
    static const std::string doc = [] {
        const size_t target = 5 * 1024 * 1024;
        std::string boxes, lines;
        long i = 0;
        while (boxes.size() + lines.size() < target) {
            if (i)
                boxes += ",\n", lines += ",\n";
            boxes += box_json(i);
            lines += line_json(i);
            i++;
        }
        return "{\"patcher\":{\"fileversion\":1,\"rect\":[25.0,69.0,640.0,480.0],\"boxes\":[" + boxes +
               "],\"lines\":[" + lines + "]}}";
    }();
    return doc;
}

t_atom parse_document()
{
    t_object *reader = jsonreader_new();
    t_atom value{};
    const std::string &doc = document();
    if (jsonreader_parse_len(reader, doc.data(), (long)doc.size(), &value) != 0)
        abort();
    object_free(reader);
    return value;
}

void BM_JsonRead(benchmark::State &state)
{
    const std::string &doc = document();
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
}
BENCHMARK(BM_JsonRead)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State &state)
{
    t_atom value = parse_document();
    size_t written = 0;
    for (auto _ : state) {
        t_object *writer = jsonwriter_new();
        jsonwriter_writedictionary(writer, value.a_w.w_obj);
        t_handle h = nullptr;
        jsonwriter_getoutput(writer, &h);
        written = sysmem_handlesize(h) - 1;
        object_free(writer);
    }
    object_free(value.a_w.w_obj);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)written);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

} // namespace
