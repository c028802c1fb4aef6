// The integer rectangles and points of the old interface and the
// conversions to and from the drawing library's rectangles and points. No
// state; rectangles change in place with 16-bit arithmetic that wraps.
#include "jpatcherlib/views/qd/qd.h"

namespace {

// A double truncated toward zero into 16 bits (wrapping); 0 for one that no
// whole number can hold.
short to_short(double v)
{
    // Negated so that NaN, for which both comparisons are false, takes the 0 path as the
    // infinities do; converting any of them to an integer would be undefined.
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    // Going through long makes the wrap an integer narrowing: 40000.7 becomes 40000 and then
    // -25536, and -3.9 becomes -3.
    return (short)(long)v;
}

} // namespace

// Takes left before top, while the record is filled top first; keep the two orders apart when
// editing.
void qd_SetRect(Rect *r, short left, short top, short right, short bottom)
{
    if (r)
        *r = {top, left, bottom, right};
}

// Positive amounts shrink and negative ones grow. Edges may cross: 10 to 20 inset by 6 gives left
// 16, right 14.
void qd_InsetRect(Rect *r, short dh, short dv)
{
    if (!r)
        return;
    r->left = (short)(r->left + dh);
    r->right = (short)(r->right - dh);
    r->top = (short)(r->top + dv);
    r->bottom = (short)(r->bottom - dv);
}

void qd_OffsetRect(Rect *r, short dh, short dv)
{
    if (!r)
        return;
    r->left = (short)(r->left + dh);
    r->right = (short)(r->right + dh);
    r->top = (short)(r->top + dv);
    r->bottom = (short)(r->bottom + dv);
}

long qd_EqualRect(const Rect *a, const Rect *b)
{
    return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// The right and bottom edges count as inside, so rectangles sharing an edge both hit there.
long qd_PtInRect(Point pt, const Rect *r)
{
    return r && pt.h >= r->left && pt.h <= r->right && pt.v >= r->top && pt.v <= r->bottom;
}

void qd_SetTRect(t_rect *r, double left, double top, double right, double bottom)
{
    if (r)
        *r = {left, top, right - left, bottom - top};
}

// The size loses twice the amount because the origin has already moved in by one.
void qd_InsetTRect(t_rect *r, double dx, double dy)
{
    if (!r)
        return;
    r->x += dx;
    r->y += dy;
    r->width -= 2 * dx;
    r->height -= 2 * dy;
}

void qd_OffsetTRect(t_rect *r, double dx, double dy)
{
    if (!r)
        return;
    r->x += dx;
    r->y += dy;
}

long qd_EqualTRect(const t_rect *a, const t_rect *b)
{
    return a && b && a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

long qd_TPtInTRect(t_pt pt, const t_rect *r)
{
    return r && r->x <= pt.x && pt.x <= r->x + r->width && r->y <= pt.y && pt.y <= r->y + r->height;
}

// The subtraction is done in int, so -30000 to 30000 gives a width of 60000 without wrapping.
void qd_RectToTRect(const Rect *r, t_rect *out)
{
    if (!r || !out)
        return;
    *out = {(double)r->left, (double)r->top, (double)(r->right - r->left), (double)(r->bottom - r->top)};
}

// Converts edges, not the size: x 1.6 with width 2.6 gives left 1 and right 4.
void qd_TRectToRect(const t_rect *r, Rect *out)
{
    if (!r || !out)
        return;
    *out = {to_short(r->y), to_short(r->x), to_short(r->y + r->height), to_short(r->x + r->width)};
}

// Here the size itself is truncated, so that same width of 2.6 gives 2, not 3.
void qd_TRectToRectZero(const t_rect *r, Rect *out)
{
    if (!r || !out)
        return;
    *out = {0, 0, to_short(r->height), to_short(r->width)};
}

void qd_TRectToTRectZero(const t_rect *r, t_rect *out)
{
    if (!r || !out)
        return;
    *out = {0, 0, r->width, r->height};
}

void qd_PointToTPt(const Point *pt, t_pt *out)
{
    if (pt && out)
        *out = {(double)pt->h, (double)pt->v};
}

// Adding a half before truncation rounds coordinates of zero and above to the nearest: 2.5 gives
// 3.
void qd_TPtToPoint(const t_pt *pt, Point *out)
{
    if (pt && out)
        *out = {to_short(pt->y + 0.5), to_short(pt->x + 0.5)};
}
