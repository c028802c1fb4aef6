// Placing a rectangle next to a point or an anchor and inside the usable
// area of the point's display. The far edge is tested last, so a rectangle
// larger than the area ends 10 pixels inside the far edge.
#include "jpatcherlib/views/input/rect_position.h"

#include "jpatcherlib/views/input/jmouse.h"

namespace {

constexpr double k_inset = 10;

// Into [lo, hi] along one axis: the near edge first, then the far one.
double kept_inside(double at, double size, double lo, double hi)
{
    if (at < lo)
        at = lo + k_inset;
    if (at + size > hi)
        at = hi - size - k_inset;
    return at;
}

} // namespace

void rect_positionrect_inarea(t_rect anchor, t_pt pt, t_rect *r, long flags, long margin, const t_rect *area)
{
    if (!r)
        return;
    if (pt.x == -1 && pt.y == -1)
        pt = {anchor.x + anchor.width / 2, anchor.y + anchor.height / 2};
    if (flags & RECT_POSITION_CENTERX)
        r->x = pt.x - r->width / 2;
    if (flags & RECT_POSITION_CENTERY)
        r->y = pt.y - r->height / 2;
    if (flags & RECT_POSITION_BELOW)
        r->y = pt.y + margin;
    if (flags & RECT_POSITION_ABOVE)
        r->y = pt.y - (margin + r->height);
    if (flags & RECT_POSITION_LEFTOF)
        r->x = pt.x - (margin + r->width);
    if (flags & RECT_POSITION_RIGHTOF)
        r->x = pt.x + margin;
    if (flags & RECT_POSITION_ALIGNRIGHT)
        r->x = anchor.x + anchor.width - r->width;
    if (flags & RECT_POSITION_ALIGNLEFT)
        r->x = anchor.x;
    if (flags & RECT_POSITION_ALIGNTOP)
        r->y = anchor.y;
    if (flags & RECT_POSITION_ALIGNBOTTOM)
        r->y = anchor.y + anchor.height - r->height;
    if (!area)
        return;
    r->x = kept_inside(r->x, r->width, area->x, area->x + area->width);
    r->y = kept_inside(r->y, r->height, area->y, area->y + area->height);
}

void rect_positionrect(t_rect anchor, t_pt pt, t_rect *r, long flags, long margin)
{
    if (!r)
        return;
    t_pt at = pt.x == -1 && pt.y == -1 ? t_pt{anchor.x + anchor.width / 2, anchor.y + anchor.height / 2} : pt;
    t_rect area{};
    jmonitor_getdisplayrect_forpoint(1, at, &area);
    rect_positionrect_inarea(anchor, pt, r, flags, margin, area.width > 0 && area.height > 0 ? &area : nullptr);
}
