// The other entry points of the earlier generation: highlighting and
// notification calls that do nothing now, the calls that say they are no
// longer supported, the offscreen world's pixels, the menu bar, a box's
// scripting name and the alert for out-of-date plug-ins.
#include "core/shell/legacy/legacy.h"

#include <cstdio>

#include "core/kernel/base/post.h"
#include "core/kernel/seams/window_seam.h"
#include "core/shell/dialogs/dialog.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"
#include "jpatcherlib/patcher/box/jbox.h"

void hilite_clearall(void)
{
}

void hilite_settarget(t_object *)
{
}

void notify_free(t_object *)
{
}

void inspector_open(t_object *x, ...)
{
    object_post(x, "inspector_open() no longer supported");
}

void plug_setloopfun(t_object *)
{
    bug("plug_setloopfun: no longer supported in zun 5.");
}

void drawstr(t_object *)
{
    bug("drawstr: no longer supported");
}

void GWorldFromPict(void)
{
}

void *CopyFromGWorld(t_sketch_native_image *world, void *)
{
    return world ? sketch_native_image_getdata(world) : nullptr;
}

void ToggleMenuBar(long show)
{
    // Showing a shown bar or hiding a hidden one changes nothing.
    if (auto bar = window_seam().menubar_show)
        bar(show ? 1 : 0);
}

long patcher_boxname(t_object *, t_object *box, t_symbol **name)
{
    if (!box || !name)
        return -1;
    *name = jbox_get_varname((t_jbox *)box);
    return 0;
}

long vstplug_load(void *plugin, const char *name, void *, const t_vstpluginfo *info)
{
    if (!plugin)
        return 0;
    const char *own = info && info->v_name[0] ? info->v_name : name ? name : "";
    char text[512];
    snprintf(text, sizeof text, "The plug-in %s needs to be updated for Korrim 3.0", own);
    t_dialog_request r = {DIALOG_ALERT, text, nullptr, {"OK", nullptr, nullptr}, 1, 0, nullptr};
    dialog_ask(&r);
    return 0;
}
