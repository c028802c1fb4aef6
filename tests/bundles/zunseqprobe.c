/* A plug-in class for the program's tests, built as the external bundle
   zunseqprobe.zno against the API stub library only. Its box "zunseqprobe
   FILE" starts a recording on one seq box (left outlet) and playing on
   another (right outlet) half a second after load-bang, once the program
   has settled after its start; when the playing seq reports its end
   (a bang into the inlet), it lets the last bytes arrive through the MIDI
   port for 200 ms, then stops the recording and has it written to FILE.
   Every line it posts starts with "zunseqprobe: ". */
#include <stddef.h>

#include "core/kernel/kernel.h"
#include "core/sched/scheduling.h"

typedef struct {
    t_object ob;
    void *recorder;
    void *player;
    t_symbol *file;
    t_clock *starter;
    t_clock *clock;
} t_zunseqprobe;

static t_class *s_probe_class;

static void probe_start(t_zunseqprobe *x)
{
    outlet_anything(x->recorder, gensym("record"), 0, NULL);
    outlet_bang(x->player);
    post("zunseqprobe: playing");
}

static void probe_loadbang(t_zunseqprobe *x, long pass)
{
    (void)pass;
    clock_delay(x->starter, 500);
}

static void probe_write(t_zunseqprobe *x)
{
    t_atom a;
    outlet_anything(x->recorder, gensym("stop"), 0, NULL);
    atom_setsym(&a, x->file);
    outlet_anything(x->recorder, gensym("write"), 1, &a);
}

static void probe_bang(t_zunseqprobe *x)
{
    post("zunseqprobe: played to the end");
    clock_delay(x->clock, 200);
}

static void probe_free(t_zunseqprobe *x)
{
    if (x->starter)
        freeobject((t_object *)x->starter);
    if (x->clock)
        freeobject((t_object *)x->clock);
}

static void *probe_new(t_symbol *file)
{
    t_zunseqprobe *x = (t_zunseqprobe *)object_alloc(s_probe_class);
    if (x) {
        x->player = outlet_new(x, NULL);
        x->recorder = outlet_new(x, NULL);
        x->file = file;
        x->starter = clock_new(x, (method)probe_start);
        x->clock = clock_new(x, (method)probe_write);
    }
    return x;
}

int main(void)
{
    t_class *c = class_new("zunseqprobe", (method)probe_new, (method)probe_free, sizeof(t_zunseqprobe), NULL, ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, (method)probe_loadbang, "loadbang", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_bang, "bang", 0);
    class_register(gensym("box"), c);
    s_probe_class = c;
    return 0;
}
