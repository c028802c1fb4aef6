// The preset box's grid and mouse: how many bubbles fit, where each lies,
// which one a point falls on, the drawing parameters the box layer uses,
// and the mouse protocol that stores, recalls and clears slots. Called by
// the box component of a view with the view, the point relative to the box
// and the modifier bits. Main thread.
#include "core/kernel/messages/outlet.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/box/jpreset_internal.h"

namespace {

constexpr long k_shift = 2;
constexpr long k_option = 8;

// Distance from one bubble's start to the next, kept at 1 or more because the grid functions
// divide by it.
long step_of(const t_jpreset *x)
{
    long step = (long)x->j_spacing + x->j_bubblesize;
    return step > 0 ? step : 1;
}

// Zero-based cell along one axis, clamped to the grid. With margin 4, step 20 and count 3, a point
// at 50 gives 2, and one at 90 gives 4, cut to 2. A count of 0 gives 0.
long cell(double at, long margin, long step, long count)
{
    auto n = (long)((at - margin) / step);
    if (n <= 0)
        return 0;
    return n < count ? n : (count > 0 ? count - 1 : 0);
}

} // namespace

void jpreset_calcrowsandcolumns(t_jpreset *x, t_object *view, long *rows, long *columns)
{
    t_rect r = {0, 0, 0, 0};
    jbox_get_rect_for_view(&x->j_box, view, &r);
    long step = step_of(x);
    *columns = (long)((r.width - x->j_margin) / step);
    *rows = (long)((r.height - x->j_margin) / step);
    if (*columns < 0)
        *columns = 0;
    if (*rows < 0)
        *rows = 0;
}

// Slots count from 1, row by row. With 4 columns, step 20 and margin 4, slot 6 has column 1 and
// row 1, so it lies at 24, 24.
void jpreset_getbubblerect(t_jpreset *x, long columns, long n, t_rect *r)
{
    long step = step_of(x);
    // A box too narrow for a column would otherwise divide by zero below.
    long c = columns > 0 ? columns : 1;
    r->x = (double)((n - 1) % c) * step + x->j_margin;
    r->y = (double)((n - 1) / c) * step + x->j_margin;
    r->width = r->height = x->j_bubblesize;
}

// The result is at least 1, even in gaps, margins or an empty grid, which leaves 0 free to mean no
// bubble in j_hovered and j_clicked.
long jpreset_pt2index(t_jpreset *x, t_object *view, t_pt pt)
{
    long rows = 0, columns = 0;
    jpreset_calcrowsandcolumns(x, view, &rows, &columns);
    long step = step_of(x);
    long column = cell(pt.x, x->j_margin, step, columns);
    long row = cell(pt.y, x->j_margin, step, rows);
    return column + row * columns + 1;
}

void jpreset_getdrawparams(t_jpreset *x, t_object *, t_jboxdrawparams *params)
{
    if (!params)
        return;
    params->d_cornersize = 8;
    params->d_borderthickness = 2;
    params->d_bordercolor = x->j_bordercolor;
    params->d_boxfillcolor = x->j_bgcolor;
}

void jpreset_mousemove(t_jpreset *x, t_object *view, t_pt pt, long)
{
    long n = jpreset_pt2index(x, view, pt);
    // Redraws only when the pointer reaches another bubble, not on each move.
    if (n == x->j_hovered)
        return;
    x->j_hovered = (int32_t)n;
    jbox_redraw(&x->j_box);
}

void jpreset_mouseleave(t_jpreset *x, t_object *, t_pt, long)
{
    if (!x->j_hovered)
        return;
    x->j_hovered = 0;
    jbox_redraw(&x->j_box);
}

void jpreset_mousedown(t_jpreset *x, t_object *view, t_pt pt, long modifiers)
{
    long n = jpreset_pt2index(x, view, pt);
    // Cleared first, so that the release after a clear or a click on an empty slot does nothing.
    x->j_storeonrelease = 0;
    x->j_clicked = 0;
    if ((modifiers & k_shift) && (modifiers & k_option)) {
        jpreset_clear(x, n);
    } else if (modifiers & k_shift) {
        // Shift only marks the slot here; jpreset_mouseup stores it.
        x->j_clicked = (int32_t)n;
        x->j_storeonrelease = 1;
        jbox_redraw(&x->j_box);
    } else if (jpreset_getstate(x, n) != JPRESET_STATE_EMPTY) {
        // The number goes out before the slot is recalled.
        outlet_int((t_outlet *)x->j_recalledout, n);
        jpreset_execute(x, n);
        x->j_clicked = (int32_t)n;
    }
}

void jpreset_mouseup(t_jpreset *x, t_object *, t_pt, long)
{
    if (x->j_storeonrelease && x->j_clicked) {
        // Uses the slot pressed, wherever the pointer is released.
        long n = x->j_clicked;
        outlet_int((t_outlet *)x->j_storedout, n);
        jpreset_store(x, n);
        x->j_storeonrelease = 0;
        x->j_clicked = 0;
        jbox_redraw(&x->j_box);
    } else if (x->j_clicked) {
        x->j_clicked = 0;
        jbox_redraw(&x->j_box);
    }
}
