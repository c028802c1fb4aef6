// The "qd" state object and what acts on it outside of shapes: the pen,
// lines (drawn, or added to the path being recorded), the colours and their
// conversions, and the pixels of image surfaces.
#include "jpatcherlib/views/qd/qd.h"

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/box/jbox.h"

namespace {

// Set once by qd_initclass and read by qd_new, which returns null as long as this is null.
t_class *s_qd_class = nullptr;

// The double nearest 1/65535.
constexpr double k_channel = 1.5259021896696422e-05;

// A channel of 0 to 1 as 16 bits: times 65535, plus 0.5, truncated, wrapping
// as 16-bit arithmetic does; a value no whole number can hold gives 0.
unsigned short to_channel(double v)
{
    // 1.0 gives 65535.5 and so 65535; 0.5 gives 32768.0 and so 32768.
    double scaled = v * 65535.0 + 0.5;
    // Written as a negated range test so that NaN, for which both comparisons are false, also ends
    // up here.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0))
        return 0;
    // The step through long makes the wrap well defined, since converting an out-of-range double
    // straight to 16 bits is not. For example 1.5 scales to 98303, which wraps to 98303 - 65536 =
    // 32767.
    return (unsigned short)(long)scaled;
}

// Decides whether pen movements and lines extend the context's current path or are stroked at
// once.
bool recording(const t_qd *x)
{
    return x->q_recording == QD_RECORD_POLY || x->q_recording == QD_RECORD_RGN;
}

} // namespace

void qd_initclass(void)
{
    // A repeated call keeps the class already registered.
    if (s_qd_class)
        return;
    // The class has no constructor of its own; qd_new allocates the object and qd_initialize fills
    // the fields.
    t_class *c = class_new("qd", nullptr, nullptr, sizeof(t_qd), nullptr, 0);
    class_register(gensym("nobox"), c);
    s_qd_class = c;
}

t_qd *qd_new(t_jgraphics *g)
{
    auto *x = s_qd_class ? (t_qd *)object_alloc(s_qd_class) : nullptr;
    if (x)
        qd_initialize(x, g);
    return x;
}

void qd_initialize(t_qd *x, t_jgraphics *g)
{
    if (!x)
        return;
    x->q_penx = x->q_peny = 0;
    x->q_g = g;
    // Only the fields are set here, so until a foreground setter runs, strokes use whatever source
    // the context already has.
    x->q_forecolor = x->q_backcolor = {0, 0, 0, 1};
    x->q_penwidth = x->q_penheight = 1;
    x->q_recording = QD_RECORD_NONE;
    x->q_spare[0] = x->q_spare[1] = 0;
    x->q_spareword = 0;
    x->q_sparesmall[0] = x->q_sparesmall[1] = x->q_sparesmall[2] = 0;
    x->q_opcolor = {0, 0, 0, 0};
}

void qd_copystate(t_qd *dst, const t_qd *src)
{
    if (!dst || !src || dst == src)
        return;
    // q_g and q_spareword are left out. The foreground is copied as a field only, so the context
    // of dst keeps its current source until a foreground setter is called on dst.
    dst->q_penx = src->q_penx;
    dst->q_peny = src->q_peny;
    dst->q_forecolor = src->q_forecolor;
    dst->q_backcolor = src->q_backcolor;
    dst->q_penwidth = src->q_penwidth;
    dst->q_penheight = src->q_penheight;
    dst->q_spare[0] = src->q_spare[0];
    dst->q_spare[1] = src->q_spare[1];
    dst->q_recording = src->q_recording;
    for (int i = 0; i < 3; i++)
        dst->q_sparesmall[i] = src->q_sparesmall[i];
    dst->q_opcolor = src->q_opcolor;
}

// ---- Pen and lines.

void qd_PenNormal(t_qd *x)
{
    qd_PenSize(x, 1, 1);
}

void qd_PenSize(t_qd *x, double width, double height)
{
    if (!x)
        return;
    x->q_penwidth = width;
    x->q_penheight = height;
}

void qd_GetPenSize(t_qd *x, double *width, double *height)
{
    if (!x)
        return;
    // Either result pointer may be null when the caller wants just one of the two values.
    if (width)
        *width = x->q_penwidth;
    if (height)
        *height = x->q_penheight;
}

void qd_GetPenLoc(t_qd *x, double *px, double *py)
{
    if (!x)
        return;
    if (px)
        *px = x->q_penx;
    if (py)
        *py = x->q_peny;
}

void qd_MoveTo(t_qd *x, double px, double py)
{
    if (!x)
        return;
    // Outside recording the context needs no call, because qd_LineSegment starts a fresh path from
    // the pen's stored location.
    if (recording(x))
        jgraphics_move_to(x->q_g, px, py);
    x->q_penx = px;
    x->q_peny = py;
}

void qd_Move(t_qd *x, double dx, double dy)
{
    // The check comes first because the arguments already read the pen from x.
    if (x)
        qd_MoveTo(x, x->q_penx + dx, x->q_peny + dy);
}

void qd_LineTo(t_qd *x, double px, double py)
{
    if (!x)
        return;
    // The recorded line continues the current sub-path. Going through qd_LineSegment would add a
    // move before it and break the outline into separate pieces.
    if (recording(x))
        jgraphics_line_to(x->q_g, px, py);
    else
        qd_LineSegment(x, x->q_penx, x->q_peny, px, py);
    // The pen moves only after the drawing, which needs the old location as its starting point.
    x->q_penx = px;
    x->q_peny = py;
}

void qd_Line(t_qd *x, double dx, double dy)
{
    if (x)
        qd_LineTo(x, x->q_penx + dx, x->q_peny + dy);
}

