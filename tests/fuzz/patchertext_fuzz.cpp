// Feeds arbitrary bytes to the readers of compressed patcher text and of
// binary blobs. The first byte picks the reader: even, the bytes are
// unpacked as compressed patcher text (and must pack and unpack again to the
// same text) and packed themselves (and must unpack to the same bytes); odd,
// the next four bytes are a blob's byte count and the rest its text, whose
// decoded bytes must encode and decode to the same bytes. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"
#include "jpatcherlib/patcher/data/binarydata.h"
#include "jpatcherlib/patcher/data/compression.h"

namespace {

// Unpacks the text; true with the unpacked bytes when it was accepted.
bool unpack(const std::string &text, std::string *out)
{
    t_handle h = sysmem_newhandle(0);
    if (!h)
        abort();
    bool ok = compression_decompressjson(text.data(), (long)text.size(), h) == 0;
    if (ok)
        *out = std::string(*h, (size_t)sysmem_handlesize(h) - 1);
    sysmem_freehandle(h);
    return ok;
}

std::string pack(const std::string &text)
{
    t_handle h = sysmem_newhandle(0);
    if (!h || compression_compressjson(text.data(), (long)text.size(), h) != 0)
        abort();
    std::string out(*h, (size_t)sysmem_handlesize(h) - 1);
    sysmem_freehandle(h);
    return out;
}

void compressed(const std::string &input)
{
    std::string text;
    if (unpack(input, &text)) {
        std::string again;
        if (!unpack(pack(text), &again) || again != text)
            abort();
    }
    std::string back;
    if (!unpack(pack(input), &back) || back != input)
        abort();
}

void blob(const uint8_t *data, size_t size)
{
    if (size < 4)
        return;
    int32_t count = 0;
    memcpy(&count, data, 4);
    std::string text((const char *)data + 4, size - 4);
    t_atom av[3];
    atom_setlong(av, count);
    atom_setsym(av + 1, gensym("bin"));
    atom_setobj(av + 2, string_new(text.c_str()));
    t_atomarray *array = atomarray_new(3, av);
    atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
    char *bytes = nullptr;
    long n = 0;
    t_symbol *type = nullptr;
    if (atomarray_decodebinarydata(array, &bytes, &n, &type) == 0) {
        t_dictionary *d = dictionary_new();
        if (binarydata_appendtodictionary(bytes, n, gensym("b"), type, d) != 0)
            abort();
        t_object *again = nullptr;
        dictionary_getatomarray(d, gensym("b"), &again);
        char *bytes2 = nullptr;
        long n2 = 0;
        t_symbol *type2 = nullptr;
        if (atomarray_decodebinarydata((t_atomarray *)again, &bytes2, &n2, &type2) != 0 || n2 != n ||
            memcmp(bytes, bytes2, (size_t)n) != 0 || type2 != type)
            abort();
        sysmem_freeptr(bytes2);
        object_free(d);
    }
    sysmem_freeptr(bytes);
    object_free(array);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        compressed(std::string((const char *)data + 1, size - 1));
    else
        blob(data + 1, size - 1);
    return 0;
}
