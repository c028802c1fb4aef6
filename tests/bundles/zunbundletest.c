/* A plug-in class for tests, built as the external bundle zunbundletest.zno
   against the API stub library only. Its box "zunbundletest" has one
   outlet: "int" sends the number out of it, "bang" posts
   "zunbundletest: bang", "relay" sends twice the number
   through a raw call of its own "emit", and "complain" posts an error
   with the number. Its entry posts "zunbundletest: loaded". It includes the
   kernel's face header, as plug-ins do, so that every kernel header is
   compiled as a plug-in sees it. */
#include "core/kernel/kernel.h"

typedef struct {
    t_object ob;
    t_outlet *out;
} t_zunbundletest;

static t_class *s_zunbundletest_class;

static void *zunbundletest_new(t_symbol *s, long ac, t_atom *av)
{
    (void)s;
    (void)ac;
    (void)av;
    t_zunbundletest *x = (t_zunbundletest *)object_alloc(s_zunbundletest_class);
    if (x)
        x->out = intout(x);
    return x;
}

static void zunbundletest_int(t_zunbundletest *x, t_atom_long n)
{
    outlet_int(x->out, n);
}

static void zunbundletest_bang(t_zunbundletest *x)
{
    (void)x;
    post("zunbundletest: bang");
}

static void *zunbundletest_emit(t_zunbundletest *x, t_ptr_int n)
{
    outlet_int(x->out, (t_atom_long)n);
    return x;
}

static void zunbundletest_relay(t_zunbundletest *x, t_atom_long n)
{
    object_method(x, gensym("emit"), (t_ptr_int)n * 2);
}

static void zunbundletest_complain(t_zunbundletest *x, t_atom_long n)
{
    (void)x;
    error("zunbundletest: complaint %ld", (long)n);
}

int main(void)
{
    t_class *c = class_new("zunbundletest", (method)zunbundletest_new, NULL, sizeof(t_zunbundletest), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)zunbundletest_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)zunbundletest_bang, "bang", 0);
    class_addmethod(c, (method)zunbundletest_emit, "emit", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)zunbundletest_relay, "relay", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)zunbundletest_complain, "complain", ATOMTYPE_LONG, 0);
    class_register(gensym("box"), c);
    s_zunbundletest_class = c;
    post("zunbundletest: loaded");
    return 0;
}
