// The mgraphics object: its drawing messages, each one entry of a table
// that names the drawing-context call, how many numbers it takes, how they
// convert from relative units and whether autofill fills the shape; its
// queries; "init" and "redraw". Plug-in box classes make it by name.
#include "jpatcherlib/views/mgraphics/mgraphics.h"

#include <cstddef>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/box/jbox_order.h"

namespace {

constexpr int k_max_args = 6;

using t_convert = void (*)(t_mgraphics *x, double *v);
using t_direct = void (*)(t_mgraphics *x, t_symbol *s, long ac, t_atom *av);

struct t_jgraphics_method_info {
    t_symbol *name;
    void *jgraphics_fn;   // called with the context and argcount doubles
    t_convert convert_fn;
    t_direct direct_fn;
    int argcount;
    int fillflag;
};

t_class *s_mgraphics_class = nullptr;
std::vector<t_jgraphics_method_info> s_methods;   // made once at set-up, read-only after

// ---- Relative units.

double width_of(const t_mgraphics *x)
{
    return (double)x->size[0];
}

double height_of(const t_mgraphics *x)
{
    return (double)x->size[1];
}

double horz_to_absolute(const t_mgraphics *x, double v)
{
    double w = width_of(x), a = w / height_of(x);
    return w * (a + v) / (2.0 * a);
}

double vert_to_absolute(const t_mgraphics *x, double v)
{
    return (1.0 - v) * height_of(x) * 0.5;
}

double scale_to_absolute(const t_mgraphics *x, double v)
{
    return height_of(x) * v * 0.5;
}

double horz_to_relative(const t_mgraphics *x, double v)
{
    double w = width_of(x), a = w / height_of(x);
    return 2.0 * a * v / w - a;
}

double vert_to_relative(const t_mgraphics *x, double v)
{
    return -(2.0 * v / height_of(x) - 1.0);
}

// The conversions of the table's entries: H horizontal, V vertical, S length.
template <char... kinds> void convert(t_mgraphics *x, double *v)
{
    int i = 0;
    for (char k : {kinds...}) {
        if (k == 'H')
            v[i] = horz_to_absolute(x, v[i]);
        else if (k == 'V')
            v[i] = vert_to_absolute(x, v[i]);
        else if (k == 'S')
            v[i] = scale_to_absolute(x, v[i]);
        i++;
    }
}

void call_with_doubles(void *fn, t_jgraphics *g, const double *a, int n)
{
    using D = double;
    switch (n) {
    case 0:
        return ((void (*)(t_jgraphics *))fn)(g);
    case 1:
        return ((void (*)(t_jgraphics *, D))fn)(g, a[0]);
    case 2:
        return ((void (*)(t_jgraphics *, D, D))fn)(g, a[0], a[1]);
    case 3:
        return ((void (*)(t_jgraphics *, D, D, D))fn)(g, a[0], a[1], a[2]);
    case 4:
        return ((void (*)(t_jgraphics *, D, D, D, D))fn)(g, a[0], a[1], a[2], a[3]);
    case 5:
        return ((void (*)(t_jgraphics *, D, D, D, D, D))fn)(g, a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return ((void (*)(t_jgraphics *, D, D, D, D, D, D))fn)(g, a[0], a[1], a[2], a[3], a[4], a[5]);
    default:
        return;   // more arguments than any drawing call takes: no call
    }
}

// Each atom's number at single precision, widened.
void doubles_from_atoms(long n, const t_atom *av, double *out)
{
    for (long i = 0; i < n; i++)
        out[i] = (double)(float)atom_getfloat(av + i);
}

const t_jgraphics_method_info *lookup_method(t_symbol *s)
{
    for (const t_jgraphics_method_info &m : s_methods)
        if (m.name == s)
            return &m;
    return nullptr;
}

void mgraphics_call_jgraphics_method(t_mgraphics *x, t_symbol *s, long ac, t_atom *av)
{
    const t_jgraphics_method_info *m = lookup_method(s);
    if (!m)
        return;
    if (ac < m->argcount) {
        zun::error("mgraphics: not enough arguments for %s", s->s_name);
        return;
    }
    if (!x->jgraphics) {
        zun::error("mgraphics: no jgraphics context");
        return;
    }
    if (m->direct_fn) {
        m->direct_fn(x, s, ac, av);
    } else if (m->jgraphics_fn) {
        double v[k_max_args];
        doubles_from_atoms(m->argcount, av, v);
        if (m->convert_fn && x->relative_coords)
            m->convert_fn(x, v);
        call_with_doubles(m->jgraphics_fn, x->jgraphics, v, m->argcount);
    }
    if (m->fillflag && x->autofill)
        jgraphics_fill(x->jgraphics);
}

void mgraphics_add_jgraphics_method(t_class *c, void *fn, t_convert convert_fn, t_direct direct_fn, const char *name,
                                    int argcount, int fillflag)
{
    s_methods.push_back({gensym(name), fn, convert_fn, direct_fn, argcount, fillflag});
    class_addmethod(c, (method)mgraphics_call_jgraphics_method, name, ATOMTYPE_GIMME, 0);
}

struct Entry {
    const char *name;
    void *fn;
    t_convert convert;
    int argcount;
    int fill;
};

// The 33 drawing messages, in the order they are bound.
const Entry k_entries[] = {
    {"new_path", (void *)jgraphics_new_path, nullptr, 0, 0},
    {"close_path", (void *)jgraphics_close_path, nullptr, 0, 0},
    {"path_roundcorners", (void *)jgraphics_path_roundcorners, convert<'S'>, 1, 0},
    {"arc", (void *)jgraphics_arc, convert<'H', 'V', 'S', '-', '-'>, 5, 0},
    {"ovalarc", (void *)jgraphics_ovalarc, convert<'H', 'V', 'S', 'S', '-', '-'>, 6, 0},
    {"arc_negative", (void *)jgraphics_arc_negative, convert<'H', 'V', 'S', '-', '-'>, 5, 0},
    {"curve_to", (void *)jgraphics_curve_to, convert<'H', 'V', 'H', 'V', 'H', 'V'>, 6, 0},
    {"rel_curve_to", (void *)jgraphics_rel_curve_to, convert<'S', 'S', 'S', 'S', 'S', 'S'>, 6, 0},
    {"line_to", (void *)jgraphics_line_to, convert<'H', 'V'>, 2, 0},
    {"rel_line_to", (void *)jgraphics_rel_line_to, convert<'S', 'S'>, 2, 0},
    {"move_to", (void *)jgraphics_move_to, convert<'H', 'V'>, 2, 0},
    {"rel_move_to", (void *)jgraphics_rel_move_to, convert<'S', 'S'>, 2, 0},
    {"rectangle", (void *)jgraphics_rectangle, convert<'H', 'V', 'S', 'S'>, 4, 1},
    {"rectangle_rounded", (void *)jgraphics_rectangle_rounded, convert<'H', 'V', 'S', 'S', 'S', 'S'>, 6, 1},
    {"ellipse", (void *)jgraphics_ellipse, convert<'H', 'V', 'S', 'S'>, 4, 1},
    {"translate", (void *)jgraphics_translate, convert<'S', 'S'>, 2, 0},
    {"scale", (void *)jgraphics_scale, nullptr, 2, 0},
    {"rotate", (void *)jgraphics_rotate, nullptr, 1, 0},
    {"save", (void *)jgraphics_save, nullptr, 0, 0},
    {"restore", (void *)jgraphics_restore, nullptr, 0, 0},
    {"push_group", (void *)jgraphics_push_group, nullptr, 0, 0},
    {"pop_group_to_source", (void *)jgraphics_pop_group_to_source, nullptr, 0, 0},
    {"set_source_rgba", (void *)jgraphics_set_source_rgba, nullptr, 4, 0},
    {"set_source_rgb", (void *)jgraphics_set_source_rgb, nullptr, 3, 0},
    {"scale_source_rgba", (void *)jgraphics_scale_source_rgba, nullptr, 4, 0},
    {"translate_source_rgba", (void *)jgraphics_translate_source_rgba, nullptr, 4, 0},
    {"set_line_width", (void *)jgraphics_set_line_width, convert<'S'>, 1, 0},
    {"fill", (void *)jgraphics_fill, nullptr, 0, 0},
    {"fill_preserve", (void *)jgraphics_fill_preserve, nullptr, 0, 0},
    {"paint", (void *)jgraphics_paint, nullptr, 0, 0},
    {"paint_with_alpha", (void *)jgraphics_paint_with_alpha, nullptr, 1, 0},
    {"stroke", (void *)jgraphics_stroke, nullptr, 0, 0},
    {"stroke_preserve", (void *)jgraphics_stroke_preserve, nullptr, 0, 0},
};

// ---- Queries.

// A new atom array of the floats in the result atom, when there is one.
void answer_floats(t_atom *rv, std::initializer_list<double> values)
{
    if (!rv)
        return;
    t_atom atoms[4];
    long n = 0;
    for (double v : values)
        atom_setfloat(atoms + n++, v);
    atom_setobj(rv, (t_object *)atomarray_new(n, atoms));
}

// x and y of the first two atoms (a missing one reads as 0), in pixels.
void point_in_pixels(t_mgraphics *x, long ac, t_atom *av, double &px, double &py)
{
    double v[2] = {0.0, 0.0};
    doubles_from_atoms(ac < 2 ? ac : 2, av, v);
    px = v[0];
    py = v[1];
    if (x->relative_coords) {
        px = horz_to_absolute(x, px);
        py = vert_to_absolute(x, py);
    }
}

t_err transformed_point(t_mgraphics *x, long ac, t_atom *av, t_atom *rv, void (*transform)(t_jgraphics *, double *,
                                                                                           double *))
{
    double px, py;
    point_in_pixels(x, ac, av, px, py);
    if (x->jgraphics)
        transform(x->jgraphics, &px, &py);
    if (x->relative_coords) {
        px = horz_to_relative(x, px);
        py = vert_to_relative(x, py);
    }
    answer_floats(rv, {px, py});
    return ERR_NONE;
}

t_err mgraphics_get_current_point(t_mgraphics *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    double px = 0.0, py = 0.0;
    if (x->jgraphics) {
        jgraphics_get_current_point(x->jgraphics, &px, &py);
        if (x->relative_coords) {
            px = horz_to_relative(x, px);
            py = vert_to_relative(x, py);
        }
    }
    answer_floats(rv, {px, py});
    return ERR_NONE;
}

t_err mgraphics_user_to_device(t_mgraphics *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    return transformed_point(x, ac, av, rv, jgraphics_user_to_device);
}

t_err mgraphics_device_to_user(t_mgraphics *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    return transformed_point(x, ac, av, rv, jgraphics_device_to_user);
}

t_err mgraphics_in_fill(t_mgraphics *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 2) {
        zun::error("mgraphics: in_fill needs x and y args");
        return ERR_GENERIC;
    }
    if (!x->jgraphics)
        return ERR_GENERIC;
    double px, py;
    point_in_pixels(x, ac, av, px, py);
    long inside = jgraphics_in_fill(x->jgraphics, px, py);
    if (rv)
        atom_setlong(rv, (t_atom_long)inside);
    return ERR_NONE;
}

t_err mgraphics_fill_extents(t_mgraphics *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (x->jgraphics) {
        jgraphics_fill_extents(x->jgraphics, &x1, &y1, &x2, &y2);
        if (x->relative_coords) {
            x1 = horz_to_relative(x, x1);
            x2 = horz_to_relative(x, x2);
            y1 = vert_to_relative(x, y1);
            y2 = vert_to_relative(x, y2);
        }
    }
    answer_floats(rv, {x1, y1, x2, y2});
    return ERR_NONE;
}

void mgraphics_init(t_mgraphics *x)
{
    x->autosketch = 0;
    x->autopaint = 1;
}

void mgraphics_redraw(t_mgraphics *x)
{
    if (x->box)
        jbox_redraw((t_jbox *)x->box);
}

void mgraphics_free(t_mgraphics *x)
{
    // The context and the box are borrowed.
}

void add_attribute(t_class *c, const char *name, const char *type, long offset, long size = 1)
{
    t_attr *a = size > 1 ? attr_offset_array_new(name, gensym(type), size, 0, nullptr, nullptr, 0, offset)
                         : attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset);
    class_addattr(c, (t_object *)a);
}

} // namespace

