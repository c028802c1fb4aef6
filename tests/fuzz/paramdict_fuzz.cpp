// fuzz: -max_len=16384
// Loads arbitrary bytes as the saved parameter settings ("valueof" of the
// "saved_attribute_attributes") of two parameter boxes in a patcher held in
// memory: the first box reads them ahead of its other settings, both are
// named in the device at load-bang, and the same box dictionary is applied
// again to the first box as a box class applies its saved dictionary. Then
// every numbered setting is read, a display text is made and the patcher is
// saved as JSON text. Saved settings may hold any type, count or text; all
// must be refused or run without a fault, a hang or a leak. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/documents/lowload.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/tick.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "parameter/parameter.h"
#include "quiet_start.h"

namespace {

std::string tester(const char *id, const std::string &settings)
{
    return R"({"box": {"zunclass": "newobj", "id": ")" + std::string(id) +
           R"(", "text": "param_tester", "varname": "gain", "saved_object_attributes": {"parameter_enable": 1}, )"
           R"("saved_attribute_attributes": {"valueof": )" +
           settings + "}}}";
}

void exercise(t_object *x)
{
    for (long item = -1; item <= 37; item++) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_parameter_getinfo(x, item, &ac, &av) == 0)
            sysmem_freeptr(av);
    }
    char *text = nullptr;
    if (object_parameter_string_get(x, 0.5, &text) == 0)
        sysmem_freeptr(text);
    double v = 0;
    object_parameter_value_get(x, 0, 2, &v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::string settings((const char *)data, size);
    std::string text = R"({"patcher": {"boxes": [)" + tester("obj-1", settings) + ", " +
                       tester("obj-2", settings) + R"(], "lines": []}})";
    auto *patcher = (t_jpatcher *)lowload_jpatcher_frombuffer(text.data(), (long)text.size());
    if (patcher) {
        t_object *x = jbox_get_object(jpatcher_getboxfromid(patcher, gensym("obj-1")));
        if (x && x != (t_object *)jpatcher_getboxfromid(patcher, gensym("obj-1"))) {
            std::string box = R"({"saved_attribute_attributes": {"valueof": )" + settings + "}}";
            t_object *reader = jsonreader_new();
            t_atom parsed;
            atom_setobj(&parsed, nullptr);
            if (reader && jsonreader_parse_len(reader, box.data(), (long)box.size(), &parsed) == ERR_NONE) {
                if (atomisdictionary(&parsed))
                    object_parameter_dictionary_process(x, (t_dictionary *)atom_getobj(&parsed));
                if (atom_getobj(&parsed))
                    object_free(atom_getobj(&parsed));
            }
            if (reader)
                object_free(reader);
            exercise(x);
        }
        t_handle h = nullptr;
        long length = 0;
        if (jpatcher_tojsontext(patcher, &h, &length) == ERR_NONE)
            sysmem_freehandle(h);
        object_free(patcher);
    }
    zun_tick();
    return 0;
}
