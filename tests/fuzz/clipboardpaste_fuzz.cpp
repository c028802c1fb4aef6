// fuzz: -max_len=65536
// Pastes arbitrary bytes into a patcher through its edit controller, as
// Edit > Paste does: with an even first byte the rest is the clipboard's
// text as it stands (JSON patcher text, old-format patcher text, compressed
// text or none of them), with an odd one the rest is first packed as Copy
// Compressed packs a patcher's text. The paste is undone and done again,
// a tick runs, and the patcher is freed. Whatever the text holds must be
// refused or pasted without a fault, a hang or a leak. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/tick.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/data/compression.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "quiet_start.h"

namespace {

// The text as Copy Compressed makes it of a patcher's text.
std::string packed(const std::string &text)
{
    t_handle h = sysmem_newhandle(0);
    std::string out;
    if (h && compression_compressjson(text.data(), (long)text.size(), h) == 0)
        out.assign(*h, (size_t)sysmem_handlesize(h) - 1);
    if (h)
        sysmem_freehandle(h);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    if (size < 1)
        return 0;
    std::string text((const char *)data + 1, size - 1);
    if (data[0] % 2)
        text = packed(text);
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    if (!clip)
        return 0;
    clipboard_setdata(clip, (long)text.size(), 1, text.data());
    auto *patcher = (t_jpatcher *)object_new(gensym("nobox"), gensym("jpatcher"));
    auto *controller = patcher ? (t_jpatchercontroller *)jpatcher_get_controller(patcher) : nullptr;
    if (controller) {
        jpatchercontroller_paste(controller);
        zun_tick();
        jpatchercontroller_undo(controller);
        jpatchercontroller_redo(controller);
        zun_tick();
    }
    if (patcher)
        object_free(patcher);
    clipboard_clear(clip);
    object_free(clip);
    zun_tick();
    return 0;
}
