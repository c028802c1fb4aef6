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
   the patcher has none (a headless run), after "zunguibox: ID corner X Y",
   the screen point of its top-left corner at the new zoom. It tells what the box protocol
   brings it on standard output too (where a test with a display reads it):
   "zunguibox: ID mousedown X Y MODIFIERS" (and "mousedrag", "mouseup",
   "mousedragdelta DX DY MODIFIERS"), "zunguibox: ID key CODE MODIFIERS
   CHARACTER" (never consumed), "zunguibox: ID focusgained" and "focuslost",
   and the id chosen from its context menu. A box whose dictionary has
   "zunguibox_dragdelta" 1 hears its drags as deltas. The box takes the
   keyboard focus when clicked in a locked view. Every line starts with
   "zunguibox: ". The box that takes the file "zunguibox-dirty" of the home
   folder marks its patcher changed ("zunguibox: dirty"); a change of its
   view's lock is told as "zunguibox: locked N". */
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/box/jbox_layer.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

typedef struct {
    t_jbox box;
    long layer_draws;
    void *clock;   /* looks for a zoom request */
} t_zunguibox;

static t_class *s_zunguibox_class;

/* Posts a line and writes it to standard output. */
static void say(t_zunguibox *x, const char *format, ...)
{
    char line[256];
    va_list ap;
    t_symbol *id = jbox_get_id(&x->box);
    va_start(ap, format);
    vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    post("zunguibox: %s %s", id ? id->s_name : "?", line);
    printf("zunguibox: %s %s\n", id ? id->s_name : "?", line);
    fflush(stdout);
}

static void zunguibox_mouse(t_zunguibox *x, const char *message, t_pt pt, long modifiers)
{
    say(x, "%s %g %g %ld", message, pt.x, pt.y, modifiers);
}

static void zunguibox_mousedown(t_zunguibox *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    zunguibox_mouse(x, "mousedown", pt, modifiers);
}

static void zunguibox_mousedrag(t_zunguibox *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    zunguibox_mouse(x, "mousedrag", pt, modifiers);
}

static void zunguibox_mouseup(t_zunguibox *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    zunguibox_mouse(x, "mouseup", pt, modifiers);
}

static void zunguibox_mousedragdelta(t_zunguibox *x, t_object *view, t_pt pt, long modifiers)
{
    (void)view;
    zunguibox_mouse(x, "mousedragdelta", pt, modifiers);
}

static long zunguibox_key(t_zunguibox *x, t_object *view, long code, long modifiers, long character)
{
    (void)view;
    say(x, "key %ld %ld %ld", code, modifiers, character);
    return 0;
}

static void zunguibox_focusgained(t_zunguibox *x, t_object *view)
{
    (void)view;
    say(x, "focusgained");
}

static void zunguibox_focuslost(t_zunguibox *x, t_object *view)
{
    (void)view;
    say(x, "focuslost");
}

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
    printf("zunguibox: locked %ld\n", (long)patcherview_get_locked(view));
    fflush(stdout);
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
        printf("zunguibox: chose %ld\n", *count);
        fflush(stdout);
        return;
    }
    while (n < 3 && n < at->room) {
        at->items[n] = gensym(items[n]);
        n++;
    }
    *count = n;
}

/* Whether the file "zunguibox-dirty" of the home folder was there, taken. */
static int zunguibox_take_dirty_request(void)
{
    char path[1024];
    const char *home = getenv("HOME");
    if (!home || snprintf(path, sizeof path, "%s/zunguibox-dirty", home) >= (int)sizeof path)
        return 0;
    return remove(path) == 0;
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
    if (zunguibox_take_dirty_request()) {
        object_method(jbox_get_patcher(&x->box), gensym("dirty"));
        printf("zunguibox: dirty\n");
        fflush(stdout);
    }
    if (zunguibox_take_zoom_request(&zoom)) {
        t_object *view = jpatcher_get_firstview(jbox_get_patcher(&x->box));
        if (view) {
            t_rect r;
            double cx, cy;
            int32_t sx = 0, sy = 0;
            patcherview_set_zoomfactor(view, zoom);
            /* Where its corner went on the screen, for tests that click it. */
            if (jbox_get_rect_for_view(&x->box, view, &r) == 0) {
                cx = r.x;
                cy = r.y;
                object_method(view, gensym("canvastoscreen"), &cx, &cy, &sx, &sy);
                printf("zunguibox: %s corner %ld %ld\n", jbox_get_id(&x->box)->s_name, (long)sx, (long)sy);
            }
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
    /* The box dictionary follows the patcher among the arguments. */
    t_dictionary *d = argc > 1 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : NULL;
    t_atom_long dragdelta = 0;
    (void)s;
    if (!x)
        return NULL;
    if (d)
        dictionary_getlong(d, gensym("zunguibox_dragdelta"), &dragdelta);
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN | BOXFLAG_CANHILITE | (dragdelta ? BOXFLAG_MOUSEDRAGDELTA : 0), argc, argv);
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
    class_addmethod(c, (method)zunguibox_mousedown, "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_mousedrag, "mousedrag", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_mouseup, "mouseup", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_mousedragdelta, "mousedragdelta", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_key, "key", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_focusgained, "focusgained", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunguibox_focuslost, "focuslost", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunguibox_class = c;
    post("zunguibox: loaded");
    return 0;
}
