// Compiled as C11: every public header of the box views' library, with the
// calls a plug-in written in C makes through them. The C test runs without a
// display: no pointer, no display, no modifiers held, no menu shown.
#include "jpatcherlib/views/console/jzunwindow.h"
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"
#include "jpatcherlib/views/input/jpopupmenu.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/input/localize.h"
#include "jpatcherlib/views/mgraphics/mgraphics.h"
#include "jpatcherlib/views/input/rect_position.h"
#include "jpatcherlib/views/qd/qd.h"
#include "jpatcherlib/views/tester/jgraphics_tester.h"
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/menus/jmenu.h"
#include "jpatcherlib/views/menus/sysmenu.h"

#include "c_api.h"

#include <string.h>

#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

int c_api_views(void)
{
    int before = c_api_failures();
    int x = 7, y = 7;
    jmouse_getposition_global(&x, &y);
    C_API_CHECK(x == 0 && y == 0);
    jmouse_getposition_global(NULL, NULL);
    C_API_CHECK(jmonitor_getnumdisplays() == 0);
    t_rect r = {1, 1, 1, 1};
    t_pt p = {10.7, 3.2};
    jmonitor_getdisplayrect_forpoint(1, p, &r);
    C_API_CHECK(r.x == 0 && r.width == 0);
    C_API_CHECK(jkeyboard_getcurrentmodifiers() == 0);
    // Layers and the painting context: nothing without a view.
    C_API_CHECK(patcherview_get_jgraphics(NULL) == NULL);
    C_API_CHECK(patcherview_set_jgraphics(NULL, NULL) == -1);
    C_API_CHECK(jbox_start_layer(NULL, NULL, NULL, 10, 10) == NULL);
    C_API_CHECK(jbox_paint_layer(NULL, NULL, NULL, 0, 0) == -1);
    C_API_CHECK(jbox_invalidate_layer(NULL, NULL, NULL) == -1);
    t_jpopupmenu *menu = jpopupmenu_create();
    C_API_CHECK(menu != NULL);
    t_jrgba red = {1, 0, 0, 1};
    jpopupmenu_additem(menu, 1, "One", &red, 1, 0, NULL);
    jpopupmenu_addseperator(menu);
    t_pt at = {20, 20};
    C_API_CHECK(jpopupmenu_popup(menu, at, 1) == 0);   // no display: nothing chosen
    C_API_CHECK(jpopupmenu_destroy(menu) == 0);
    // Labels: a key nobody labelled comes back as itself.
    const char *label = NULL;
    C_API_CHECK(localize_lookupstring(gensym("nosuchclass"), gensym("selectall"), &label) == -1);
    C_API_CHECK(label && strcmp(label, "selectall") == 0);
    // Drawing by messages: the object made as a plug-in's box makes it.
    t_mgraphics *m = mgraphics_new(gensym("mgraphics"), 0, NULL);
    C_API_CHECK(m && m->autosketch == 1 && m->autopaint == 0 && m->jgraphics == NULL);
    object_free(m);
    // No display: no tooltip window to track with, no window objects.
    C_API_CHECK(patcherview_get_tooltip_tracking() == 0);
    C_API_CHECK(jwind_getcount() == 0 && jwind_getactive() == NULL);
    // The console's position is always the start.
    short row = 3, col = 4;
    post_getpos(&row, &col);
    C_API_CHECK(row == 0 && col == 0);
    // Native menus in memory: the text rules, and no pop-up without a display.
    t_sysmenu *native = sysmenu_new(4000, "C test");
    C_API_CHECK(native != NULL);
    sysmenu_appenditem(native, "-word");
    char text[SYSMENU_TEXTMAX];
    sysmenu_gettext(native, 1, text);
    C_API_CHECK(strcmp(text, " -word") == 0);
    C_API_CHECK(sysmenu_popup(native, 10, 10, 1) == 0);
    sysmenu_dispose(native);
    jmenu_init();
    C_API_CHECK(jmenu_command_setstate(gensym("nosuchcommand"), 1) == -1);
    {
        Rect r = {0, 0, 0, 0};
        Point p = {10, 20};
        qd_SetRect(&r, 20, 10, 40, 30);
        C_API_CHECK(qd_PtInRect(p, &r) == 1);
        t_rect placed = {0, 0, 50, 20}, anchor = {100, 100, 200, 100}, area = {0, 0, 1280, 1024};
        t_pt none = {-1, -1};
        rect_positionrect_inarea(anchor, none, &placed, RECT_POSITION_CENTERX | RECT_POSITION_BELOW, 5, &area);
        C_API_CHECK(placed.x == 175 && placed.y == 155);
        C_API_CHECK(JGRAPHICS_TESTER_SAMPLES == 30);
    }
    return c_api_failures() - before;
}
