/* The picture box "fpic": a box that shows a picture file found by name on
   the search path ("pic"), drawn from its top-left corner at its own size,
   or scaled to fill the box with "autofit" set. It has no ports and no
   frame; a picture that cannot be read leaves the box empty (the reader
   says why on the console). Built as the external bundle fpic.zno against
   the API stub library only; the About box is made of one. */
#include <stddef.h>

#include "core/kernel/kernel.h"
#include "core/files/search/locatefile.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

typedef struct {
    t_jbox f_box;
    t_symbol *f_pic;           /* the picture's file name */
    long f_autofit;            /* nonzero: scaled to the box */
    t_jsurface *f_surface;     /* the picture, or null */
} t_fpic;

#define FPIC_FLAGS BOXFLAG_NOFRAME

static t_class *s_fpic_class;

/* Reads the named picture, replacing the one shown. */
static void fpic_read(t_fpic *x, t_symbol *name)
{
    char file[MAX_FILENAME_CHARS];
    short path = 0;
    t_fourcc type = 0;
    if (x->f_surface)
        jgraphics_surface_destroy(x->f_surface);
    x->f_surface = NULL;
    if (!name || !*name->s_name)
        return;
    strncpy_zero(file, name->s_name, MAX_FILENAME_CHARS);
    if (locatefile_extended(file, &path, &type, NULL, 0) != 0) {
        object_error((t_object *)x, "%s: can't find file", name->s_name);
        return;
    }
    x->f_surface = jgraphics_image_surface_create_referenced(file, path);
}

static t_err fpic_setpic(t_fpic *x, void *attr, long argc, t_atom *argv)
{
    (void)attr;
    x->f_pic = argc > 0 && atom_gettype(argv) == ATOMTYPE_SYMBOL ? atom_getsym(argv) : gensym("");
    fpic_read(x, x->f_pic);
    jbox_redraw(&x->f_box);
    return ERR_NONE;
}

static void fpic_paint(t_fpic *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r, src, dst;
    if (!g || !x->f_surface || jbox_get_rect_for_view(&x->f_box, view, &r) != 0)
        return;
    src.x = src.y = 0;
    src.width = (double)jgraphics_image_surface_get_width(x->f_surface);
    src.height = (double)jgraphics_image_surface_get_height(x->f_surface);
    dst = src;
    if (x->f_autofit) {
        dst.width = r.width;
        dst.height = r.height;
    }
    jgraphics_image_surface_draw(g, x->f_surface, src, dst);
}

static void *fpic_new(t_symbol *s, long argc, t_atom *argv)
{
    t_fpic *x = (t_fpic *)object_alloc(s_fpic_class);
    /* The patcher comes first, then the box dictionary. */
    t_dictionary *d = argc > 1 ? object_dictionaryarg(argc - 1, argv + 1) : NULL;
    (void)s;
    if (!x)
        return NULL;
    jbox_new(&x->f_box, FPIC_FLAGS, argc, argv);
    x->f_box.b_heldobject = (t_object *)x;
    x->f_pic = gensym("");
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->f_box);
    return x;
}

static void fpic_free(t_fpic *x)
{
    jbox_free(&x->f_box);
    if (x->f_surface)
        jgraphics_surface_destroy(x->f_surface);
}

int main(void)
{
    t_class *c = class_new("fpic", (method)fpic_new, (method)fpic_free, sizeof(t_fpic), NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, FPIC_FLAGS);
    class_addmethod(c, (method)fpic_paint, "paint", ATOMTYPE_CANT, 0);
    class_addattr(c, (t_object *)attr_offset_new("pic", gensym("symbol"), 0, NULL, (method)fpic_setpic,
                                                 offsetof(t_fpic, f_pic)));
    class_attr_addattr_parse(c, "pic", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "pic", "label", gensym("symbol"), 0, "Picture");
    class_addattr(c, (t_object *)attr_offset_new("autofit", gensym("long"), 0, NULL, NULL,
                                                 offsetof(t_fpic, f_autofit)));
    class_attr_addattr_parse(c, "autofit", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "autofit", "paint", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "autofit", "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_parse(c, "autofit", "label", gensym("symbol"), 0, "\"Fit To Box\"");
    class_register(gensym("box"), c);
    s_fpic_class = c;
    return 0;
}
