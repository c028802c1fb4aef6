// Drawing patch cords: the table of painters by connection type, the
// connection type itself, the default and typed painters with the selection
// halo, the pulse phases' widths and colours, and the probe hooks that ask
// the object at a cord's source for the value it sends. The cord's cached
// path (jpatchline_path.cpp) is only appended here, never rebuilt unless it
// was dropped.
#include "jpatcherlib/patcher/cords/jpatchline_paint.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "core/kernel/containers/attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/cords/jpatchline.h"
#include "jpatcherlib/patcher/cords/jpatchline_geometry.h"

// Each cord points to a table record holding its painter and bounds margin, or to none.
// jpatchline_initpaintmethod picks that record from the type at the cord's ports, and
// jpatchline_paint goes through it, falling back to a thin plain line that can pulse. It must
// therefore run again whenever the ports or pl_defpaintmethod change, since painting does not look
// at the type itself. The probe messages go the other way: they trace the outlet back to the
// object feeding it and call a method there whose name is built from the same type.
struct t_jpatchline_paintentry {
    t_jpatchline_paintfn fn;
    double width;
    double margin;
};

namespace {

// The halo over a selected cord and the colours fixed by type.
constexpr t_jrgba k_halo = {0, 0.2, 0.8, 0.2};
constexpr t_jrgba k_selected_signal = {230 / 255.0, 191 / 255.0, 14 / 255.0, 1};
constexpr t_jrgba k_selected_matrix = {0.9, 0.5, 0.9, 1};
constexpr t_jrgba k_texture = {142 / 255.0, 198 / 255.0, 243 / 255.0, 1};
constexpr t_jrgba k_selected_texture = {243 / 255.0, 181 / 255.0, 83 / 255.0, 1};
constexpr double k_pulse_red = 0.866, k_pulse_green = 0.274, k_pulse_blue = 0.321;
constexpr double k_halo_width = 7;

// s_jpatchline_sym2paintmethod: entries live as long as the process, so the
// entry a cord points to stays valid when its type is registered again.
std::unordered_map<t_symbol *, std::unique_ptr<t_jpatchline_paintentry>> &paint_table()
{
    // Built on first use, so a type can be registered at any point of start-up. Records are
    // allocated apart from the table, so its growth does not move them.
    static std::unordered_map<t_symbol *, std::unique_ptr<t_jpatchline_paintentry>> table;
    return table;
}

t_jpatchline_paintentry *entry_of(t_symbol *type)
{
    auto &table = paint_table();
    // A null type and an unregistered one both give null, which selects the plain line.
    auto found = type ? table.find(type) : table.end();
    return found == table.end() ? nullptr : found->second.get();
}

t_jgraphics *view_context(t_object *view)
{
    // The hook may be unset; the null context returned then makes the painters draw nothing.
    auto context = drawing_seam().view_jgraphics;
    return context && view ? context(view) : nullptr;
}

// Appends the cached path as the context's current path.
bool append_path(t_jpatchline *l, t_jgraphics *g)
{
    // The rebuild can end without a path, hence the second test.
    if (!l->pl_path)
        jpatchline_updatepath(l);
    if (!l->pl_path)
        return false;
    // Starts afresh, so that no leftover path in the context is stroked along with the cord.
    jgraphics_new_path(g);
    jgraphics_append_path(g, l->pl_path->c_path);
    return true;
}

// The shared steps of the typed painters: a base line in base, then a
// dashed overlay in the cord's colour (its alpha scaled when not selected).
// The context's state is kept around them, so that the dash does not reach
// the halo drawn afterwards.
void paint_typed(t_jpatchline *l, t_object *view, long selected, const t_jrgba &base, double dash, double alpha)
{
    t_jgraphics *g = view_context(view);
    if (!g || !append_path(l, g))
        return;
    jgraphics_save(g);
    jgraphics_set_line_width(g, 3);
    jgraphics_set_source_jrgba(g, &base);
    // Keeps the path for the dashed stroke below, which then uses it up.
    jgraphics_stroke_preserve(g);
    // Dashes and gaps have equal length, so the base colour shows through the gaps.
    const double dashes[2] = {dash, dash};
    jgraphics_set_dash(g, dashes, 2, 0);
    t_jrgba overlay;
    jpatchline_get_color(l, &overlay);
    // With alpha 0.75, an opaque cord colour is laid over the base at 0.75; a selected cord keeps
    // its full alpha.
    if (!selected)
        overlay.alpha *= alpha;
    jgraphics_set_source_jrgba(g, &overlay);
    jgraphics_stroke(g);
    jgraphics_restore(g);
}

void jpatchline_paint_signal(t_jpatchline *l, t_object *view, long selected)
{
    // jpatchline_getsignalcolor leaves the colour alone when the cord has no patcher, so the
    // selected colour doubles as the fallback.
    t_jrgba base = k_selected_signal;
    if (!selected)
        jpatchline_getsignalcolor(l, &base);
    paint_typed(l, view, selected, base, 3, 0.75);
}

void jpatchline_paint_ruv_matrix(t_jpatchline *l, t_object *view, long selected)
{
    t_jrgba base = k_selected_matrix;
    if (!selected)
        jpatchline_getmatrixcolor(l, &base);
    paint_typed(l, view, selected, base, 1.5, 0.75);
}

void jpatchline_paint_ruv_gl_texture(t_jpatchline *l, t_object *view, long selected)
{
    // Both base colours are fixed here; unlike the other two typed painters, no patcher default is
    // asked for.
    paint_typed(l, view, selected, selected ? k_selected_texture : k_texture, 1.5, 0.7);
}

void register_defaults()
{
    // Runs once, from class set-up or from the first choice of a painter. A replacement for one of
    // these three types must be registered after that, or this overwrites it.
    static bool done = false;
    if (done)
        return;
    done = true;
    jpatchline_addpaintmethod(gensym("signal"), jpatchline_paint_signal, 3, 3);
    jpatchline_addpaintmethod(gensym("ruv_matrix"), jpatchline_paint_ruv_matrix, 3, 3);
    jpatchline_addpaintmethod(gensym("ruv_gl_texture"), jpatchline_paint_ruv_gl_texture, 3, 3);
}

double decrease_clamp(double v, double by)
{
    return std::max(0.0, v - by);
}

// The traced source of the cord's outlet: its type, owner and position.
t_symbol *traced_source(t_jpatchline *l, t_object **owner, long *index)
{
    *owner = nullptr;
    *index = 0;
    // A pending cord may have no source box, and a box may be gone or hold no object; each case
    // counts as no source.
    if (!l->pl_box1 || !object_isalive(l->pl_box1) || !jbox_getobject(l->pl_box1) || !l->pl_outlet)
        return nullptr;
    t_symbol *type = outlet_gets2((t_outlet *)l->pl_outlet, owner, index);
    // The test above covers only the box, so the owner found by tracing needs its own liveness
    // check.
    return type && *owner && object_isalive(*owner) ? type : nullptr;
}

// The source's probe method named after the type and suffix, or null.
method probe_method(t_object *owner, t_symbol *type, const char *suffix)
{
    char name[256];
    // snprintf returns the full length wanted, so a name that does not fit is refused instead of
    // being looked up cut short. "signal" with "probevalue" gives "signal_probevalue".
    if (snprintf(name, sizeof name, "%s_%s", type->s_name, suffix) >= (int)sizeof name)
        return nullptr;
    return zgetfn(owner, gensym(name));
}

void call_probe(t_jpatchline *l, const char *suffix)
{
    t_object *owner;
    long index;
    t_symbol *type = traced_source(l, &owner, &index);
    if (!type)
        return;
    if (method m = probe_method(owner, type, suffix))
        ((void (*)(t_object *))m)(owner);
}

void msg_startprobe(t_jpatchline *l, long *result)
{
    // Set even when the source has no startprobe method; jpatchline_endprobe acts only while this
    // is set.
    l->pl_probing = 1;
    call_probe(l, "startprobe");
    if (result)
        *result = 0;
}

void msg_getprobevalue(t_jpatchline *l, void *, long *count, t_atom *atoms)
{
    t_object *owner;
    long index;
    // Starts as a failure, so a missing source or method counts as one; only a method that stores
    // 0 here delivers a value.
    long result = -1;
    if (t_symbol *type = traced_source(l, &owner, &index))
        if (method m = probe_method(owner, type, "probevalue"))
            ((void (*)(t_object *, long, long, long *, long *, t_atom *))m)(owner, -1, index, &result, count,
                                                                             atoms);
    // On failure the caller sees zero atoms, whatever the method wrote to count.
    if (result != 0 && count)
        *count = 0;
}

void msg_pulsate(t_jpatchline *l, long flag)
{
    l->pl_pulsate = flag ? 1 : 0;
    jpatcher_linenotify(l->pl_patcher, l, gensym("pulsate"));
}

t_err set_defpaintmethod(t_object *x, t_attr *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_GENERIC;
    t_symbol *s = atom_getsym(av);
    ((t_jpatchline *)x)->pl_defpaintmethod = s && *s->s_name ? s : nullptr;
    // The new default may change which record applies, so it is looked up again at once.
    jpatchline_initpaintmethod((t_jpatchline *)x);
    return ERR_NONE;
}

} // namespace

void jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintfn fn, double width, double margin)
{
    if (!type)
        return;
    // An existing record is overwritten in place, so cords already pointing to it use the new
    // painter at their next paint.
    auto &slot = paint_table()[type];
    if (!slot)
        slot = std::make_unique<t_jpatchline_paintentry>();
    *slot = {fn, width, margin};
}

t_symbol *jpatchline_gettype(t_jpatchline *l)
{
    if (!l)
        return nullptr;
    // The outlet decides when there is one; the inlet's type serves only a cord without a source
    // port.
    if (l->pl_outlet) {
        t_object *owner;
        long index;
        return outlet_gets2((t_outlet *)l->pl_outlet, &owner, &index);
    }
    // The class is checked before the cast, because i_type exists only in a real inlet.
    if (l->pl_inlet && object_isalive(l->pl_inlet) && ob_class(l->pl_inlet) == inlet_getclass())
        return ((t_inlet *)l->pl_inlet)->i_type;
    return nullptr;
}

void jpatchline_initpaintmethod(t_jpatchline *l)
{
    if (!l)
        return;
    register_defaults();
    t_symbol *type = jpatchline_gettype(l);
    // The default stands in only when the ports give no type. A port type without a record still
    // gets the plain line, not the default's painter.
    if (!type)
        type = l->pl_defpaintmethod;
    t_jpatchline_paintentry *entry = entry_of(type);
    // An unchanged record keeps the cached path, sparing a rebuild.
    if (entry != l->pl_paintentry) {
        l->pl_paintentry = entry;
        jpatchline_droppath(l);   // the margin of its bounds changes with it
    }
}