void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2)
{
    if (!x || !x->q_g)
        return;
    t_jgraphics *g = x->q_g;
    // A recorded segment becomes a sub-path of its own, at the exact points given: the pen's
    // offset and width are not applied, and nothing is stroked.
    if (recording(x)) {
        jgraphics_move_to(g, x1, y1);
        jgraphics_line_to(g, x2, y2);
        return;
    }
    // With a pen width of 3, a line from (10, 20) to (50, 20) is stroked from (11.5, 21.5) to
    // (51.5, 21.5). It covers 20 to 23 down and, with its square caps, 10 to 53 across.
    double o = x->q_penwidth / 2;
    // Drops any path left in the context, which would otherwise be stroked along with this line.
    jgraphics_new_path(g);
    jgraphics_move_to(g, x1 + o, y1 + o);
    jgraphics_line_to(g, x2 + o, y2 + o);
    jgraphics_set_line_width(g, x->q_penwidth);
    // Equal end points count as straight too.
    bool straight = x1 == x2 || y1 == y2;
    jgraphics_set_line_cap(g, straight ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_stroke(g);
}

// ---- Colours.

void qd_SetForeJColor(t_qd *x, const t_jrgba *c)
{
    if (!x || !c)
        return;
    x->q_forecolor = *c;
    // Keeps the context's source in step with the stored foreground; without a context the colour
    // is just remembered.
    if (x->q_g)
        jgraphics_set_source_rgba(x->q_g, c->red, c->green, c->blue, c->alpha);
}

void qd_SetBackJColor(t_qd *x, const t_jrgba *c)
{
    if (x && c)
        x->q_backcolor = *c;
}

void qd_SetOpJColor(t_qd *x, const t_jrgba *c)
{
    if (x && c)
        x->q_opcolor = *c;
}

void qd_GetForeJColor(t_qd *x, t_jrgba *c)
{
    if (x && c)
        *c = x->q_forecolor;
}

void qd_GetBackJColor(t_qd *x, t_jrgba *c)
{
    if (x && c)
        *c = x->q_backcolor;
}

void qd_GetOpJColor(t_qd *x, t_jrgba *c)
{
    if (x && c)
        *c = x->q_opcolor;
}

void qd_RGBForeColor(t_qd *x, const RGBColor *c)
{
    t_jrgba j;
    qd_RGBColorToJRGBA(c, &j);
    // With a null colour the conversion leaves j unset, so it must not be passed on.
    if (c)
        qd_SetForeJColor(x, &j);
}

void qd_RGBBackColor(t_qd *x, const RGBColor *c)
{
    // Converted straight into the field, since the background is not the context's source. A null
    // colour leaves the old one in place.
    if (x)
        qd_RGBColorToJRGBA(c, &x->q_backcolor);
}

void qd_OpColor(t_qd *x, const RGBColor *c)
{
    if (x)
        qd_RGBColorToJRGBA(c, &x->q_opcolor);
}

void qd_GetForeColor(t_qd *x, RGBColor *c)
{
    // A colour set through qd_RGBForeColor comes back unchanged: the 0.5 added before truncation
    // absorbs the rounding of the two conversions.
    if (x)
        qd_JRGBAToRGBColor(&x->q_forecolor, c);
}

void qd_GetBackColor(t_qd *x, RGBColor *c)
{
    if (x)
        qd_JRGBAToRGBColor(&x->q_backcolor, c);
}

void qd_GetPortOpColor(t_qd *x, RGBColor *c)
{
    if (x)
        qd_JRGBAToRGBColor(&x->q_opcolor, c);
}

void qd_BoxcolorIndexForeColor(t_qd *x, long index)
{
    t_jrgba c;
    set_jrgba_from_boxcolor_index(index, &c);
    // Going through the setter updates both the stored foreground and the context's source.
    qd_SetForeJColor(x, &c);
}

void qd_IndexForeColor(t_qd *x, long index)
{
    t_jrgba c;
    set_jrgba_from_palette_index(index, &c);
    qd_SetForeJColor(x, &c);
}

void qd_IndexBackColor(t_qd *x, long index)
{
    if (x)
        set_jrgba_from_palette_index(index, &x->q_backcolor);
}

void qd_Black(t_qd *x)
{
    const t_jrgba black = {0, 0, 0, 1};
    qd_SetForeJColor(x, &black);
}

void qd_White(t_qd *x)
{
    const t_jrgba white = {1, 1, 1, 1};
    qd_SetForeJColor(x, &white);
}

void qd_RGBColorToJRGBA(const RGBColor *c, t_jrgba *out)
{
    if (!c || !out)
        return;
    *out = {c->red * k_channel, c->green * k_channel, c->blue * k_channel, 1};
}

void qd_JRGBAToRGBColor(const t_jrgba *c, RGBColor *out)
{
    if (!c || !out)
        return;
    out->red = to_channel(c->red);
    out->green = to_channel(c->green);
    out->blue = to_channel(c->blue);
}

// ---- Pixels.

void qd_SetCPixel(t_jsurface *s, short px, short py, const RGBColor *c)
{
    if (!s || !c)
        return;
    t_jrgba j;
    // The conversion gives alpha 1, so the pixel is written opaque.
    qd_RGBColorToJRGBA(c, &j);
    jgraphics_image_surface_set_pixel(s, px, py, j);
}

void qd_GetCPixel(t_jsurface *s, double px, double py, RGBColor *c)
{
    if (!s || !c)
        return;
    // Zeroed first, so that black is reported if the surface call writes nothing.
    t_jrgba j{};
    // The casts truncate toward zero: 3.9 reads pixel 3, and -0.5 reads pixel 0.
    jgraphics_image_surface_get_pixel(s, (long)px, (long)py, &j);
    qd_JRGBAToRGBColor(&j, c);
}
