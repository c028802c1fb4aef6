// The box colour table's preferences file and the old colour calls. The
// table itself is the kernel's (legacycolor.h); "zunboxcolors.txt" in the
// preferences folder keeps entries 1 to 15 as "boxcolor" lines to the zun
// object, read at start-up and written when an entry changes with its save
// flag. The old drawing and colour calls that no longer act say so.
#include "core/shell/legacy/legacy.h"

#include "core/files/io/textpreferences.h"
#include "core/kernel/base/legacycolor_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

#include <vector>

long g_zun_devicecount = 0;

namespace {

constexpr const char *k_file = "zunboxcolors.txt";

} // namespace

void boxcolor_init(void)
{
    g_zun_devicecount = 1;
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) == 0)
        textpreferences_read(k_file, 0, 0);
}

void boxcolor_setcolor(long index, const RGBColor *color, long save)
{
    if (!color || index < 1 || index >= BOXCOLOR_NUMCOLORS)
        return;
    boxcolor_setentry(index, color);
    if (save)
        boxcolor_saveprefs();
}

void boxcolor_saveprefs(void)
{
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    if (!b)
        return;
    for (long i = 0; i < BOXCOLOR_NUMCOLORS; i++) {
        RGBColor c{};
        boxcolor_getentry(i, &c);
        // The last 0 keeps reading the file from saving it again.
        textpreferences_add(b, "slllll", gensym("boxcolor"), i, (long)(c.red >> 8), (long)(c.green >> 8),
                            (long)(c.blue >> 8), 0L);
    }
    textpreferences_close(b, k_file, folder);
}

void box_getcolor(t_object *, long index, RGBColor *color)
{
    bug("box_getcolor: we need a simple way to do this.");
    if (color && !boxcolor_getentry(index, color))
        *color = {0, 0, 0};
}

void box_color(t_object *)
{
    bug("box_color: not supported");
}

void forecolor(t_object *)
{
    bug("forecolor: not supported");
}

void backcolor(t_object *)
{
    bug("backcolor: not supported");
}

void colorinfo(t_object *)
{
    bug("colorinfo: not supported");
}

long patchline_color(t_object *, long)
{
    bug("patchline_color: not supported");
    return 0;
}

long usecolor(t_object *)
{
    return 1;
}

long c_usecolor(void)
{
    return 1;
}

void box_savecolor(t_binbuf *b, long index)
{
    if (!b)
        return;
    t_atom line[3];
    atom_setsym(line, gensym("#B"));
    atom_setsym(line + 1, gensym("color"));
    atom_setlong(line + 2, index);
    binbuf_insert(b, nullptr, 3, line);
}

// ---- The screen.

const t_legacydevice *GetDeviceAtPoint(Point pt)
{
    static t_legacydevice found;
    for (long i = 0, n = jmonitor_getnumdisplays(); i < n; i++) {
        t_rect r;
        jmonitor_getdisplayrect(0, i, &r);
        if (pt.h >= r.x && pt.h < r.x + r.width && pt.v >= r.y && pt.v < r.y + r.height) {
            found = {{(short)r.y, (short)r.x, (short)(r.y + r.height), (short)(r.x + r.width)}, i};
            return &found;
        }
    }
    return nullptr;
}

void color_getscreen(long h, long v, long *red, long *green, long *blue)
{
    unsigned char rgb[3] = {0, 0, 0};
    Point pt{(short)v, (short)h};
    if (!GetDeviceAtPoint(pt) || !x11_screen_pixel((int)h, (int)v, rgb))
        rgb[0] = rgb[1] = rgb[2] = 0;
    if (red)
        *red = rgb[0];
    if (green)
        *green = rgb[1];
    if (blue)
        *blue = rgb[2];
}
