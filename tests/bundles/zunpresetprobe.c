/* A plug-in class for the program's tests, built as the external bundle
   zunpresetprobe.zno against the API stub library only. Its box
   "zunpresetprobe" records itself for a preset box through the preset API
   (preset_int, preset_set and preset_store) and, at load-bang, drives the
   patcher: it asks the preset box (left outlet) to recall slot 1. When the
   box answers with the slot's number (into the right inlet), the presets
   were kept: it recalls slot 2 too. Otherwise it sets the two pack boxes
   (middle outlets) and its own value, stores slots 1 and 2, and has its
   patcher write itself. Every line it posts starts with "zunpresetprobe: ". */
#include <stddef.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/box/jpreset.h"

typedef struct {
    t_object ob;
    void *preset;      /* to the preset box */
    void *packs[2];    /* to the two pack boxes */
    t_atom_long value; /* what it records */
    t_atom_long heard; /* the slot number the preset box answered with */
} t_zunpresetprobe;

static t_class *s_probe_class;

static void probe_preset(t_zunpresetprobe *x)
{
    preset_int((t_object *)x, x->value);
    preset_set((t_object *)x, x->value * 10);
    preset_store("ossl", x, gensym("zunpresetprobe"), gensym("value"), (long)(x->value * 100));
}

static void probe_int(t_zunpresetprobe *x, t_atom_long n)
{
    (void)x;
    post("zunpresetprobe: int %ld", (long)n);
}

static void probe_set(t_zunpresetprobe *x, t_atom_long n)
{
    (void)x;
    post("zunpresetprobe: set %ld", (long)n);
}

static void probe_value(t_zunpresetprobe *x, t_atom_long n)
{
    (void)x;
    post("zunpresetprobe: value %ld", (long)n);
}

static void probe_in1(t_zunpresetprobe *x, t_atom_long n)
{
    x->heard = n;
    post("zunpresetprobe: slot %ld recalled", (long)n);
}

static void send_slot(t_zunpresetprobe *x, const char *message, long n)
{
    t_atom a;
    atom_setlong(&a, n);
    outlet_anything(x->preset, gensym(message), 1, &a);
}

static void set_packs(t_zunpresetprobe *x, long a, long b, long c, long d)
{
    t_atom two[2];
    atom_setlong(two, a);
    atom_setlong(two + 1, b);
    outlet_list(x->packs[0], NULL, 2, two);
    atom_setlong(two, c);
    atom_setlong(two + 1, d);
    outlet_list(x->packs[1], NULL, 2, two);
}

static void probe_loadbang(t_zunpresetprobe *x, long pass)
{
    t_object *patcher = NULL;
    (void)pass;
    x->heard = 0;
    send_slot(x, "int", 1);
    if (x->heard == 1) {
        send_slot(x, "int", 2);
        post("zunpresetprobe: done");
        return;
    }
    set_packs(x, 1, 2, 3, 4);
    x->value = 5;
    send_slot(x, "store", 1);
    set_packs(x, 10, 20, 30, 40);
    x->value = 7;
    send_slot(x, "store", 2);
    if (object_obex_lookup(x, gensym("#P"), &patcher) != 0 || !patcher) {
        post("zunpresetprobe: no patcher");
        return;
    }
    object_method(patcher, gensym("write"));
    post("zunpresetprobe: stored and written");
}

static void *probe_new(t_symbol *s, long argc, t_atom *argv)
{
    t_zunpresetprobe *x = (t_zunpresetprobe *)object_alloc(s_probe_class);
    (void)s;
    (void)argc;
    (void)argv;
    if (x) {
        intin(x, 1);
        x->packs[1] = outlet_new(x, NULL);
        x->packs[0] = outlet_new(x, NULL);
        x->preset = outlet_new(x, NULL);
    }
    return x;
}

int main(void)
{
    t_class *c = class_new("zunpresetprobe", (method)probe_new, NULL, sizeof(t_zunpresetprobe), NULL, ATOMTYPE_GIMME,
                           0);
    class_addmethod(c, (method)probe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_preset, "preset", 0);
    class_addmethod(c, (method)probe_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_in1, "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_set, "set", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_value, "value", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    s_probe_class = c;
    return 0;
}
