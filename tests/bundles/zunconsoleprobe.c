/* A plug-in class for the console's window test, built as the external
   bundle zunconsoleprobe.zno against the API stub library only. Its box
   "zunconsoleprobe" answers "bang" by starting a clock; when it fires, with
   the program's loop running and the lines of the start-up drained, it
   finds the console (the window whose view's owner is of class
   "jzunwindow"), clears it, and posts "a" from its own patcher and "b"
   with no object. Half a second later, with those lines drained into rows,
   it has the console select all its rows and copy them, and writes
   "copied" to standard output ("no console" when it found none). */
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "jpatcherlib/views/windows/jwind.h"

typedef struct {
    t_object ob;
    void *clock;
    t_object *patcher;
    long step;   /* 0: clear and post, 1: copy */
} t_zunconsoleprobe;

static t_class *s_probe_class;

static t_object *console(void)
{
    for (long i = 0; i < jwind_getcount(); i++) {
        t_object *w = jwind_getat(i);
        t_object *view = w ? object_attr_getobj(w, gensym("assoc")) : NULL;
        t_object *owner = view ? object_attr_getobj(view, gensym("owner")) : NULL;
        if (owner && object_classname(owner) == gensym("jzunwindow"))
            return owner;
    }
    return NULL;
}

static void command(t_object *c, const char *name)
{
    t_atom rv;
    object_method_typed(c, gensym(name), 0, NULL, &rv);
}

static void zunconsoleprobe_tick(t_zunconsoleprobe *x)
{
    t_object *c = console();
    if (!c) {
        printf("no console\n");
        fflush(stdout);
        return;
    }
    if (x->step++ == 0) {
        command(c, "zunclearall");
        object_post(x->patcher, "a");
        post("b");
        clock_fdelay(x->clock, 500);
        return;
    }
    command(c, "selectall");
    command(c, "copy");
    printf("copied\n");
    fflush(stdout);
}

static void zunconsoleprobe_bang(t_zunconsoleprobe *x)
{
    x->step = 0;
    clock_fdelay(x->clock, 500);
}

static void *zunconsoleprobe_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunconsoleprobe *x = (t_zunconsoleprobe *)object_alloc(s_probe_class);
    (void)s;
    (void)ac;
    (void)av;
    if (!x)
        return NULL;
    x->clock = clock_new(x, (method)zunconsoleprobe_tick);
    x->patcher = NULL;
    x->step = 0;
    object_obex_lookup(x, gensym("#P"), &x->patcher);
    return x;
}

static void zunconsoleprobe_free(t_zunconsoleprobe *x)
{
    if (x->clock)
        object_free(x->clock);
}

int main(void)
{
    t_class *c = class_new("zunconsoleprobe", (method)zunconsoleprobe_new, (method)zunconsoleprobe_free,
                           sizeof(t_zunconsoleprobe), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunconsoleprobe_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_probe_class = c;
    return 0;
}
