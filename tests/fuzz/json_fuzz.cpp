// Feeds arbitrary bytes to the JSON reader and checks that whatever it
// accepts is written by the JSON writer in a form that reads back and writes
// again to the same bytes; the error text must always fit its buffer.
// Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/objects/mess.h"
#include "core/objects/object.h"
#include "core/shell/startup.h"
#include "core/base/sysmem.h"
#include "jpatcherlib/jsonreader.h"
#include "jpatcherlib/jsonwriter.h"

namespace {

std::string write_value(const t_atom &value)
{
    t_object *writer = jsonwriter_new();
    if (!writer)
        abort();
    if (jsonwriter_writeatom(writer, &value) != 0)
        abort();   // everything the reader makes has a JSON form
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    std::string text = *h;
    object_free(writer);
    return text;
}

void free_value(t_atom &value)
{
    if (value.a_type == ATOMTYPE_OBJECT && value.a_w.w_obj)
        object_free(value.a_w.w_obj);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        zun_startup();
        return true;
    }();
    (void)started;
    t_object *reader = jsonreader_new();
    if (!reader)
        abort();
    // The input is handed over without a terminating zero, so any read past
    // its end is caught.
    auto *block = (char *)malloc(size ? size : 1);
    memcpy(block, data, size);
    t_atom value{};
    t_err err = jsonreader_parse_len(reader, block, (long)size, &value);
    char message[256 + 16];
    memset(message, 0x5a, sizeof message);
    jsonreader_errorstring(reader, std::string(block, size).c_str(), message);
    for (size_t i = 256; i < sizeof message; i++)
        if (message[i] != 0x5a)
            abort();
    free(block);
    if (err == 0) {
        std::string first = write_value(value);
        free_value(value);
        t_atom again{};
        if (jsonreader_parse(reader, first.c_str(), &again) != 0)
            abort();
        std::string second = write_value(again);
        free_value(again);
        if (first != second)
            abort();
    }
    object_free(reader);
    return 0;
}
