// Speed of the text message format: reading a 1 MB message text into a
// buffer and writing it back as text. Reported as bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// About 1 MB of patcher-like messages: names, longs, floats, quoted and
// escaped symbols, placeholders and separators.
std::string message_text()
{
    std::string text;
    for (int i = 0; text.size() < (1 << 20); i++) {
        text += "#P newex " + std::to_string(i % 700) + " " + std::to_string(i % 500) +
                " 60 196617 metro " + std::to_string(i) + ";\r";
        text += "#P message 10 20 40 196617 set $1 " + std::to_string(i * 0.25) +
                " \"two words\" a\\;b, bang;\r";
    }
    return text;
}

void BM_BinbufReadText(benchmark::State &state)
{
    std::string text = message_text();
    t_binbuf *b = binbuf_new();
    for (auto _ : state) {
        char *p = text.data();
        binbuf_text(b, &p, (long)text.size());
        benchmark::DoNotOptimize(b->b_count);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
    freeobject((t_object *)b);
}
BENCHMARK(BM_BinbufReadText)->Unit(benchmark::kMillisecond);

void BM_BinbufWriteText(benchmark::State &state)
{
    std::string text = message_text();
    t_binbuf *b = binbuf_new();
    char *p = text.data();
    binbuf_text(b, &p, (long)text.size());
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    for (auto _ : state) {
        binbuf_totext(b, h, &length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * length);
    sysmem_freehandle(h);
    freeobject((t_object *)b);
}
BENCHMARK(BM_BinbufWriteText)->Unit(benchmark::kMillisecond);

} // namespace
