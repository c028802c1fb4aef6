/* A user-interface class for the tests that show boxes, built as the
   external bundle zunguibox.zno against the API stub library only. Its box
   "zunguibox" paints a fixed figure through the API: the whole box in blue,
   drawn straight each time, and over it, 4 units in from every edge, the
   layer "figure" (left half red, right half green), drawn into its image
   only when the layer asks for it ("zunguibox: layer drawn N" counts those
   times). It posts the view messages it gets ("zunguibox: NAME", with the
   view's lock or presentation state where it has one). In a locked view's
   context menu it offers "Red", a separator and "Green", and posts the id
   chosen ("zunguibox: chose N"). Every 100 ms each box looks for the file
   "zunguibox-zoom" in the home folder: the box that removes it sets the
   zoom of its patcher's first view to the number the file holds (2 when it
   holds none) and writes "zunguibox: zoom N" to standard output, where a
   test with a display reads it, or "zunguibox: zoom without a view" when
   the patcher has none (a headless run). Every line starts with
   "zunguibox: ". */
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/jbox_layer.h"
#include "jpatcherlib/views/patcherview_jgraphics.h"

typedef struct {
    t_jbox box;
    long layer_draws;
    void *clock;   /* looks for a zoom request */
} t_zunguibox;

static t_class *s_zunguibox_class;

static void fill(t_jgraphics *g, double r, double gr, double b, double x, double y, double w, double h)
{
    jgraphics_set_source_rgba(g, r, gr, b, 1);
    jgraphics_rectangle(g, x, y, w, h);
    jgraphics_fill(g);
}

static void zunguibox_paint(t_zunguibox *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_symbol *name = gensym("figure");
    t_rect r;
    t_jgraphics *lg;
    double w, h;
    if (!g || jbox_get_rect_for_view(&x->box, view, &r) != 0)
        return;
    fill(g, 0, 0, 1, 0, 0, r.width, r.height);
    w = r.width - 8;
    h = r.height - 8;
    if (w <= 0 || h <= 0)
        return;
    lg = jbox_start_layer((t_object *)x, view, name, w, h);
    if (lg) {
        post("zunguibox: layer drawn %ld", ++x->layer_draws);
        fill(lg, 1, 0, 0, 0, 0, w / 2, h);
        fill(lg, 0, 1, 0, w / 2, 0, w / 2, h);
        jbox_end_layer((t_object *)x, view, name);
    }
    jbox_paint_layer((t_object *)x, view, name, 4, 4);
}

static void zunguibox_newpatcherview(t_zunguibox *x, t_object *view)
{
    (void)x;
    (void)view;
    post("zunguibox: newpatcherview");
}

static void zunguibox_freepatcherview(t_zunguibox *x, t_object *view)
{
    (void)x;
    (void)view;
    post("zunguibox: freepatcherview");
}

static void zunguibox_notify_locked(t_zunguibox *x, t_object *view)
{
    (void)x;
    post("zunguibox: patcherview_notify_locked %ld", (long)patcherview_get_locked(view));
}

static void zunguibox_notify_presentation(t_zunguibox *x, t_object *view)
{
    (void)x;
    post("zunguibox: patcherview_notify_presentation %ld", (long)patcherview_get_presentation(view));
}

/* Offers the items when *count is 0; called again with the id chosen. */
static void zunguibox_contextmenu(t_zunguibox *x, long *count, t_jbox_contextmenu_tables *at)
{
    static const char *const items[] = {"Red", "---", "Green"};
    long n = 0;
    (void)x;
    if (*count > 0) {
        post("zunguibox: chose %ld", *count);
        return;
    }
    while (n < 3 && n < at->room) {
        at->items[n] = gensym(items[n]);
        n++;
    }
    *count = n;
}

/* The zoom the file asks for, and whether this box took the file. */
static int zunguibox_take_zoom_request(double *zoom)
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
    if (zunguibox_take_zoom_request(&zoom)) {
        t_object *view = jpatcher_get_firstview(jbox_get_patcher(&x->box));
        if (view) {
            patcherview_set_zoomfactor(view, zoom);
            printf("zunguibox: zoom %g\n", patcherview_get_zoomfactor(view));
        } else {
            printf("zunguibox: zoom without a view\n");
        }
        fflush(stdout);
    }
    clock_delay(x->clock, 100);
}

static void *zunguibox_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunguibox *x = (t_zunguibox *)object_alloc(s_zunguibox_class);
    (void)s;
    if (!x)
        return NULL;
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    outlet_new(x, NULL);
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
    class_addmethod(c, (method)zunguibox_newpatcherview, "newpatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_freepatcherview, "freepatcherview", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_notify_locked, "patcherview_notify_locked", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_notify_presentation, "patcherview_notify_presentation", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_contextmenu, "locked_contextmenu", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunguibox_class = c;
    post("zunguibox: loaded");
    return 0;
}
