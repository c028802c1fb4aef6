// What the drawing library answers the patchers, which do not use it: the
// shell, which stands above both, builds the patchers' drawing seam from the
// drawing library's public calls, the box views' popup menus and the
// context each view paints with.
#include "core/shell/toolkit/drawing_answers_internal.h"

#include <cstring>

#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/views/input/jpopupmenu_toolkit.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

bool image_topng(t_object *surface, t_handle *bytes, long *length)
{
    void *data = nullptr;
    long size = jgraphics_write_image_surface_to_filedata((t_jsurface *)surface, JGRAPHICS_FILEFORMAT_PNG, &data,
                                                          nullptr);
    t_handle h = size > 0 && data ? sysmem_newhandle(size) : nullptr;
    if (h)
        std::memcpy(*h, data, (size_t)size);
    sysmem_freeptr(data);
    if (!h)
        return false;
    *bytes = h;
    *length = size;
    return true;
}

bool font_heightratio(t_symbol *name, double size, double *ratio)
{
    t_jfont *font = jfont_create(name ? name->s_name : nullptr, JGRAPHICS_FONT_SLANT_NORMAL,
                                 JGRAPHICS_FONT_WEIGHT_NORMAL, size);
    if (!font)
        return false;
    *ratio = jfont_get_heighttocharheightratio(font);
    jfont_destroy(font);
    return *ratio > 0;
}

} // namespace

const t_drawing_seam *drawing_graphics_answers(void)
{
    static const t_drawing_seam table = {image_topng, font_heightratio, jpopupmenu_boxmenu_popup,
                                         patcherview_get_jgraphics};
    return &table;
}
