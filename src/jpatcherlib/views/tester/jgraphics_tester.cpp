// The demonstration box's class: its record, messages that select a sample,
// read a picture, build the transform and the pattern, and its paint and
// cursor. Selecting and transforming only ask for a redraw; everything is
// drawn in "paint".
#include "jpatcherlib/views/tester/jgraphics_tester.h"
#include "jpatcherlib/views/tester/jgraphics_tester_internal.h"

#include <cmath>
#include <cstring>

#include "core/files/io/filedialog.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/defer.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/images/jsvg.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

namespace {

using Tester = t_jgraphics_tester;

// Set once by jgraphics_tester_initclass; tester_new allocates its records from it.
t_class *s_class = nullptr;
// A sample's signature has no room for the box, so tester_paint leaves it here for the length of
// the sample call. At other times it is null.
Tester *s_current = nullptr;

constexpr double k_degrees = 3.14159265358979323846 / 180;

// The class's flags and the boxes'.
constexpr long k_classflags = BOXFLAG_FIXWIDTH;
constexpr long k_boxflags = BOXFLAG_DRAWFIRSTIN | 0x8 | BOXFLAG_GROWBOTH | BOXFLAG_CANHILITE;

// Lets messages be sent with trailing arguments left off; the index must not be negative.
double float_at(long ac, t_atom *av, long i, double missing)
{
    return i < ac ? atom_getfloat(av + i) : missing;
}

void redraw(Tester *x)
{
    jbox_redraw(&x->t_box);
}

// ---- The gradient.

void free_pattern(Tester *x)
{
    if (x->t_pattern)
        jgraphics_pattern_destroy(x->t_pattern);
    // Cleared so that a second call, or a rebuild that ends without a pattern, doesn't destroy the
    // same one twice.
    x->t_pattern = nullptr;
}

// Rebuilds the gradient from the geometry and stops kept in the record, so the two may arrive in
// either order. With fewer than two stops there is no pattern: after "setpattern linear" nothing
// is painted until the second stop arrives.
void setupgradient(Tester *x)
{
    free_pattern(x);
    if (x->t_stopcount < 2)
        return;
    const double *gr = x->t_gradient;
    // The linear form skips slots 2 and 5, which hold the radii, so both kinds share one layout.
    x->t_pattern = x->t_radial ? jgraphics_pattern_create_radial(gr[0], gr[1], gr[2], gr[3], gr[4], gr[5])
                               : jgraphics_pattern_create_linear(gr[0], gr[1], gr[3], gr[4]);
    // The pattern is part of the loop's condition because its creation may have given null.
    for (long i = 0; x->t_pattern && i < x->t_stopcount; i++) {
        // Stop 2, the third, begins at element 10 of the array.
        const double *s = x->t_stops + 5 * i;
        jgraphics_pattern_add_color_stop_rgba(x->t_pattern, s[0], s[1], s[2], s[3], s[4]);
    }
}

// Tells a gradient, which depends on the stops, from a solid colour, which doesn't.
bool is_gradient(Tester *x)
{
    if (!x->t_pattern)
        return false;
    t_jgraphics_pattern_type type = jgraphics_pattern_get_type(x->t_pattern);
    return type == JGRAPHICS_PATTERN_TYPE_LINEAR || type == JGRAPHICS_PATTERN_TYPE_RADIAL;
}

// ---- Messages.

void tester_setmouse(Tester *x, t_atom_long cursor)
{
    // Stored without a check; it takes effect the next time the mouse enters the box.
    x->t_cursor = (long)cursor;
}

void tester_int(Tester *x, t_atom_long n)
{
    // A number out of range is ignored and the present sample stays. This bound must match the
    // length of k_tester_samples.
    if (n < 0 || n >= JGRAPHICS_TESTER_SAMPLES)
        return;
    x->t_sample = k_tester_samples[n];
    redraw(x);
}

void tester_paintmeth(Tester *x, t_symbol *s)
{
    // Names other than "rectangle" deselect, leaving just the pattern, if there is one.
    x->t_sample = s == gensym("rectangle") ? k_tester_samples[0] : nullptr;
    redraw(x);
}

// Needs at least one character before the extension: "a.svg" has five and passes, ".svg" has four
// and doesn't. Case is ignored.
bool is_svg_name(const char *name)
{
    size_t n = strlen(name);
    return n >= 5 && strcasecmp(name + n - 4, ".svg") == 0;
}

// Does the work of "read" once deferred. The new picture is loaded into a local first and replaces
// the old one when that worked, so a failed read keeps the earlier picture and sample.
void tester_doread(Tester *x, t_symbol *, long ac, t_atom *av)
{
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    // A name given is looked up in the search path; without one the user is asked through a
    // dialog.
    if (ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL) {
        strncpy_zero(name, atom_getsym(av)->s_name, MAX_FILENAME_CHARS);
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
            object_error((t_object *)x, "%s: can't find file", name);
            return;
        }
    } else if (open_dialog(name, &path, &type, nullptr, 0) != 0) {
        // A cancelled dialog changes nothing and posts no error.
        return;
    }
    if (is_svg_name(name)) {
        t_jsvg *svg = jsvg_create_from_file(name, path);
        if (!svg)
            return;
        jsvg_destroy(x->t_svg);
        x->t_svg = svg;
        // Selecting the sample is what makes the picture show. An image read earlier stays owned
        // by the box until another image replaces it or the box is freed.
        x->t_sample = jgraphics_tester_svg;
    } else {
        t_jsurface *image = jgraphics_image_surface_create_from_file(name, path);
        if (!image)
            return;
        if (x->t_image)
            jgraphics_surface_destroy(x->t_image);
        x->t_image = image;
        x->t_sample = jgraphics_tester_image;
    }
    redraw(x);
}

