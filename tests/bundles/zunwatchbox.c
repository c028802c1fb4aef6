/* A box class that hears of its component's moves and visibility, for the
   window tests, built as the external bundle zunwatchbox.zno against the
   API stub library only. Its box "zunwatchbox" paints itself grey and
   writes to standard output (where a test with a display reads it)
   "zunwatchbox: ID visible 1" or "... visible 0" each time
   "boxvisibilitychanged" tells it its component shows or no longer does,
   and counts the "boxscreenrectchanged" it hears: a box whose dictionary
   has "zunwatchbox_delay" N takes N milliseconds over each, as a machine
   loaded while boxes are dragged takes over each step, and writes
   "zunwatchbox: ID moved COUNT" at most every 200 ms. */
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "core/kernel/threads/systhread.h"
#include "core/sched/timebase.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/views/view/patcherview_jgraphics.h"

typedef struct {
    t_jbox box;
    t_atom_long delay;   /* ms over each screen rectangle change */
    long moves;
    int32_t told;        /* when the count was last written, ms */
} t_zunwatchbox;

static t_class *s_zunwatchbox_class;

static void say(t_zunwatchbox *x, const char *what, long n)
{
    t_symbol *id = jbox_get_id(&x->box);
    printf("zunwatchbox: %s %s %ld\n", id ? id->s_name : "?", what, n);
    fflush(stdout);
}

static void zunwatchbox_paint(t_zunwatchbox *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    t_rect r;
    if (!g || jbox_get_rect_for_view(&x->box, view, &r) != 0)
        return;
    jgraphics_set_source_rgba(g, 0.6, 0.6, 0.6, 1.0);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
}

static void zunwatchbox_visibility(t_zunwatchbox *x, t_object *view, long visible)
{
    (void)view;
    say(x, "visible", visible);
}

static void zunwatchbox_screenrect(t_zunwatchbox *x, t_object *view)
{
    (void)view;
    x->moves++;
    if (x->delay > 0)
        systhread_sleep((long)x->delay);
    if (systime_ms() - x->told >= 200) {
        x->told = systime_ms();
        say(x, "moved", x->moves);
    }
}

static void *zunwatchbox_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunwatchbox *x = (t_zunwatchbox *)object_alloc(s_zunwatchbox_class);
    /* The box dictionary follows the patcher among the arguments. */
    t_dictionary *d = argc > 1 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : NULL;
    (void)s;
    if (!x)
        return NULL;
    x->delay = 0;
    x->moves = 0;
    x->told = 0;
    if (d)
        dictionary_getlong(d, gensym("zunwatchbox_delay"), &x->delay);
    jbox_new(&x->box, BOXFLAG_DRAWFIRSTIN, argc, argv);
    x->box.b_heldobject = (t_object *)x;
    jbox_ready(&x->box);
    return x;
}

static void zunwatchbox_free(t_zunwatchbox *x)
{
    jbox_free(&x->box);
}

int main(void)
{
    t_class *c = class_new("zunwatchbox", (method)zunwatchbox_new, (method)zunwatchbox_free,
                           sizeof(t_zunwatchbox), NULL, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, (method)zunwatchbox_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunwatchbox_visibility, "boxvisibilitychanged", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunwatchbox_screenrect, "boxscreenrectchanged", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunwatchbox_class = c;
    return 0;
}
