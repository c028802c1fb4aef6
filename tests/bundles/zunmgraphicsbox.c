/* A box that draws through an mgraphics object, built as the external bundle
   zunmgraphicsbox.zno against the API stub library only. Its box
   "zunmgraphicsbox" makes, when it is made, a 64 x 64 sketch with a red
   triangle and a blue stroke drawn by messages, and an mgraphics object for
   itself. Each paint hands the mgraphics object the view's context and the
   box's size and draws in relative units: a pale background filled by
   autofill, the sketch's image in the square from (-0.9, 0.9) to (0.9,
   -0.9), a dark green ring to the right of it and a line under both. It
   posts "zunmgraphicsbox: painted" after its first paint. */
#include "core/kernel/kernel.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

#include <stdio.h>

typedef struct {
    t_jbox box;
    void *sketch;      /* its image drawn into the box */
    void *mgraphics;   /* what the box draws through */
    long paints;
} t_zunmgraphicsbox;

static t_class *s_class;

/* Sends a message of up to six numbers, after an optional word. */
static void send(void *o, const char *name, const char *word, int n, const double *v)
{
    t_atom atoms[7];
    long ac = 0;
    int i;
    if (word)
        atom_setsym(atoms + ac++, gensym(word));
    for (i = 0; i < n; i++)
        atom_setfloat(atoms + ac++, v[i]);
    object_method_typed(o, gensym(name), ac, atoms, NULL);
}

#define SEND(o, name, word, ...)                                                                                    \
    do {                                                                                                           \
        const double v_[] = {0, __VA_ARGS__};                                                                      \
        send(o, name, word, (int)(sizeof v_ / sizeof v_[0]) - 1, v_ + 1);                                          \
    } while (0)

static void draw_sketch(void *s)
{
    SEND(s, "glcolor", NULL, 1, 0, 0);
    send(s, "glbegin", "triangles", 0, NULL);
    SEND(s, "glvertex", NULL, -0.8, -0.7);
    SEND(s, "glvertex", NULL, 0.8, -0.7);
    SEND(s, "glvertex", NULL, 0, 0.8);
    send(s, "glend", NULL, 0, NULL);
    send(s, "beginstroke", "basic2d", 0, NULL);
    SEND(s, "strokeparam", "color", 0, 0, 1);
    SEND(s, "strokeparam", "scale", 0.15);
    SEND(s, "strokepoint", NULL, -0.9, 0.6);
    SEND(s, "strokepoint", NULL, -0.2, -0.2);
    SEND(s, "strokepoint", NULL, 0.4, 0.5);
    SEND(s, "strokepoint", NULL, 0.9, -0.6);
    send(s, "endstroke", NULL, 0, NULL);
}

/* The sketch's image as a surface over its pixels ('BGRA' bytes are the
   surface's ARGB words; the image is opaque), drawn into the rectangle. */
static void draw_image(void *sketch, t_jgraphics *g, t_rect dest)
{
    enum { side = 128 };
    void *image = object_method(sketch, gensym("getoffscreen"));
    t_bitwrap b;
    Rect whole = {0, 0, side, side};
    t_jsurface *surface;
    t_rect src = {0, 0, side, side};
    if (bitwrap_wrap_gworld(&b, image, &whole) != 0)
        return;
    surface = jgraphics_image_surface_create_for_data(b.data, JGRAPHICS_FORMAT_ARGB32, b.width, b.height, b.rowbytes,
                                                      NULL, NULL);
    if (!surface)
        return;
    jgraphics_image_surface_draw(g, surface, src, dest);
    jgraphics_surface_destroy(surface);
}

static void zunmgraphicsbox_paint(t_zunmgraphicsbox *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    t_atom a[2];
    double aspect, half;
    void *m = x->mgraphics;
    if (!g || !m || jbox_get_rect_for_view(&x->box, view, &r) != 0)
        return;
    atom_setobj(a, g);
    object_attr_setvalueof(m, gensym("jgraphics"), 1, a);
    atom_setlong(a, (t_atom_long)r.width);
    atom_setlong(a + 1, (t_atom_long)r.height);
    object_attr_setvalueof(m, gensym("size"), 2, a);
    object_attr_setlong(m, gensym("relative_coords"), 1);
    aspect = r.width / r.height;
    half = r.height / 2;

    object_attr_setlong(m, gensym("autofill"), 1);
    SEND(m, "set_source_rgb", NULL, 0.95, 0.92, 0.85);
    SEND(m, "rectangle", NULL, -aspect, 1, 2 * aspect, 2);
    object_attr_setlong(m, gensym("autofill"), 0);
    {
        /* (-0.9, 0.9) to (0.9, -0.9) in pixels, as the relative units place it */
        t_rect dest = {r.width / 2 - 0.9 * half, half - 0.9 * half, 1.8 * half, 1.8 * half};
        draw_image(x->sketch, g, dest);
    }
    SEND(m, "set_source_rgb", NULL, 0.1, 0.45, 0.2);
    SEND(m, "set_line_width", NULL, 0.08);
    SEND(m, "new_path", NULL, 0);
    SEND(m, "arc", NULL, 1.3, 0, 0.3, 0, 6.283185307179586);
    send(m, "stroke", NULL, 0, NULL);
    SEND(m, "move_to", NULL, -aspect + 0.1, -0.95);
    SEND(m, "line_to", NULL, aspect - 0.1, -0.95);
    send(m, "stroke", NULL, 0, NULL);
    object_attr_setvalueof(m, gensym("jgraphics"), 0, NULL);
    if (++x->paints == 1) {
        post("zunmgraphicsbox: painted");
        printf("zunmgraphicsbox: painted\n");
        fflush(stdout);
    }
}

static void *zunmgraphicsbox_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunmgraphicsbox *x = (t_zunmgraphicsbox *)object_alloc(s_class);
    t_atom a[2];
    (void)s;
    if (!x)
        return NULL;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    atom_setlong(a, 64);
    atom_setlong(a + 1, 64);
    x->sketch = object_new_typed(gensym("nobox"), gensym("sketch"), 2, a);
    if (x->sketch)
        draw_sketch(x->sketch);
    atom_setobj(a, x);
    x->mgraphics = object_new_typed(gensym("nobox"), gensym("mgraphics"), 1, a);
    x->paints = 0;
    jbox_ready(&x->box);
    return x;
}

static void zunmgraphicsbox_free(t_zunmgraphicsbox *x)
{
    jbox_free(&x->box);
    if (x->mgraphics)
        object_free(x->mgraphics);
    if (x->sketch)
        object_free(x->sketch);
}

int main(void)
{
    t_class *c = class_new("zunmgraphicsbox", (method)zunmgraphicsbox_new, (method)zunmgraphicsbox_free,
                           sizeof(t_zunmgraphicsbox), NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)zunmgraphicsbox_paint, "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_class = c;
    return 0;
}
