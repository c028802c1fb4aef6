/* The sketch and the resampler as a plug-in uses them, built as the external
   bundle zunsketchtest.zno against the API stub library only. Its box
   "zunsketchtest FOLDER", on bang, makes a 64 x 64 sketch (supersampled: a
   128 x 128 image), draws a red triangle, a blue stroke and a half-transparent
   green quad over them by messages, fetches the image with "getoffscreen",
   describes it with bitwrap_wrap_gworld, resizes it to 96 x 96 with
   bitwrap_interp and the default filter, writes both as FOLDER/sketch.ppm
   and FOLDER/resized.ppm, and posts "zunsketchtest: done". */
#include "core/kernel/kernel.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"

#include <stdio.h>

typedef struct _zunsketchtest {
    t_object ob;
    t_symbol *folder;
} t_zunsketchtest;

static t_class *s_zunsketchtest_class;

enum { k_side = 128, k_resized = 96 };

static void *zunsketchtest_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunsketchtest *x = (t_zunsketchtest *)object_alloc(s_zunsketchtest_class);
    (void)s;
    if (x)
        x->folder = ac > 0 ? atom_getsym(av) : gensym("");
    return x;
}

/* Sends a message of up to four numbers (and an optional first word). */
static void send(void *sketch, const char *name, const char *word, int n, double a, double b, double c, double d)
{
    t_atom atoms[5];
    double v[4] = {a, b, c, d};
    long ac = 0;
    int i;
    if (word)
        atom_setsym(atoms + ac++, gensym(word));
    for (i = 0; i < n; i++)
        atom_setfloat(atoms + ac++, v[i]);
    object_method_typed(sketch, gensym(name), ac, atoms, NULL);
}

static void draw(void *sketch)
{
    send(sketch, "glcolor", NULL, 3, 1, 0, 0, 0);
    send(sketch, "glbegin", "triangles", 0, 0, 0, 0, 0);
    send(sketch, "glvertex", NULL, 2, -0.8, -0.7, 0, 0);
    send(sketch, "glvertex", NULL, 2, 0.8, -0.7, 0, 0);
    send(sketch, "glvertex", NULL, 2, 0, 0.8, 0, 0);
    send(sketch, "glend", NULL, 0, 0, 0, 0, 0);

    send(sketch, "beginstroke", "basic2d", 0, 0, 0, 0, 0);
    send(sketch, "strokeparam", "color", 3, 0, 0, 1, 0);
    send(sketch, "strokeparam", "scale", 1, 0.15, 0, 0, 0);
    send(sketch, "strokepoint", NULL, 2, -0.9, 0.6, 0, 0);
    send(sketch, "strokepoint", NULL, 2, -0.2, -0.2, 0, 0);
    send(sketch, "strokepoint", NULL, 2, 0.4, 0.5, 0, 0);
    send(sketch, "strokepoint", NULL, 2, 0.9, -0.6, 0, 0);
    send(sketch, "endstroke", NULL, 0, 0, 0, 0, 0);

    send(sketch, "glcolor", NULL, 4, 0, 0.6, 0, 0.5);
    send(sketch, "glbegin", "quads", 0, 0, 0, 0, 0);
    send(sketch, "glvertex", NULL, 2, -0.5, -0.9, 0, 0);
    send(sketch, "glvertex", NULL, 2, 0.1, -0.9, 0, 0);
    send(sketch, "glvertex", NULL, 2, 0.1, 0.1, 0, 0);
    send(sketch, "glvertex", NULL, 2, -0.5, 0.1, 0, 0);
    send(sketch, "glend", NULL, 0, 0, 0, 0, 0);
}

/* Writes the described pixels (blue, green, red, alpha) as a binary PPM. */
static int write_ppm(const t_bitwrap *b, const char *folder, const char *name)
{
    char path[1024];
    FILE *f;
    long x, y;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    f = fopen(path, "wb");
    if (!f)
        return -1;
    fprintf(f, "P6\n%ld %ld\n255\n", (long)b->width, (long)b->height);
    for (y = 0; y < b->height; y++)
        for (x = 0; x < b->width; x++) {
            const unsigned char *p = b->data + y * b->rowbytes + x * 4;
            unsigned char rgb[3];
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
            fwrite(rgb, 1, 3, f);
        }
    return fclose(f);
}

static void zunsketchtest_bang(t_zunsketchtest *x)
{
    t_atom size[2];
    void *sketch;
    void *image;
    t_bitwrap source, resized;
    Rect whole = {0, 0, k_side, k_side};
    unsigned char *pixels = (unsigned char *)sysmem_newptr(k_resized * k_resized * 4);
    atom_setlong(size, k_side / 2);
    atom_setlong(size + 1, k_side / 2);
    sketch = object_new_typed(gensym("nobox"), gensym("sketch"), 2, size);
    if (!sketch || !pixels) {
        post("zunsketchtest: no sketch");
        return;
    }
    draw(sketch);
    image = object_method(sketch, gensym("getoffscreen"));
    if (bitwrap_wrap_gworld(&source, image, &whole) != 0) {
        post("zunsketchtest: no pixels");
    } else {
        resized.data = pixels;
        resized.width = resized.height = k_resized;
        resized.rowbytes = k_resized * 4;
        resized.planecount = 4;
        resized.bitdepth = 8;
        resized.reserved = 0;
        if (bitwrap_interp(&source, &resized, bitwrap_filter_default(), 0) != 0)
            post("zunsketchtest: the resize was refused");
        if (write_ppm(&source, x->folder->s_name, "sketch.ppm") != 0 ||
            write_ppm(&resized, x->folder->s_name, "resized.ppm") != 0)
            post("zunsketchtest: could not write");
    }
    object_free(sketch);
    sysmem_freeptr(pixels);
    post("zunsketchtest: done");
}

int main(void)
{
    t_class *c = class_new("zunsketchtest", (method)zunsketchtest_new, NULL, sizeof(t_zunsketchtest), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunsketchtest_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_zunsketchtest_class = c;
    return 0;
}
