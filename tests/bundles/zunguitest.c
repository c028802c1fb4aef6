/* A plug-in class for the window tests, built as the external bundle
   zunguitest.zno against the API stub library only. Its box "zunguitest"
   answers "bang" by starting a clock; when the clock fires (outside the
   load, with the program's loop running) it shows the standard alert
   "Zun window test" with the buttons OK, Cancel and Other, and writes
   "chose N" (the button's number, 0 for none) to standard output, where a
   test with a display reads it (the console only mirrors there headless).
   Made as "zunguitest displays", its clock writes the display rectangles
   instead: "displays N", "display I X Y W H" for each, "all X Y W H" and
   "forpoint X Y W H" for the point (900, 700).
   Made as "zunguitest menu", its clock shows a popup menu at (200, 150)
   with the items "First" to "Fourth" (ids 1 to 4; a separator after the
   second, "Third" ticked) and writes "chose N" for the id chosen.
   Made as "zunguitest modifiers", its clock writes "modifiers N", the
   modifier bits held (jkeyboard_getcurrentmodifiers).
   Made as "zunguitest textdialog", its clock asks for a text
   (jdialog_showtext, the prompt "Name of the thing:", the default text
   "old name") and writes "text 1 TEXT" for OK, "text 0" for Cancel.
   Made as "zunguitest allowmod", it starts its clock at the load-bang
   pass, and its clock allows modification of its patcher ("allowmod", as
   a view asks it) and writes "allowmod sent".
   Its entry writes "zunguitest: loaded". */
#include <stdio.h>

#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "core/shell/dialogs/advise.h"
#include "core/shell/dialogs/jdialog.h"
#include "jpatcherlib/views/input/jmouse.h"
#include "jpatcherlib/views/input/jpopupmenu.h"

typedef struct {
    t_object ob;
    void *clock;
    long displays;   /* writes the display rectangles rather than alerting */
    long menu;       /* shows a popup menu rather than alerting */
    long modifiers;  /* writes the modifiers held rather than alerting */
    long textdialog; /* asks for a text rather than alerting */
    long allowmod;   /* allows modification of its patcher, after the load */
    t_object *patcher;
} t_zunguitest;

static t_class *s_zunguitest_class;

static void zunguitest_say(const char *text, long n)
{
    printf("%s %ld\n", text, n);
    fflush(stdout);
}

static void zunguitest_rect(const char *what, const t_rect *r)
{
    printf("%s %ld %ld %ld %ld\n", what, (long)r->x, (long)r->y, (long)r->width, (long)r->height);
}

static void zunguitest_displays(void)
{
    long n = jmonitor_getnumdisplays();
    t_rect r;
    t_pt p = {900.5, 700.5};
    char what[32];
    zunguitest_say("displays", n);
    for (long i = 0; i < n; i++) {
        jmonitor_getdisplayrect(0, i, &r);
        snprintf(what, sizeof what, "display %ld", i);
        zunguitest_rect(what, &r);
    }
    jmonitor_getdisplayrect_foralldisplays(0, &r);
    zunguitest_rect("all", &r);
    jmonitor_getdisplayrect_forpoint(0, p, &r);
    zunguitest_rect("forpoint", &r);
    fflush(stdout);
}

static long zunguitest_menu(void)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    t_pt at = {200, 150};
    jpopupmenu_additem(menu, 1, "First", NULL, 0, 0, NULL);
    jpopupmenu_additem(menu, 2, "Second", NULL, 0, 0, NULL);
    jpopupmenu_addseperator(menu);
    jpopupmenu_additem(menu, 3, "Third", NULL, 1, 0, NULL);
    jpopupmenu_additem(menu, 4, "Fourth", NULL, 0, 0, NULL);
    long chosen = jpopupmenu_popup(menu, at, 0);
    jpopupmenu_destroy(menu);
    return chosen;
}

static void zunguitest_tick(t_zunguitest *x)
{
    if (x->menu) {
        zunguitest_say("chose", zunguitest_menu());
        return;
    }
    if (x->displays) {
        zunguitest_displays();
        return;
    }
    if (x->modifiers) {
        zunguitest_say("modifiers", jkeyboard_getcurrentmodifiers());
        return;
    }
    if (x->allowmod) {
        if (x->patcher)
            object_method(x->patcher, gensym("allowmod"));
        zunguitest_say("allowmod sent", x->patcher != NULL);
        return;
    }
    if (x->textdialog) {
        char *text = NULL;
        long ok = jdialog_showtext("Name of the thing:", "old name", 0, &text);
        printf(ok ? "text 1 %s\n" : "text 0\n", text ? text : "");
        fflush(stdout);
        return;
    }
    zunguitest_say("chose", advise_explain("Zun window test", "Pick a button.", "OK", "Cancel", "Other"));
}

static void *zunguitest_new(t_symbol *s, long ac, t_atom *av)
{
    (void)s;
    t_zunguitest *x = (t_zunguitest *)object_alloc(s_zunguitest_class);
    if (!x)
        return NULL;
    x->clock = clock_new(x, (method)zunguitest_tick);
    x->displays = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("displays");
    x->menu = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("menu");
    x->modifiers = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("modifiers");
    x->textdialog = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("textdialog");
    x->allowmod = ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) == gensym("allowmod");
    x->patcher = NULL;
    object_obex_lookup(x, gensym("#P"), &x->patcher);
    if (!x->patcher)
        x->patcher = gensym("#P")->s_thing;   /* the patcher being made */
    return x;
}

static void zunguitest_free(t_zunguitest *x)
{
    if (x->clock)
        object_free(x->clock);
}

static void zunguitest_bang(t_zunguitest *x)
{
    clock_delay(x->clock, 0);
}

static void zunguitest_loadbang(t_zunguitest *x)
{
    if (x->allowmod)
        clock_delay(x->clock, 0);
}

int main(void)
{
    t_class *c = class_new("zunguitest", (method)zunguitest_new, (method)zunguitest_free, sizeof(t_zunguitest),
                           NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunguitest_bang, "bang", 0);
    class_addmethod(c, (method)zunguitest_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_zunguitest_class = c;
    printf("zunguitest: loaded\n");
    fflush(stdout);
    return 0;
}
