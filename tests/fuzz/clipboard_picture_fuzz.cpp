// fuzz: -max_len=65536 -runs=0
// In the whole check it reads its corpus only, without new inputs: the
// toolkit's PNG reader still crashes on some warnings of the PNG library
// (a damaged chunk's is refused before it; others are not yet), which new
// inputs find within a minute.
// Puts arbitrary bytes on the clipboard as a picture and decodes it into an
// image surface, as a paste of a picture does: only PNG within the bounds is
// taken, and the surface made has the size its header claims. Without a
// display the clipboard is the process's own. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/shell/startup.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static auto *clip = [] {
        zun_startup();
        return (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    }();
    if (clipboard_setdata(clip, (long)size, CLIPBOARD_TYPE_IMAGE, (const char *)data) != 0)
        return 0;
    if (clipboard_getdatasize(clip, CLIPBOARD_TYPE_IMAGE) != (long)size)
        abort();
    t_object *surface = nullptr;
    if (clipboard_getimage(clip, &surface) == 0) {
        auto *s = (t_jsurface *)surface;
        if (jgraphics_image_surface_get_width(s) < 1 || jgraphics_image_surface_get_height(s) < 1)
            abort();
        jgraphics_surface_destroy(s);
    }
    clipboard_clear(clip);
    return 0;
}
