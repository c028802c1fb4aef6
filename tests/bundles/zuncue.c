/* A cue for the program's tests, built as the external bundle zuncue.zno
   against the API stub library only: the box "zuncue WORDS...", on a bang,
   sends its words as a message (the first word its selector) out of its
   outlet, as a message box would, for patchers the tests write without
   message boxes. */
#include "core/kernel/kernel.h"

enum { k_words = 32 };

typedef struct {
    t_object c_ob;
    void *c_outlet;
    long c_count;
    t_atom c_words[k_words];
} t_cue;

static t_class *s_cue_class;

static void *cue_new(t_symbol *s, long ac, t_atom *av)
{
    t_cue *x = (t_cue *)object_alloc(s_cue_class);
    long i;
    (void)s;
    if (!x)
        return NULL;
    x->c_outlet = outlet_new(x, NULL);
    x->c_count = ac < k_words ? ac : k_words;
    for (i = 0; i < x->c_count; i++)
        x->c_words[i] = av[i];
    return x;
}

static void cue_bang(t_cue *x)
{
    if (x->c_count > 0 && atom_gettype(x->c_words) == ATOMTYPE_SYMBOL)
        outlet_anything(x->c_outlet, atom_getsym(x->c_words), (short)(x->c_count - 1), x->c_words + 1);
}

int main(void)
{
    s_cue_class = class_new("zuncue", (method)cue_new, NULL, sizeof(t_cue), NULL, ATOMTYPE_GIMME, 0);
    class_addmethod(s_cue_class, (method)cue_bang, "bang", 0);
    class_register(gensym("box"), s_cue_class);
    return 0;
}