void mgraphics_initclass(void)
{
    if (s_mgraphics_class)
        return;
    t_class *c = class_new("mgraphics", (method)mgraphics_new, (method)mgraphics_free, sizeof(t_mgraphics), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_mgraphics, m_obex));
    add_attribute(c, "autosketch", "long", offsetof(t_mgraphics, autosketch));
    add_attribute(c, "autopaint", "long", offsetof(t_mgraphics, autopaint));
    add_attribute(c, "autofill", "long", offsetof(t_mgraphics, autofill));
    add_attribute(c, "relative_coords", "long", offsetof(t_mgraphics, relative_coords));
    add_attribute(c, "size", "long", offsetof(t_mgraphics, size), 2);
    add_attribute(c, "jgraphics", "object", offsetof(t_mgraphics, jgraphics));
    class_addmethod(c, (method)mgraphics_init, "init", 0);
    s_methods.reserve(std::size(k_entries));
    for (const Entry &e : k_entries)
        mgraphics_add_jgraphics_method(c, e.fn, e.convert, nullptr, e.name, e.argcount, e.fill);
    class_addmethod(c, (method)mgraphics_get_current_point, "get_current_point", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)mgraphics_user_to_device, "user_to_device", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)mgraphics_device_to_user, "device_to_user", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)mgraphics_in_fill, "in_fill", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)mgraphics_fill_extents, "fill_extents", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)mgraphics_redraw, "redraw", 0);
    class_register(gensym("nobox"), c);
    s_mgraphics_class = c;
}

t_mgraphics *mgraphics_new(t_symbol *s, long ac, t_atom *av)
{
    mgraphics_initclass();
    auto *x = (t_mgraphics *)object_alloc(s_mgraphics_class);
    if (!x)
        return nullptr;
    x->autosketch = 1;
    x->autopaint = 0;
    x->autofill = 0;
    x->relative_coords = 0;
    x->jgraphics = nullptr;
    x->box = ac > 0 && av ? (t_object *)atom_getobj(av) : nullptr;
    x->size[0] = x->size[1] = 0;
    return x;
}
