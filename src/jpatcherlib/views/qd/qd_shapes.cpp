// The shapes of the old interface carried out with the context's paths and
// painting: rectangles through the fast calls, ovals, arcs and wedges,
// rounded rectangles, and the paths that polygon and region recording
// leaves. Angles turn from 12 o'clock clockwise in degrees into the
// library's radians from 3 o'clock.
#include "jpatcherlib/views/qd/qd.h"

#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"

namespace {

constexpr double k_radians = 0.017453292519943295;   // pi / 180
// With y running downwards the library's angles grow clockwise, so three quarters of a turn from 3
// o'clock points straight up.
constexpr double k_twelve = 4.71238898038469;        // 3 pi / 2: 12 o'clock

// For a null rectangle the conversion writes nothing and the zeroed result is returned, so callers
// test for null themselves.
t_rect trect_of(const Rect *r)
{
    t_rect t{};
    qd_RectToTRect(r, &t);
    return t;
}

// A stroke lies half on either side of its path. Outlines moved in by this much stay within the
// rectangle they were given.
double half_pen(const t_qd *x)
{
    return x->q_penwidth / 2;
}

// The elliptical arc of the rectangle from start through arc degrees, with
// radii shrunk by inset.
void add_arc(t_qd *x, const t_rect &t, double start, double arc, double inset)
{
    // Start 0 gives 3 pi / 2, the top; start 90 gives 2 pi, which is 3 o'clock. A positive arc
    // then runs on clockwise.
    double a1 = start * k_radians + k_twelve;
    jgraphics_ovalarc(x->q_g, t.x + t.width / 2, t.y + t.height / 2, t.width / 2 - inset, t.height / 2 - inset, a1,
                      a1 + arc * k_radians);
}

// A wedge: the arc, a line to the centre, closed.
void add_wedge(t_qd *x, const Rect *r, double start, double arc)
{
    t_rect t = trect_of(r);
    add_arc(x, t, start, arc, 0);
    jgraphics_line_to(x->q_g, t.x + t.width / 2, t.y + t.height / 2);
    jgraphics_close_path(x->q_g);
}

// Replaces whatever path the context holds, so call it outside a recording, whose points gather in
// that same path. A null path leaves the context's empty, and the fill or stroke that follows
// draws nothing.
void append_path(t_qd *x, const t_jpath *path)
{
    jgraphics_new_path(x->q_g);
    if (path)
        jgraphics_append_path(x->q_g, path);
}

// The shape is tested for null and never read, which lets one check serve both kinds of rectangle.
bool ready(const t_qd *x, const void *shape)
{
    return x && x->q_g && shape;
}

// The caller owns the path returned and gives it back through qd_KillPoly or qd_DisposeRgn.
// Closing the wrong kind returns null and leaves the open recording as it was.
t_jpath *close_recording(t_qd *x, short mode)
{
    if (!x || !x->q_g || x->q_recording != mode)
        return nullptr;
    jgraphics_close_path(x->q_g);
    // A copy, because the context's own path is cleared by the next shape that starts a new one.
    t_jpath *path = jgraphics_copy_path(x->q_g);
    if (mode == QD_RECORD_POLY)
        x->q_spareword = 0;
    x->q_recording = QD_RECORD_NONE;
    return path;
}

// Recordings don't nest: while a polygon or region is open, a second open of either kind is
// ignored and the points gathered so far are kept.
void open_recording(t_qd *x, short mode)
{
    if (!x || x->q_recording != QD_RECORD_NONE)
        return;
    x->q_recording = mode;
    if (x->q_g)
        jgraphics_new_path(x->q_g);
}

} // namespace

// ---- Rectangles.

void qd_PaintTRect(t_qd *x, const t_rect *r)
{
    if (ready(x, r))
        jgraphics_rectangle_fill_fast(x->q_g, r->x, r->y, r->width, r->height);
}

void qd_PaintRect(t_qd *x, const Rect *r)
{
    // Tested before converting: the address of the local below is never null, so a null rectangle
    // would otherwise pass the later check as one of zero size.
    if (!r)
        return;
    t_rect t = trect_of(r);
    qd_PaintTRect(x, &t);
}

void qd_EraseTRect(t_qd *x, const t_rect *r)
{
    if (!ready(x, r))
        return;
    // The background colour is needed for this one fill. The foreground is put back afterwards, so
    // that later shapes don't come out in the erasing colour.
    jgraphics_set_source_jrgba(x->q_g, &x->q_backcolor);
    jgraphics_rectangle_fill_fast(x->q_g, r->x, r->y, r->width, r->height);
    // A copy, so that the setter is not handed a pointer into the very record it is given to
    // change.
    t_jrgba fore = x->q_forecolor;
    qd_SetForeJColor(x, &fore);
}

void qd_EraseRect(t_qd *x, const Rect *r)
{
    if (!r)
        return;
    t_rect t = trect_of(r);
    qd_EraseTRect(x, &t);
}

