// The old cursor calls, which only say they are no longer supported (boxes
// set their cursors through the views), and moving the pointer, which still
// acts.
#include "core/shell/legacy/legacy.h"

#include "core/kernel/base/post.h"
#include "jpatcherlib/views/input/jmouse.h"

void arrowcursor(void)
{
    bug("arrowcursor: not supported");
}

void waitcursor(void)
{
    bug("waitcursor: not supported");
}

void editcursor(void)
{
    bug("editcursor: not supported");
}

void handcursor(void)
{
    bug("handcursor: not supported");
}

void crosscursor(void)
{
    bug("crosscursor: not supported");
}

void pencilcursor(void)
{
    bug("pencilcursor: not supported");
}

void blankcursor(void)
{
    bug("blankcursor: not supported");
}

void fourgrowcursor(void)
{
    bug("fourgrowcursor: not supported");
}

void twogrowcursor(void)
{
    bug("twogrowcursor: not supported");
}

void diaggrowcursor(void)
{
    bug("diaggrowcursor: not supported");
}

void nocursor(void)
{
    bug("nocursor: not supported");
}

void wind_setcursor(long type)
{
    static void (*const k_cursors[])(void) = {arrowcursor,  waitcursor,  editcursor,     handcursor,
                                              crosscursor,  pencilcursor, blankcursor,   fourgrowcursor,
                                              twogrowcursor, diaggrowcursor};
    if (type >= 1 && type <= 10)
        k_cursors[type - 1]();
}

void movecursor(Point pt)
{
    jmouse_setposition_global(pt.h, pt.v);
}

void MoveMouseTo(const Point *pt)
{
    if (pt)
        movecursor(*pt);
}

void MoveToCenter(Rect r)
{
    // The halves shifted right by one bit, so they round down.
    short h = (short)(r.left + ((r.right - r.left) >> 1));
    short v = (short)(r.top + ((r.bottom - r.top) >> 1));
    jmouse_setposition_global(h, v);
}