double jpatchline_paintmargin(t_jpatchline *l)
{
    return l && l->pl_paintentry ? ((t_jpatchline_paintentry *)l->pl_paintentry)->margin : 7;
}

void jpatchline_paint(t_jpatchline *l, t_object *view, long selected)
{
    t_jgraphics *g = l ? view_context(view) : nullptr;
    if (!g)
        return;
    if (!l->pl_path)
        jpatchline_updatepath(l);
    if (!l->pl_path)
        return;
    if (auto *entry = (t_jpatchline_paintentry *)l->pl_paintentry) {
        // A record may have no function; the cord itself is then not drawn, but the halo still is.
        if (entry->fn)
            entry->fn(l, view, selected);
    } else {
        t_jrgba colour;
        double width = 1;
        // Pulsing shows only on cords without a record; typed painters ignore it.
        if (l->pl_pulsate) {
            jpatchline_get_pulsecolor(l, &colour);
            width = jpatchline_get_pulsewidth(l);
        } else {
            jpatchline_get_color(l, &colour);
        }
        append_path(l, g);
        jgraphics_set_line_width(g, width);
        jgraphics_set_source_jrgba(g, &colour);
        jgraphics_stroke(g);
    }
    if (selected) {
        // The painters' strokes have used up the path, so it is appended again. The halo comes
        // last and is translucent, leaving the cord visible beneath it.
        append_path(l, g);
        jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
        jgraphics_set_line_width(g, k_halo_width);
        jgraphics_set_source_jrgba(g, &k_halo);
        jgraphics_stroke(g);
    }
}

