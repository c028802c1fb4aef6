/* A box class for the window tests, built as the external bundle
   zunguibox.zno against the API stub library only. Its box "zunguibox"
   paints a figure over the whole box, so that a capture shows where the box
   stands and at what zoom: a yellow body with a black outline, a blue disc
   in the middle and a red diagonal from the top-left corner.
   Each box looks every 100 ms for the file "zunguibox-zoom" in the home
   folder. The box that removes it sets the zoom of its patcher's first
   view to the number the file holds (2 when it holds none) and writes
   "zoom N" to standard output, or "zoom: no view" when the patcher has no
   view (a headless run). Its entry writes "zunguibox: loaded". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_accessors.h"
#include "jpatcherlib/views/patcherview_jgraphics.h"

typedef struct {
    t_jbox box;
    void *clock;
} t_zunguibox;

static t_class *s_zunguibox_class;

static void zunguibox_paint(t_zunguibox *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    double d;
    if (!g || jbox_get_rect_for_view(&x->box, view, &r) != 0)
        return;
    jgraphics_set_source_rgba(g, 1, 0.85, 0.2, 1);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
    d = (r.width < r.height ? r.width : r.height) / 2;
    jgraphics_set_source_rgba(g, 0.1, 0.3, 0.9, 1);
    jgraphics_ellipse(g, r.width / 2 - d / 2, r.height / 2 - d / 2, d, d);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0.9, 0.1, 0.1, 1);
    jgraphics_set_line_width(g, 2);
    jgraphics_move_to(g, 0, 0);
    jgraphics_line_to(g, r.width, r.height);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
    jgraphics_stroke(g);
}

/* The zoom the file asks for, and whether this box took the file. */
static int zunguibox_take_request(double *zoom)
{
    char path[1024];
    const char *home = getenv("HOME");
    FILE *f;
    *zoom = 2;
    if (!home || snprintf(path, sizeof path, "%s/zunguibox-zoom", home) >= (int)sizeof path)
        return 0;
    f = fopen(path, "r");
    if (!f)
        return 0;
    if (fscanf(f, "%lf", zoom) != 1)
        *zoom = 2;
    fclose(f);
    return remove(path) == 0;
}

static void zunguibox_tick(t_zunguibox *x)
{
    double zoom;
    if (zunguibox_take_request(&zoom)) {
        t_object *view = jpatcher_get_firstview(jbox_get_patcher(&x->box));
        if (view) {
            patcherview_set_zoomfactor(view, zoom);
            printf("zoom %g\n", patcherview_get_zoomfactor(view));
        } else {
            printf("zoom: no view\n");
        }
        fflush(stdout);
    }
    clock_delay(x->clock, 100);
}

static void *zunguibox_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunguibox *x = (t_zunguibox *)object_alloc(s_zunguibox_class);
    (void)s;
    if (!x)
        return NULL;
    jbox_new(&x->box, 0, ac, av);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    x->clock = clock_new(x, (method)zunguibox_tick);
    clock_delay(x->clock, 100);
    return x;
}

static void zunguibox_free(t_zunguibox *x)
{
    jbox_free(&x->box);
    if (x->clock)
        object_free(x->clock);
}

int main(void)
{
    t_class *c = class_new("zunguibox", (method)zunguibox_new, (method)zunguibox_free, sizeof(t_zunguibox), NULL,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)zunguibox_paint, "paint", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunguibox_class = c;
    printf("zunguibox: loaded\n");
    fflush(stdout);
    return 0;
}
