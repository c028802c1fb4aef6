// fuzz: -max_len=262144
// Feeds arbitrary bytes to the JSON reader and checks that whatever it
// accepts survives a write and a second read: the second value equals the
// first (compared value by value, walked without recursion), and writing it
// again gives the same bytes. The error text must always fit its buffer.
// Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"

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

// The entries of a dictionary in order, as its walk shows them.
std::vector<std::pair<t_symbol *, t_atom>> entries(t_object *d)
{
    std::vector<std::pair<t_symbol *, t_atom>> out;
    dictionary_funall(
        (t_dictionary *)d,
        [](t_dictionary_entry *e, void *arg) {
            t_atom v;
            dictionary_entry_getvalue(e, &v);
            static_cast<std::vector<std::pair<t_symbol *, t_atom>> *>(arg)->push_back({dictionary_entry_getkey(e), v});
        },
        &out);
    return out;
}

// Whether two values are the same: types, numbers, symbols, texts, and
// dictionaries and arrays element by element.
bool same_value(const t_atom &first, const t_atom &second)
{
    std::vector<std::pair<t_atom, t_atom>> pending{{first, second}};
    while (!pending.empty()) {
        auto [a, b] = pending.back();
        pending.pop_back();
        if (a.a_type != b.a_type)
            return false;
        switch (a.a_type) {
        case ATOMTYPE_LONG:
        case ATOMTYPE_DOLLAR:
            if (a.a_w.w_long != b.a_w.w_long)
                return false;
            continue;
        case ATOMTYPE_FLOAT:
            if (memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(float)) != 0)
                return false;
            continue;
        case ATOMTYPE_SYMBOL:
        case ATOMTYPE_DOLLSYM:
            if (a.a_w.w_sym != b.a_w.w_sym)
                return false;
            continue;
        case ATOMTYPE_OBJECT:
            break;
        default:
            continue;
        }
        t_symbol *cls = object_classname(a.a_w.w_obj);
        if (cls != object_classname(b.a_w.w_obj))
            return false;
        if (cls == gensym("string")) {
            const char *ta = string_getptr((t_string *)a.a_w.w_obj);
            const char *tb = string_getptr((t_string *)b.a_w.w_obj);
            if (strcmp(ta ? ta : "", tb ? tb : "") != 0)
                return false;
        } else if (cls == gensym("atomarray")) {
            long na = 0, nb = 0;
            t_atom *va = nullptr, *vb = nullptr;
            atomarray_getatoms((t_atomarray *)a.a_w.w_obj, &na, &va);
            atomarray_getatoms((t_atomarray *)b.a_w.w_obj, &nb, &vb);
            if (na != nb)
                return false;
            for (long i = 0; i < na; i++)
                pending.push_back({va[i], vb[i]});
        } else if (cls == gensym("dictionary")) {
            auto ea = entries(a.a_w.w_obj), eb = entries(b.a_w.w_obj);
            if (ea.size() != eb.size())
                return false;
            for (size_t i = 0; i < ea.size(); i++) {
                if (ea[i].first != eb[i].first)
                    return false;
                pending.push_back({ea[i].second, eb[i].second});
            }
        }
    }
    return true;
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
    // The input is handed over in a block of exactly its size, without a
    // terminating zero, so any read past its end is caught.
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), data, size);
    t_atom value{};
    t_err err = jsonreader_parse_len(reader, block.get(), (long)size, &value);
    char message[256 + 16];
    memset(message, 0x5a, sizeof message);
    jsonreader_errorstring(reader, std::string(block.get(), size).c_str(), message);
    for (size_t i = 256; i < sizeof message; i++)
        if (message[i] != 0x5a)
            abort();
    block.reset();
    if (err == 0) {
        std::string first = write_value(value);
        t_atom again{};
        if (jsonreader_parse(reader, first.c_str(), &again) != 0)
            abort();
        if (!same_value(value, again))
            abort();   // the value changed on its way through the text
        std::string second = write_value(again);
        free_value(value);
        free_value(again);
        if (first != second)
            abort();
    }
    object_free(reader);
    return 0;
}