void qd_FrameRect(t_qd *x, const Rect *r)
{
    if (!ready(x, r))
        return;
    t_rect t = trect_of(r);
    jgraphics_rectangle_draw_fast(x->q_g, t.x, t.y, t.width, t.height, x->q_penwidth);
}

// ---- Ovals, arcs and wedges.

void qd_PaintTOval(t_qd *x, const t_rect *r)
{
    if (!ready(x, r))
        return;
    jgraphics_ellipse(x->q_g, r->x, r->y, r->width, r->height);
    jgraphics_fill(x->q_g);
}

void qd_PaintOval(t_qd *x, const Rect *r)
{
    if (!r)
        return;
    t_rect t = trect_of(r);
    qd_PaintTOval(x, &t);
}

// With a pen of 2, a rectangle from 0 to 10 gives an ellipse from 1 to 9, whose stroke covers 0 to
// 10 again.
void qd_FrameOval(t_qd *x, const Rect *r)
{
    if (!ready(x, r))
        return;
    t_rect t = trect_of(r);
    double o = half_pen(x);
    jgraphics_ellipse(x->q_g, t.x + o, t.y + o, t.width - 2 * o, t.height - 2 * o);
    jgraphics_set_line_width(x->q_g, x->q_penwidth);
    jgraphics_stroke(x->q_g);
}

void qd_PaintArc(t_qd *x, const Rect *r, double start, double arc)
{
    if (!ready(x, r))
        return;
    add_wedge(x, r, start, arc);
    jgraphics_fill(x->q_g);
}

void qd_FramePie(t_qd *x, const Rect *r, double start, double arc)
{
    if (!ready(x, r))
        return;
    add_wedge(x, r, start, arc);
    jgraphics_stroke(x->q_g);
}

// Strokes the curve alone, without the lines to the centre that qd_FramePie has, and brings the
// radii in by half the pen.
void qd_FrameArc(t_qd *x, const Rect *r, double start, double arc)
{
    if (!ready(x, r))
        return;
    add_arc(x, trect_of(r), start, arc, half_pen(x));
    jgraphics_set_line_width(x->q_g, x->q_penwidth);
    jgraphics_stroke(x->q_g);
}

// ---- Rounded rectangles.

void qd_PaintRoundTRect(t_qd *x, const t_rect *r, double ovalwidth, double ovalheight)
{
    if (!ready(x, r))
        return;
    jgraphics_rectangle_rounded(x->q_g, r->x, r->y, r->width, r->height, ovalwidth, ovalheight);
    jgraphics_fill(x->q_g);
}

void qd_PaintRoundRect(t_qd *x, const Rect *r, short ovalwidth, short ovalheight)
{
    if (!ready(x, r))
        return;
    t_rect t = trect_of(r);
    double o = half_pen(x);
    jgraphics_rectangle_rounded(x->q_g, t.x + o, t.y + o, t.width - 2 * o, t.height - 2 * o, ovalwidth, ovalheight);
    // Keeps the path, which a plain fill would use up, so that the stroke can run along the same
    // outline.
    jgraphics_fill_preserve(x->q_g);
    jgraphics_stroke(x->q_g);
}

void qd_FrameRoundRect(t_qd *x, const Rect *r, short ovalwidth, short ovalheight)
{
    if (!ready(x, r))
        return;
    t_rect t = trect_of(r);
    double o = half_pen(x);
    jgraphics_rectangle_rounded(x->q_g, t.x + o, t.y + o, t.width - 2 * o, t.height - 2 * o, ovalwidth, ovalheight);
    jgraphics_set_line_width(x->q_g, x->q_penwidth);
    jgraphics_stroke(x->q_g);
}

// ---- Polygons and regions.

void qd_OpenPoly(t_qd *x)
{
    open_recording(x, QD_RECORD_POLY);
}

void qd_OpenRgn(t_qd *x)
{
    open_recording(x, QD_RECORD_RGN);
}

t_jpath *qd_ClosePoly(t_qd *x)
{
    return close_recording(x, QD_RECORD_POLY);
}

t_jpath *qd_CloseRgn(t_qd *x)
{
    return close_recording(x, QD_RECORD_RGN);
}

void qd_PaintPoly(t_qd *x, const t_jpath *path)
{
    if (!x || !x->q_g)
        return;
    append_path(x, path);
    jgraphics_fill(x->q_g);
}

// Regions and polygons are both recorded as plain paths, so the region calls share the polygon
// code.
void qd_PaintRgn(t_qd *x, const t_jpath *path)
{
    qd_PaintPoly(x, path);
}

void qd_FramePoly(t_qd *x, const t_jpath *path)
{
    if (!x || !x->q_g)
        return;
    append_path(x, path);
    jgraphics_stroke(x->q_g);
}

void qd_FrameRgn(t_qd *x, const t_jpath *path)
{
    qd_FramePoly(x, path);
}

// The box argument is unused. The path must not be painted or framed again after this.
void qd_KillPoly(t_qd *, t_jpath *path)
{
    jgraphics_path_destroy(path);
}

void qd_DisposeRgn(t_qd *, t_jpath *path)
{
    jgraphics_path_destroy(path);
}
