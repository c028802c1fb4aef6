// fuzz: -max_len=65536
// Feeds arbitrary bytes to the JSON reader twice, whole and in parts cut
// after nearly every element: a text read in parts must be one the whole
// reading accepts, and must read as the same value (both written out give
// the same bytes). Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader_internal.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/shell/startup.h"

namespace {

// The value as the writer writes it; the value is freed.
std::string written(JsonValue &v)
{
    dict_count_instances(v.stores);
    t_atom a = v.value;
    t_atom object{};
    if (a.a_type == DICT_ATOM_STORE) {
        t_dictionary *d = dictionary_wrapstore(dict_store(&a), true);
        if (!d)
            abort();
        atom_setobj(&object, (t_object *)d);
    } else if (dict_materialize(&a)) {
        object = a;
    } else {
        abort();
    }
    dictarena_release(v.arena);
    v = JsonValue{};
    t_object *w = jsonwriter_new();
    if (!w || jsonwriter_writeatom(w, &object) != 0)
        abort();
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    std::string out = h ? *h : "";
    object_free(w);
    if (object.a_type == ATOMTYPE_OBJECT && object.a_w.w_obj)
        object_free(object.a_w.w_obj);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        zun_startup();
        return true;
    }();
    (void)started;
    // Exactly the input's bytes, so that any read past their end is caught.
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), data, size);
    t_jsonreader parts_reader{};
    JsonValue parts;
    const bool in_parts =
        jsonreader_parse_inparts(&parts_reader, block.get(), (long)size, &parts, JsonParts{0, 1, 3});
    t_jsonreader whole_reader{};
    JsonValue whole;
    const bool read_whole = jsonreader_parse_value(&whole_reader, block.get(), (long)size, &whole);
    if (in_parts && !read_whole)
        abort();   // the parts accepted a text the whole reading refuses
    if (in_parts && written(parts) != written(whole))
        abort();   // the parts read another value
    if (!in_parts && read_whole)
        written(whole);
    return 0;
}