void tester_read(Tester *x, t_symbol *s, long ac, t_atom *av)
{
    // Queued at low priority on the main thread, because the message may come from the scheduler,
    // where a dialog or file access must not run.
    defer_low(x, (method)tester_doread, s, (short)ac, av);
}

void tester_identity(Tester *x)
{
    jgraphics_matrix_init_identity(&x->t_matrix);
    redraw(x);
}

// Adds to the matrix built so far, so the result depends on the order of the messages; "identity"
// starts over.
void tester_translate(Tester *x, double tx, double ty)
{
    jgraphics_matrix_translate(&x->t_matrix, tx, ty);
    redraw(x);
}

void tester_scale(Tester *x, double sx, double sy)
{
    jgraphics_matrix_scale(&x->t_matrix, sx, sy);
    redraw(x);
}

// The angle is in degrees. With no centre given cx and cy are 0 and the two translations change
// nothing.
void tester_rotate(Tester *x, t_symbol *, long ac, t_atom *av)
{
    double angle = float_at(ac, av, 0, 0), cx = float_at(ac, av, 1, 0), cy = float_at(ac, av, 2, 0);
    jgraphics_matrix_translate(&x->t_matrix, -cx, -cy);
    jgraphics_matrix_rotate(&x->t_matrix, angle * k_degrees);
    jgraphics_matrix_translate(&x->t_matrix, cx, cy);
    redraw(x);
}

void tester_patternidentity(Tester *x)
{
    jgraphics_matrix_init_identity(&x->t_patternmatrix);
    redraw(x);
}

void tester_patterntranslate(Tester *x, double tx, double ty)
{
    jgraphics_matrix_translate(&x->t_patternmatrix, tx, ty);
    redraw(x);
}

void tester_patternscale(Tester *x, double sx, double sy)
{
    jgraphics_matrix_scale(&x->t_patternmatrix, sx, sy);
    redraw(x);
}

void tester_patternrotate(Tester *x, double angle)
{
    jgraphics_matrix_rotate(&x->t_patternmatrix, angle * k_degrees);
    redraw(x);
}

void tester_setpattern(Tester *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1)
        return;
    // The old pattern goes whatever follows, so a first argument that is neither a float nor one
    // of the two names, a whole number included, leaves the box without one. The colour stops
    // survive and serve the next gradient.
    free_pattern(x);
    if (atom_gettype(av) == ATOMTYPE_FLOAT) {
        // Missing colour parts are 0, but a missing alpha is 1, so three numbers give an opaque
        // colour.
        x->t_pattern = jgraphics_pattern_create_rgba(float_at(ac, av, 0, 0), float_at(ac, av, 1, 0),
                                                     float_at(ac, av, 2, 0), float_at(ac, av, 3, 1));
    } else if (atom_gettype(av) == ATOMTYPE_SYMBOL &&
               (atom_getsym(av) == gensym("linear") || atom_getsym(av) == gensym("radial"))) {
        x->t_radial = atom_getsym(av) == gensym("radial");
        double *gr = x->t_gradient;
        if (x->t_radial) {
            // Arguments 1 to 6 fill the slots in order. The radii, in slots 2 and 5, default to 1
            // and the coordinates to 0.
            for (int i = 0; i < 6; i++)
                gr[i] = float_at(ac, av, i + 1, i == 2 || i == 5 ? 1 : 0);
        } else {
            // Four arguments go to slots 0, 1, 3 and 4: "linear 0 0 0 1" sets y2, in slot 4, to 1.
            gr[0] = float_at(ac, av, 1, 0);
            gr[1] = float_at(ac, av, 2, 0);
            gr[3] = float_at(ac, av, 3, 0);
            gr[4] = float_at(ac, av, 4, 0);
        }
        setupgradient(x);
    }
    redraw(x);
}