void jpatchline_getsignalcolor(t_jpatchline *l, t_jrgba *color)
{
    // Without a patcher the colour stays untouched, so callers must fill it in first.
    if (l && color && l->pl_patcher)
        *color = l->pl_patcher->p_default_sigplcolor;
}

void jpatchline_getmatrixcolor(t_jpatchline *l, t_jrgba *color)
{
    if (l && color && l->pl_patcher)
        *color = l->pl_patcher->p_default_matrixplcolor;
}

long jpatchline_get_pulsate(t_jpatchline *l)
{
    return l ? l->pl_pulsate : 0;
}

long jpatchline_get_pulsephase(t_jpatchline *l)
{
    return l ? l->pl_pulsephase : 0;
}

void jpatchline_set_pulsephase(t_jpatchline *l, long phase)
{
    // Adding 6 before the second remainder brings negative phases into 0 to 5: -1 becomes 5, and 7
    // becomes 1.
    if (l)
        l->pl_pulsephase = (char)(((phase % 6) + 6) % 6);
}

double jpatchline_get_pulsewidth(t_jpatchline *l)
{
    long p = jpatchline_get_pulsephase(l);
    // Phases 0 to 5 give widths 1, 2, 3, 4, 2, 1.
    return p < 4 ? p + 1 : 6 - p;
}

void jpatchline_get_pulsecolor(t_jpatchline *l, t_jrgba *color)
{
    if (!l || !color)
        return;
    double width = jpatchline_get_pulsewidth(l);
    // Phases 0 and 5 show the cord's stored colour, so the pulse begins and ends on it.
    if (width == 1) {
        *color = l->pl_color;
        return;
    }
    // The red darkens as the cord widens: width 4 gives k = 0.15 and so (0.716, 0.124, 0.171),
    // with the cord's own alpha.
    double k = (width - 1) * 0.05;
    *color = {decrease_clamp(k_pulse_red, k), decrease_clamp(k_pulse_green, k), decrease_clamp(k_pulse_blue, k),
              l->pl_color.alpha};
}

void jpatchline_endprobe(t_jpatchline *l)
{
    // Ending a probe that was never started, or ending it twice, does nothing, so the source gets
    // no unmatched endprobe.
    if (!l || !l->pl_probing)
        return;
    call_probe(l, "endprobe");
    l->pl_probing = 0;
}

void jpatchline_paint_addto(t_class *c)
{
    register_defaults();
    // ATOMTYPE_CANT marks methods taking raw C arguments, which must not be called from a patcher
    // message; pulsate takes a plain integer.
    class_addmethod(c, (method)jpatchline_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_pulsate, "pulsate", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)msg_startprobe, "startprobe", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)msg_getprobevalue, "getprobevalue", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)jpatchline_endprobe, "endprobe", ATOMTYPE_CANT, 0);
    // The attribute has its own setter because storing the symbol alone would leave the old
    // painter in place.
    jpatcher_class_addattr(c, "defpaintmethod", "symbol", 1, 0, nullptr, (method)set_defpaintmethod,
                           (long)offsetof(struct _jpatchline, pl_defpaintmethod));
}
