// fuzz: -max_len=65536
// Feeds arbitrary bytes to the clue window's walker of its clues file:
// whatever the JSON reader makes of them is walked into the table of
// built-in clues, which must then hold at most one class per entry of
// "clues" and answer every look-up of its classes' elements with a heading
// and a text. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_runtime.h"
#include "quiet_start.h"

namespace {

bool is_dictionary(const t_atom &a)
{
    return a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("dictionary");
}

// Every element id of every class entry must be found, with texts.
void check_lookups(t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("clues"), &ac, &av) != 0)
        return;
    if (jclue_cluecount() > ac)
        abort();
    for (long i = 0; i < ac; i++) {
        if (!is_dictionary(av[i]))
            continue;
        auto *cls = (t_dictionary *)av[i].a_w.w_obj;
        t_symbol *name = nullptr;
        long ec = 0;
        t_atom *ev = nullptr;
        if (dictionary_getsym(cls, gensym("class"), &name) != 0 || !name ||
            dictionary_getatoms(cls, gensym("elements"), &ec, &ev) != 0)
            continue;
        for (long j = 0; j < ec; j++) {
            if (!is_dictionary(ev[j]))
                continue;
            t_symbol *id = nullptr;
            if (dictionary_getsym((t_dictionary *)ev[j].a_w.w_obj, gensym("id"), &id) != 0 || !id)
                continue;
            // A later entry of the class may have replaced this one: a
            // look-up may fail, but one that succeeds gives both texts.
            const char *heading = nullptr, *text = nullptr;
            if (jclue_getmessage(name, id, &heading, &text) == 0 && (!heading || !text))
                abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    t_object *reader = jsonreader_new();
    if (!reader)
        abort();
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), data, size);
    t_atom value{};
    if (jsonreader_parse_len(reader, block.get(), (long)size, &value) == 0 && is_dictionary(value)) {
        auto *d = (t_dictionary *)value.a_w.w_obj;
        jclue_readclues(d);
        check_lookups(d);
        jclue_writemessage(gensym("jpatcher"), gensym("growbox"));
        object_free(d);
    } else if (value.a_type == ATOMTYPE_OBJECT && value.a_w.w_obj) {
        object_free(value.a_w.w_obj);
    }
    object_free(reader);
    return 0;
}