void tester_addcolorstop(Tester *x, t_symbol *, long ac, t_atom *av)
{
    // Room for one stop more. If this fails, the old array and its count are still valid and the
    // message has no effect.
    auto *grown = (double *)sysmem_resizeptr(x->t_stops, (long)sizeof(double) * 5 * (x->t_stopcount + 1));
    if (!grown)
        return;
    x->t_stops = grown;
    // The count rises after the address is taken: with two stops present the new one is written at
    // element 10 and the count becomes 3.
    double *stop = x->t_stops + 5 * x->t_stopcount++;
    // Missing values become 0, except alpha, the fifth, which becomes 1.
    for (int i = 0; i < 5; i++)
        stop[i] = float_at(ac, av, i, i == 4 ? 1 : 0);
    setupgradient(x);
    redraw(x);
}

void tester_clearcolorstops(Tester *x)
{
    sysmem_freeptr(x->t_stops);
    x->t_stops = nullptr;
    x->t_stopcount = 0;
    // With no stops left the rebuild merely frees the gradient. A solid colour doesn't depend on
    // the stops and is kept.
    if (is_gradient(x))
        setupgradient(x);
    redraw(x);
}

void tester_autoscale(Tester *x, t_atom_long on)
{
    x->t_autoscale = (long)on;
    redraw(x);
}

void tester_size(Tester *x, t_atom_long width, t_atom_long height)
{
    t_size size = {(double)width, (double)height};
    jbox_set_size(&x->t_box, &size);
    redraw(x);
}

// Stores without asking for a redraw. The index is not checked; the four callers pass 0 to 3.
void tester_param(Tester *x, int index, double v)
{
    x->t_param[index] = v;
}

void tester_param1(Tester *x, double v)
{
    tester_param(x, 0, v);
}

void tester_param2(Tester *x, double v)
{
    tester_param(x, 1, v);
}

void tester_param3(Tester *x, double v)
{
    tester_param(x, 2, v);
}

void tester_param4(Tester *x, double v)
{
    tester_param(x, 3, v);
}

// ---- The box protocol.

void tester_paint(Tester *x, t_object *view)
{
    // Without a context or the box's rectangle in this view there is nothing to draw on or to size
    // the sample by.
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g || jbox_get_rect_for_view(&x->t_box, view, &r) != 0)
        return;
    t_jmatrix transform = x->t_matrix;
    // Scaling to the box is done either here or by the sample, not both. Under autoscale the
    // sample is told 1 by 1 and this matrix does the enlarging; otherwise it gets the real size.
    // In a box 128 wide with no other transform, 0.5 lands at 64 both ways.
    if (x->t_autoscale) {
        t_jmatrix scale;
        jgraphics_matrix_init_scale(&scale, r.width, r.height);
        jgraphics_matrix_multiply(&transform, &scale, &x->t_matrix);
    }
    // Before the view's own matrix, which places the box and zooms it.
    jgraphics_transform(g, &transform);
    if (x->t_pattern) {
        // Set at each paint because the matrix is kept apart from the pattern: a pattern rebuilt
        // since the last paint doesn't carry it yet.
        jgraphics_pattern_set_matrix(x->t_pattern, &x->t_patternmatrix);
        jgraphics_set_source(g, x->t_pattern);
        jgraphics_paint(g);
    }
    if (!x->t_sample)
        return;
    // Samples that set no colour rely on black; without this they would draw with the pattern as
    // their source.
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_tester_setcurrent(x);
    if (x->t_autoscale)
        x->t_sample(g, 1, 1);
    else
        x->t_sample(g, r.width, r.height);
    jgraphics_tester_setcurrent(nullptr);
}

// The drawn cursor: a translucent red disc ringed in black.
t_jsurface *drawn_cursor(void)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
    t_jgraphics *g = s ? jgraphics_create(s) : nullptr;
    // Without a context the surface is still returned, undrawn, or null if there is none; the
    // caller tests for that.
    if (!g)
        return s;
    // Radius 15 about the middle of 32 leaves room for the outline, which reaches 15.5.
    jgraphics_arc(g, 16, 16, 15, 0, 2 * 3.14159265358979323846);
    jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    // The context is finished with before its surface is handed to the caller, who owns it.
    jgraphics_destroy(g);
    return s;
}

