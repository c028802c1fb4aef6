/* A box that shows a movie's frame, built as the external bundle
   zunmoviebox.zno against the API stub library only. Its box "zunmoviebox"
   imports, when it is made, the frame at 1 s of the movie "clip.mp4" in the
   folder "movie" of the home folder, through qtimage_open in the 'BGRA'
   pixel format, and paints it over the whole box, framed by a dark line.
   It posts "zunmoviebox: painted" after its first paint, and
   "zunmoviebox: no frame N" when the import failed with code N. */
#include "core/kernel/kernel.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

#include <stdio.h>
#include <stdlib.h>

typedef struct {
    t_jbox box;
    t_sketch_native_image *frame;   /* the imported frame, or NULL */
    long paints;
} t_zunmoviebox;

static t_class *s_class;

static void say(const char *line)
{
    post("%s", line);
    printf("%s\n", line);
    fflush(stdout);
}

static t_sketch_native_image *import_frame(void)
{
    char folder[1024], name[256];
    short path = 0;
    t_qti_extra *extra = qti_extra_new();
    t_sketch_native_image *world = NULL;
    long err;
    snprintf(folder, sizeof folder, "%s/movie", getenv("HOME") ? getenv("HOME") : "");
    if (!extra || path_frompathname(folder, &path, name) != 0) {
        qti_extra_free(extra);
        say("zunmoviebox: no folder");
        return NULL;
    }
    qti_extra_time_set(extra, 1000);
    qti_extra_pixelformat_set(extra, QTI_PIXELFORMAT_BGRA);
    err = qtimage_open("clip.mp4", path, &world, extra);
    qti_extra_free(extra);
    if (err) {
        char line[64];
        snprintf(line, sizeof line, "zunmoviebox: no frame %ld", err);
        say(line);
        return NULL;
    }
    return world;
}

static void zunmoviebox_paint(t_zunmoviebox *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g || jbox_get_rect_for_view(&x->box, view, &r) != 0)
        return;
    if (x->frame) {
        /* 'BGRA' bytes are the surface's ARGB words; the frame is opaque. */
        t_bitwrap b;
        Rect whole = {0, 0, 240, 320};
        if (bitwrap_wrap_gworld(&b, x->frame, &whole) == 0) {
            t_jsurface *surface = jgraphics_image_surface_create_for_data(b.data, JGRAPHICS_FORMAT_ARGB32, b.width,
                                                                          b.height, b.rowbytes, NULL, NULL);
            t_rect src = {0, 0, (double)b.width, (double)b.height}, dest = {0, 0, r.width, r.height};
            if (surface) {
                jgraphics_image_surface_draw(g, surface, src, dest);
                jgraphics_surface_destroy(surface);
            }
        }
    }
    jgraphics_set_source_rgba(g, 0.1, 0.1, 0.1, 1);
    jgraphics_set_line_width(g, 2);
    jgraphics_rectangle(g, 1, 1, r.width - 2, r.height - 2);
    jgraphics_stroke(g);
    if (++x->paints == 1)
        say("zunmoviebox: painted");
}

static void *zunmoviebox_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunmoviebox *x = (t_zunmoviebox *)object_alloc(s_class);
    (void)s;
    if (!x)
        return NULL;
    jbox_new(&x->box, 0, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    x->frame = import_frame();
    x->paints = 0;
    jbox_ready(&x->box);
    return x;
}

static void zunmoviebox_free(t_zunmoviebox *x)
{
    jbox_free(&x->box);
    sysmem_freeptr(x->frame);   /* the import's world is one memory block */
}

int main(void)
{
    t_class *c = class_new("zunmoviebox", (method)zunmoviebox_new, (method)zunmoviebox_free, sizeof(t_zunmoviebox),
                           NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)zunmoviebox_paint, "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_class = c;
    return 0;
}
