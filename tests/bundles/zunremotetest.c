/* Remote objects between two running programs, built as the external bundle
   zunremotetest.zno against the API stub library only. Its box
   "zunremotetest START PEER", on bang, starts this program's server on START
   (a port or a local socket name) through the zun object, then, from the
   main thread, tries every 50 ms to make a "zunremotething" in the server at
   the URL PEER; once it can, it calls it, reads its attribute and frees it,
   posting each result, then "zunremotetest: done". The box is bound to the
   name "zunremotetest_box". A "zunremotething" has the attribute "value"
   (7) and answers "twice" with its argument doubled, once it has found the
   peer's box by name: a call back into the program whose main thread waits
   for this very answer (1000 more when it cannot). It posts
   "zunremotething: freed" when freed. */
#include "core/kernel/kernel.h"
#include "core/sched/clock.h"
#include "core/sched/qelem.h"
#include "zunremote/remoteobject.h"

#include <stddef.h>

typedef struct _zunremotetest {
    t_object ob;
    t_atom start;
    t_symbol *peer;
    t_clock *clock;
    t_qelem *qelem;
    long tries;
} t_zunremotetest;

typedef struct _zunremotething {
    t_object ob;
    t_atom_long value;
} t_zunremotething;

static t_class *s_test_class;
static t_class *s_thing_class;
static t_symbol *s_peer;   /* the peer's URL, which the box was made with */

static void *zunremotething_new(void)
{
    t_zunremotething *x = (t_zunremotething *)object_alloc(s_thing_class);
    if (x)
        x->value = 7;
    return x;
}

static void zunremotething_free(t_zunremotething *x)
{
    (void)x;
    post("zunremotething: freed");
}

static t_err zunremotething_twice(t_zunremotething *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    t_object *box = s_peer ? remote_object_get(s_peer->s_name, gensym("zunremotetest_box"), 0, NULL) : NULL;
    (void)x;
    (void)s;
    atom_setlong(rv, (ac > 0 ? 2 * atom_getlong(av) : 0) + (box ? 0 : 1000));
    if (box)
        object_free(box);   /* the proxy only: a found object stays */
    return 0;
}

/* The exchange with the peer, on the main thread; 0 while the peer's server
   is not up yet. */
static long zunremotetest_exchange(t_zunremotetest *x)
{
    t_atom arg, rv;
    long ac = 0;
    t_atom *av = NULL;
    t_object *thing = remote_object_new_typed(x->peer->s_name, gensym("nobox"), gensym("zunremotething"), 0, NULL,
                                              0, NULL);
    if (!thing)
        return 0;
    atom_setlong(&arg, 21);
    atom_setlong(&rv, 0);
    remote_object_method_typed(thing, gensym("twice"), 1, &arg, &rv, 0, NULL);
    post("zunremotetest: twice %ld", (long)atom_getlong(&rv));
    if (remote_object_attr_getvalueof(thing, gensym("value"), &ac, &av, 0, NULL) == 0 && ac > 0)
        post("zunremotetest: value %ld", (long)atom_getlong(av));
    sysmem_freeptr(av);
    object_free(thing);
    post("zunremotetest: done");
    return 1;
}

static void zunremotetest_run(t_zunremotetest *x)
{
    if (zunremotetest_exchange(x))
        return;
    if (++x->tries < 400)
        clock_delay(x->clock, 50);
    else
        post("zunremotetest: no peer at %s", x->peer->s_name);
}

/* Clocks may fire on the scheduler's thread: the exchange runs on the main one. */
static void zunremotetest_tick(t_zunremotetest *x)
{
    qelem_set(x->qelem);
}

static void zunremotetest_bang(t_zunremotetest *x)
{
    t_object *zun = gensym("zun")->s_thing;
    if (zun)
        object_method_typed(zun, gensym("startzunserver"), 1, &x->start, NULL);
    x->tries = 0;
    clock_delay(x->clock, 0);
}

static void *zunremotetest_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunremotetest *x = (t_zunremotetest *)object_alloc(s_test_class);
    (void)s;
    if (!x)
        return NULL;
    if (ac > 0)
        x->start = av[0];
    else
        atom_setsym(&x->start, gensym("zunremotetest"));
    x->peer = ac > 1 ? atom_getsym(av + 1) : gensym("");
    s_peer = x->peer;
    gensym("zunremotetest_box")->s_thing = &x->ob;
    x->clock = clock_new(x, (method)zunremotetest_tick);
    x->qelem = qelem_new(x, (method)zunremotetest_run);
    return x;
}

static void zunremotetest_free(t_zunremotetest *x)
{
    if (gensym("zunremotetest_box")->s_thing == &x->ob)
        gensym("zunremotetest_box")->s_thing = NULL;
    object_free(x->clock);
    qelem_free(x->qelem);
}

int main(void)
{
    t_class *c = class_new("zunremotetest", (method)zunremotetest_new, (method)zunremotetest_free,
                           sizeof(t_zunremotetest), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunremotetest_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_test_class = c;

    c = class_new("zunremotething", (method)zunremotething_new, (method)zunremotething_free,
                  sizeof(t_zunremotething), NULL, 0);
    class_addmethod(c, (method)zunremotething_twice, "twice", ATOMTYPE_GIMMEBACK, 0);
    class_addattr(c, (t_object *)attr_offset_new("value", gensym("long"), 0, NULL, NULL,
                                                 offsetof(t_zunremotething, value)));
    class_register(gensym("nobox"), c);
    s_thing_class = c;
    return 0;
}
