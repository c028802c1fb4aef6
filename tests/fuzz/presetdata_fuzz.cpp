// fuzz: -max_len=16384
// Loads arbitrary bytes as the "preset_data" of a preset box in a patcher
// held in memory, beside a pack box and a second preset box for the ids to
// name: the slots are resolved at load-bang, each of the first slots is
// recalled, and the patcher is saved as JSON text with the box's data in it.
// Saved data may name any slot number, record length, type or box id; all
// must be refused or run without a fault, a hang or a leak. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/documents/lowload.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/tick.h"
#include "jpatcherlib/patcher/box/jpreset.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "quiet_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::string text = R"({"patcher": {"boxes": [{"box": {"zunclass": "preset", "id": "obj-1", "preset_data": )";
    text.append((const char *)data, size);
    text += R"(}}, {"box": {"zunclass": "newobj", "id": "obj-2", "text": "pack 1 2"}},)"
            R"( {"box": {"zunclass": "preset", "id": "obj-3"}}], "lines": []}})";
    auto *patcher = (t_jpatcher *)lowload_jpatcher_frombuffer(text.data(), (long)text.size());
    if (patcher) {
        auto *x = (t_jpreset *)jbox_get_object(jpatcher_getboxfromid(patcher, gensym("obj-1")));
        if (x) {
            for (long n = 1; n <= 4; n++)
                jpreset_execute(x, n);
            t_handle h = nullptr;
            long length = 0;
            if (jpatcher_tojsontext(patcher, &h, &length) == ERR_NONE)
                sysmem_freehandle(h);
        }
        object_free(patcher);
    }
    zun_tick();
    return 0;
}
