// fuzz: -max_len=256
// Turns arbitrary text into a drag as a drop target does with the text the
// toolkit carries: only a drag that lives may come back, whatever the text
// names (a freed drag, another object, no memory at all). A few drags live
// throughout and one is freed at each run; the first byte picks whether
// the text is taken as it is or appended to a live drag's text. Built by
// scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "jpatcherlib/patcher/drag/jdrag.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "quiet_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    static t_jdrag *live[4] = {jdrag_new(), jdrag_new(), jdrag_new(), jdrag_new()};
    if (size < 1)
        return 0;
    t_jdrag *gone = jdrag_new();
    std::string gone_text = jdrag_tostring(gone);
    jdrag_release(gone);
    std::string text((const char *)data + 1, size - 1);
    if (data[0] % 2)
        text = std::string(jdrag_tostring(live[data[0] / 2 % 4])) + text;
    t_jdrag *found = jdrag_fromstring(text.c_str());
    if (found) {
        bool known = false;
        for (t_jdrag *d : live)
            known = known || d == found;
        if (!known || std::strtoull(text.c_str(), nullptr, 16) != (uintptr_t)found)
            abort();   // a drag other than a live one, or not the one named
    }
    if (jdrag_fromstring(gone_text.c_str()))
        abort();   // a freed drag
    return 0;
}
