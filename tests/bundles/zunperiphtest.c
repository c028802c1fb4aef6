/* The shell's small services as a plug-in uses them, built as the external
   bundle zunperiphtest.zno against the API stub library only. Its box
   "zunperiphtest FOLDER N", on bang: instance 1 binds a global symbol, posts
   its box's font, sends the zun object "fontinfo" and "fontmap" and posts
   what the font tables then answer, the header of FOLDER/tone.wav, a keyed
   list's values and whether the object defaults are there, then bangs its
   outlet; instance 2 posts which instance the global symbol is bound to and
   "zunperiphtest: done". */
#include "core/kernel/kernel.h"
#include "core/files/io/sndfile.h"
#include "core/kernel/base/fontinfo.h"
#include "core/kernel/containers/dict.h"
#include "core/kernel/objects/globalsymbol.h"
#include "core/shell/settings/fontmap.h"

#include <stdio.h>

typedef struct _zunperiphtest {
    t_object ob;
    /* No method here touches this directly; main gives its offset to the class before registering
       it. */
    void *obex;
    void *outlet;
    t_symbol *folder;
    /* 1 takes the binding path in bang and free; every other value, 0 included, takes the
       referencing path. */
    long number;
} t_zunperiphtest;

static t_class *s_class;
static const char *k_shared = "zunperiphtest_shared";
/* The letters are packed with the first in the highest byte, giving 0x57415645. */
#define FOURCC_WAVE ((t_fourcc)(((uint32_t)'W' << 24) | ((uint32_t)'A' << 16) | ((uint32_t)'V' << 8) | (uint32_t)'E'))

static void *zunperiphtest_new(t_symbol *s, long ac, t_atom *av)
{
    t_zunperiphtest *x = (t_zunperiphtest *)object_alloc(s_class);
    (void)s;
    if (!x)
        return NULL;
    /* Missing arguments leave an empty folder name and number 0, so a bare box acts as instance 2
       does. */
    x->folder = ac > 0 ? atom_getsym(av) : gensym("");
    x->number = ac > 1 ? (long)atom_getlong(av + 1) : 0;
    x->outlet = outlet_new(x, NULL);
    return x;
}

static void zunperiphtest_free(t_zunperiphtest *x)
{
    /* The same test as in bang chooses between binder and referencer, so the two must change
       together. */
    if (x->number == 1)
        globalsymbol_unbind((t_object *)x, k_shared);
    else
        globalsymbol_dereference((t_object *)x, k_shared, "zunperiphtest");
}

/* Sends zun two atoms: NUMBER and A when B is null, otherwise the symbols A and B, with NUMBER
   ignored. A null A, or no object bound to "zun", sends nothing. */
static void send_zun(const char *message, t_atom_long number, const char *a, const char *b)
{
    t_atom av[2];
    t_object *zun = gensym("zun")->s_thing;
    if (a == NULL)
        return;
    if (b == NULL) {
        atom_setlong(av, number);
        atom_setsym(av + 1, gensym(a));
    } else {
        atom_setsym(av, gensym(a));
        atom_setsym(av + 1, gensym(b));
    }
    if (zun)
        typedmess(zun, gensym(message), 2, av);
}

static void post_font(t_zunperiphtest *x)
{
    t_object *box = NULL;
    /* The font attributes are read from the box object, not from x; with no box found, nothing is
       posted. */
    object_obex_lookup(x, gensym("#B"), &box);
    if (box)
        post("zunperiphtest: box font %s %g", object_attr_getsym(box, gensym("fontname"))->s_name,
             object_attr_getfloat(box, gensym("fontsize")));
}

static void post_tables(void)
{
    long mapped = 0;
    t_symbol *to;
    /* Both messages must go out before the reads below, which show the entries they make. Number
       400 is looked up in both directions, while 3 is never set here and shows what the table
       already holds. */
    send_zun("fontinfo", 400, "Zunfourhundred", NULL);
    send_zun("fontmap", 0, "Zunpluginfont", "Zunpluginmapped");
    to = fontmap_getmapping(gensym("Zunpluginfont"), &mapped);
    post("zunperiphtest: fonts %s %s %ld", fontinfo_getname(3)->s_name, fontinfo_getname(400)->s_name,
         (long)fontinfo_getnumber(gensym("Zunfourhundred")));
    post("zunperiphtest: mapped %s %ld", to->s_name, mapped);
}

static void post_sound(t_zunperiphtest *x)
{
    char full[2048], name[2048];
    short path = 0;
    t_fourcc type = FOURCC_WAVE;
    t_sndfileinfo info;
    snprintf(full, sizeof full, "%s/tone.wav", x->folder->s_name);
    /* The full name is split into a path number and a file name, which the header read needs, so
       it runs only after the split succeeds. INFO is read only when both return 0. */
    if (path_frompathname(full, &path, name) != 0 || sndfile_info(name, path, &type, &info) != 0) {
        post("zunperiphtest: no sound header");
        return;
    }
    post("zunperiphtest: sound %ld Hz %ld channels %ld bytes %ld frames", (long)info.sr, (long)info.nchans,
         (long)info.sampsize, (long)info.frames);
}

static void post_keyed(void)
{
    t_linklist *list = dict_new(NULL);
    /* These starting values show a failed lookup as "0 ?" instead of "3 three". */
    t_atom_long count = 0;
    t_symbol *label = NULL;
    dict_appendlong(list, "count", 3);
    dict_appendsym(list, "label", gensym("three"));
    dict_getlong(list, "count", &count);
    dict_getsym(list, "label", &label);
    post("zunperiphtest: keyed %ld %s (%ld entries)", (long)count, label ? label->s_name : "?",
         dict_getentrycount(list));
    object_free(list);
}

static void zunperiphtest_bang(t_zunperiphtest *x)
{
    if (x->number == 1) {
        globalsymbol_bind((t_object *)x, k_shared);
        post_font(x);
        post_tables();
        post_sound(x);
        post_keyed();
        post("zunperiphtest: defaults %s", gensym("defs")->s_thing ? "there" : "missing");
        /* Comes last because the bang runs whatever is connected before it returns: an instance 2
           wired here finds the symbol already bound, and its lines follow these. */
        outlet_bang(x->outlet);
        return;
    }
    {
        /* The cast holds only while objects of this class alone bind the shared name. With nothing
           bound the line says instance 0. */
        t_zunperiphtest *bound = (t_zunperiphtest *)globalsymbol_reference((t_object *)x, k_shared, "zunperiphtest");
        post("zunperiphtest: bound to instance %ld", bound ? bound->number : 0L);
    }
    post("zunperiphtest: done");
}

int main(void)
{
    t_class *c = class_new("zunperiphtest", (method)zunperiphtest_new, (method)zunperiphtest_free,
                           sizeof(t_zunperiphtest), NULL, ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, offsetof(t_zunperiphtest, obex));
    class_addmethod(c, (method)zunperiphtest_bang, "bang", 0);
    class_register(gensym("box"), c);
    /* zunperiphtest_new allocates from this, so it must be set before a box is made. */
    s_class = c;
    return 0;
}
