// The rectangles of an old text window's parts, from its port bounds: the
// grow square, the text's area and the two scroll bars. The window manager
// draws the grow box, so drawing it does nothing.
#include "core/shell/legacy/legacy.h"

void CalcGrowIconRect(const t_legacywindow *w, Rect *out)
{
    if (!w || !out)
        return;
    const Rect &p = w->w_portrect;
    *out = {(short)(p.bottom - 14), (short)(p.right - 14), p.bottom, p.right};
}

void CalcTextRect(const t_legacywindow *w, Rect *out)
{
    if (!w || !out)
        return;
    const Rect &p = w->w_portrect;
    *out = {3, 3, (short)(p.bottom - 15 - 3), (short)(p.right - 15 - 3)};
}

void CalcScrollBarRect(const t_legacywindow *w, long which, Rect *out)
{
    if (!w || !out)
        return;
    const Rect &p = w->w_portrect;
    if (which == 0)
        *out = {-1, (short)(p.right - 15), (short)(p.bottom - 14), (short)(p.right + 1)};
    else if (which == 1)
        *out = {(short)(p.bottom - 15), -1, (short)(p.bottom + 1), (short)(p.right - 14)};
}

void MyDrawGrowIcon(const t_legacywindow *, long)
{
}
