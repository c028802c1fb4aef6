/* A plug-in class for the program's tests, built as the external bundle
   zuncontrolprobe.zno against the API stub library only. At load-bang its
   box "zuncontrolprobe" sends "script" messages from its left outlet (wired
   to a thispatcher) that make a box named "made", reaches that box through
   its right outlet (wired to a pvar naming it), schedules five clocks on
   the setclock named "probeclock" through the API and lets it reach them,
   then presses the key 'a' with Command and Shift. Every line it posts
   starts with "zuncontrolprobe: ". */
#include <stddef.h>
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "core/shell/events/keys.h"
#include "internals/timing/timing.h"

typedef struct {
    t_object ob;
    void *left;
    void *right;
    t_clock *clocks[5];
} t_zuncontrolprobe;

static t_class *s_probe_class;

/* Each clock sees the setclock's time as its own. */
static void fire(t_zuncontrolprobe *x)
{
    (void)x;
    post("zuncontrolprobe: clock at %.0f", setclock_fgettime(gensym("probeclock")->s_thing));
}

static void script(t_zuncontrolprobe *x, const char *text)
{
    long argc = 0;
    t_atom *argv = NULL;
    atom_setparse(&argc, &argv, text);
    outlet_anything(x->left, gensym("script"), (short)argc, argv);
    sysmem_freeptr(argv);
}

static void zuncontrolprobe_loadbang(t_zuncontrolprobe *x, long pass)
{
    t_object *sc = gensym("probeclock")->s_thing;
    t_atom a;
    int i;
    (void)pass;
    script(x, "newdefault made 300 40 + 5");
    script(x, "newdefault shown 300 90 print made");
    script(x, "connect made 0 shown 0");
    outlet_int(x->right, 37);
    if (!sc) {
        post("zuncontrolprobe: no setclock");
        return;
    }
    for (i = 0; i < 5; i++) {
        x->clocks[i] = clock_new(x, (method)fire);
        setclock_fdelay(sc, x->clocks[i], 10.0 * (i + 1));
    }
    atom_setfloat(&a, 100);
    typedmess(sc, gensym("float"), 1, &a);
    post("zuncontrolprobe: setclock at %ld", setclock_gettime(sc));
    post("zuncontrolprobe: key heard %ld", zun_unicodekeydown('a', 0, 1 | 2, 'a'));
}

static void zuncontrolprobe_free(t_zuncontrolprobe *x)
{
    int i;
    for (i = 0; i < 5; i++)
        if (x->clocks[i])
            freeobject((t_object *)x->clocks[i]);
}

static void *zuncontrolprobe_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zuncontrolprobe *x = (t_zuncontrolprobe *)object_alloc(s_probe_class);
    (void)s;
    (void)argc;
    (void)argv;
    if (x) {
        x->right = outlet_new(x, NULL);
        x->left = outlet_new(x, NULL);
    }
    return x;
}

int main(void)
{
    t_class *c = class_new("zuncontrolprobe", (method)zuncontrolprobe_new, (method)zuncontrolprobe_free,
                           sizeof(t_zuncontrolprobe), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zuncontrolprobe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_probe_class = c;
    return 0;
}