// A setting of 0 or more names a standard cursor and -2 the drawn one; -1 falls through and leaves
// the cursor alone.
void tester_mouseenter(Tester *x, t_object *view, t_pt, long)
{
    if (x->t_cursor >= 0) {
        jmouse_setcursor(view, (t_object *)x, x->t_cursor);
    } else if (x->t_cursor == -2) {
        t_jsurface *s = drawn_cursor();
        if (s) {
            // The hot spot 16, 16 is the centre of the disc.
            jmouse_setcursor_surface(view, (t_object *)x, s, 16, 16);
            // A new surface is made at each entry, so it has to be released here.
            jgraphics_surface_destroy(s);
        }
    }
}

void *tester_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = (Tester *)object_alloc(s_class);
    if (!x)
        return nullptr;
    jbox_new(&x->t_box, k_boxflags, ac, av);
    x->t_box.b_heldobject = (t_object *)x;
    // Has to be set, because 0 would already stand for a standard cursor.
    x->t_cursor = -1;
    x->t_sample = nullptr;
    // Both matrices must start as identities; one full of zeros would squash everything to a
    // point.
    jgraphics_matrix_init_identity(&x->t_matrix);
    jgraphics_matrix_init_identity(&x->t_patternmatrix);
    // Comes last, as the box may be drawn from here on and painting reads the fields set above.
    jbox_ready(&x->t_box);
    return x;
}

void tester_free(Tester *x)
{
    // The box is taken down before the pattern and pictures its paint method uses.
    jbox_free(&x->t_box);
    free_pattern(x);
    if (x->t_image)
        jgraphics_surface_destroy(x->t_image);
    jsvg_destroy(x->t_svg);
    sysmem_freeptr(x->t_stops);
}

} // namespace

t_jgraphics_tester *jgraphics_tester_current(void)
{
    return s_current;
}

void jgraphics_tester_setcurrent(t_jgraphics_tester *x)
{
    s_current = x;
}

void jgraphics_tester_initclass(void)
{
    // Makes a second call harmless; the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("jgraphics_tester", (method)tester_new, (method)tester_free, sizeof(Tester), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, k_classflags);
    // Short names for the argument types below. CANT marks the methods called from C with
    // pointers, which can't be sent as messages in a patcher.
    constexpr short CANT = ATOMTYPE_CANT, L = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, G = ATOMTYPE_GIMME;
    class_addmethod(c, (method)tester_paint, "paint", CANT, 0);
    class_addmethod(c, (method)tester_mouseenter, "mouseenter", CANT, 0);
    class_addmethod(c, (method)tester_setmouse, "setmouse", L, 0);
    class_addmethod(c, (method)tester_int, "int", L, 0);
    class_addmethod(c, (method)tester_paintmeth, "paintmeth", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)tester_read, "read", G, 0);
    class_addmethod(c, (method)tester_identity, "identity", 0);
    class_addmethod(c, (method)tester_translate, "translate", F, F, 0);
    class_addmethod(c, (method)tester_scale, "scale", F, F, 0);
    class_addmethod(c, (method)tester_rotate, "rotate", G, 0);
    class_addmethod(c, (method)tester_patternidentity, "patternidentity", 0);
    class_addmethod(c, (method)tester_patterntranslate, "patterntranslate", F, F, 0);
    class_addmethod(c, (method)tester_patternscale, "patternscale", F, F, 0);
    class_addmethod(c, (method)tester_patternrotate, "patternrotate", F, 0);
    class_addmethod(c, (method)tester_setpattern, "setpattern", G, 0);
    class_addmethod(c, (method)tester_addcolorstop, "addcolorstop", G, 0);
    class_addmethod(c, (method)tester_clearcolorstops, "clearcolorstops", 0);
    class_addmethod(c, (method)tester_autoscale, "autoscale", L, 0);
    class_addmethod(c, (method)tester_size, "size", L, L, 0);
    class_addmethod(c, (method)tester_param1, "param1", F, 0);
    class_addmethod(c, (method)tester_param2, "param2", F, 0);
    class_addmethod(c, (method)tester_param3, "param3", F, 0);
    class_addmethod(c, (method)tester_param4, "param4", F, 0);
    class_register(gensym("box"), c);
    // A box made without a rectangle of its own is 128 by 128.
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 128. 128.");
    s_class = c;
}
