/* A parameter box for the program's tests, built as the external bundle
   zunparamprobe.zno against the API stub library only: the parameter layer
   as a plug-in class uses it, through API group 28. Its box
   "zunparamprobe" (an object in an object box) carries a Float parameter by
   default and keeps the atoms it is last given as its value; its "int",
   "float", "list" and other messages go through the layer's default
   wrappers ("float" with a doubling hook before the class's own method and
   a hook after it). Messages:
     getinfo N    posts the setting of info item N
     report       posts its type, speed limit and inspector entries
     selftest     checks the box side through the API, one line a check
     classtest    checks the wrapped messages, one line a check
     writedevice  has its patcher write itself to its file ("save" is the
                  object protocol's own message)
   Every line starts with "zunparamprobe: ". */
#include <stdio.h>
#include <string.h>

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"
#include "parameter/parameter.h"

enum { k_atoms = 16, k_calls = 16, k_call = 96 };

typedef struct {
    t_object p_ob;
    long p_count;
    t_atom p_atoms[k_atoms];
} t_probe;

static t_class *s_probe_class, *s_tiny_class;
static char s_calls[k_calls][k_call];
static int s_ncalls;

static void call(const char *what, long ac, t_atom *av)
{
    char *text = NULL;
    long size = 0;
    if (s_ncalls >= k_calls)
        return;
    if (ac > 0)
        atom_gettext(ac, av, &size, &text, 0);
    snprintf(s_calls[s_ncalls++], k_call, "%s%s%s", what, text ? " " : "", text ? text : "");
    sysmem_freeptr(text);
}

static void check(const char *name, int ok)
{
    post("zunparamprobe: %s %s", ok ? "ok" : "FAILED", name);
}

/* Whether the calls since the last clear are exactly the lines given. */
static int calls_are(const char *const *lines, int n)
{
    int i;
    if (s_ncalls != n)
        return 0;
    for (i = 0; i < n; i++)
        if (strcmp(s_calls[i], lines[i]) != 0)
            return 0;
    return 1;
}

static void show_calls(void)
{
    int i;
    for (i = 0; i < s_ncalls; i++)
        post("zunparamprobe:   call %s", s_calls[i]);
}

/* ---- the box ---- */

static void *probe_new(t_symbol *s, long ac, t_atom *av)
{
    t_probe *x = (t_probe *)object_alloc(s_probe_class);
    (void)s, (void)ac, (void)av;
    if (x)
        object_parameter_init((t_object *)x, PARAM_TYPE_FLOAT);
    return x;
}

static void probe_free(t_probe *x)
{
    object_parameter_free((t_object *)x);
}

static t_err probe_notify(t_probe *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    t_parameter_notify_data record;
    if (object_parameter_notify((t_object *)x, s, msg, sender, data, &record))
        sysmem_freeptr(record.av);
    return 0;
}

/* The stored atoms (a float 0 before any) in the caller's array, or in a
   new one when it gives none. */
static t_err probe_getvalueof(t_probe *x, long *ac, t_atom **av)
{
    t_atom zero;
    const t_atom *from = x->p_atoms;
    long n = x->p_count;
    if (n <= 0) {
        atom_setfloat(&zero, 0);
        from = &zero;
        n = 1;
    }
    if (*ac <= 0 || !*av) {
        if (!(*av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom))))
            return -4;
    } else if (n > *ac) {
        n = *ac;
    }
    memcpy(*av, from, (size_t)n * sizeof(t_atom));
    *ac = n;
    return 0;
}

static t_err probe_setvalueof(t_probe *x, long ac, t_atom *av)
{
    long i;
    call("set", ac, av);
    x->p_count = ac < k_atoms ? ac : k_atoms;
    for (i = 0; i < x->p_count; i++)
        x->p_atoms[i] = av[i];
    return 0;
}

static void probe_int(t_probe *x, t_atom_long v)
{
    t_atom a;
    (void)x;
    atom_setlong(&a, v);
    call("real int", 1, &a);
}

static double probe_doubling(t_probe *x, double v)
{
    t_atom a;
    (void)x;
    atom_setfloat(&a, v);
    call("pre float", 1, &a);
    return 2 * v;
}

static void probe_float(t_probe *x, double v)
{
    t_atom a;
    (void)x;
    atom_setfloat(&a, v);
    call("real float", 1, &a);
}

static void probe_after_float(t_probe *x, double v)
{
    t_atom a;
    (void)x;
    atom_setfloat(&a, v);
    call("post float", 1, &a);
}

static void probe_anything(t_probe *x, t_symbol *s, long ac, t_atom *av)
{
    char what[64];
    (void)x;
    snprintf(what, sizeof what, "real %s", s->s_name);
    call(what, ac, av);
}

/* ---- what the checks read ---- */

static long info_long(t_probe *x, long item)
{
    long ac = 0, v = -1;
    t_atom *av = NULL;
    if (object_parameter_getinfo((t_object *)x, item, &ac, &av) == 0 && ac > 0)
        v = (long)atom_getlong(av);
    sysmem_freeptr(av);
    return v;
}

static double info_float(t_probe *x, long item)
{
    long ac = 0;
    double v = -1;
    t_atom *av = NULL;
    if (object_parameter_getinfo((t_object *)x, item, &ac, &av) == 0 && ac > 0)
        v = atom_getfloat(av);
    sysmem_freeptr(av);
    return v;
}

static long mirrors(t_probe *x)
{
    long n = 0, i, found = 0;
    t_symbol **names = NULL;
    object_attr_getnames((t_object *)x, &n, &names);
    for (i = 0; i < n; i++)
        found += strncmp(names[i]->s_name, "_parameter_", 11) == 0;
    sysmem_freeptr(names);
    return found;
}

static t_jpatcher *patcher_of(t_probe *x)
{
    t_object *p = NULL;
    object_obex_lookup(x, gensym("#P"), &p);
    return (t_jpatcher *)p;
}

static void send_message(t_probe *x, const char *message, const char *args)
{
    long ac = 0;
    t_atom *av = NULL;
    atom_setparse(&ac, &av, args);
    object_method_typed((t_object *)x, gensym(message), ac, av, NULL);
    sysmem_freeptr(av);
}

/* ---- the checks ---- */

static void probe_getinfo(t_probe *x, t_atom_long item)
{
    long ac = 0, size = 0;
    t_atom *av = NULL;
    char *text = NULL;
    t_err err = object_parameter_getinfo((t_object *)x, (long)item, &ac, &av);
    if (ac > 0)
        atom_gettext(ac, av, &size, &text, 0);
    post("zunparamprobe: info %ld: %s", (long)item, err ? "(none)" : text ? text : "");
    sysmem_freeptr(text);
    sysmem_freeptr(av);
}

static void probe_report(t_probe *x)
{
    post("zunparamprobe: type %ld speedlim %g mirrors %ld", info_long(x, PARAM_DATA_TYPE_TYPE),
         info_float(x, PARAM_DATA_TYPE_SPEEDLIM), mirrors(x));
}

/* A notification from the parameter as the box hears it: the item it
   gives and whether the patcher became dirty. */
static long told(t_probe *x, const char *attrname, long *dirty)
{
    t_object *param = NULL;
    t_parameter_notify_data record;
    long item = -1;
    object_obex_lookup(x, gensym("_parameter"), &param);
    jpatcher_set_dirty(patcher_of(x), 0);
    if (param && object_parameter_notify((t_object *)x, gensym("param"), gensym("attr_modified"), param,
                                         object_attr_get(param, gensym(attrname)), &record)) {
        item = record.type;
        sysmem_freeptr(record.av);
    }
    *dirty = jpatcher_get_dirty(patcher_of(x));
    return item;
}

static void probe_selftest(t_probe *x)
{
    t_object *tiny = object_alloc(s_tiny_class);
    long before, dirty = 0, item;
    t_atom one;
    check("a box that cannot hold an extension gets no parameter",
          object_parameter_init(tiny, PARAM_TYPE_FLOAT) == -1);
    object_free(tiny);
    check("the saved Enum type and range come first",
          info_long(x, PARAM_DATA_TYPE_TYPE) == PARAM_TYPE_ENUM && info_long(x, PARAM_DATA_TYPE_MAX) == 3 &&
              info_long(x, PARAM_DATA_TYPE_MODMODE) == PARAM_MOD_NONE);
    check("a saved speed limit of the long 0 is 1 ms", info_float(x, PARAM_DATA_TYPE_SPEEDLIM) == 1.0);

    before = mirrors(x);
    object_attr_setlong(x, gensym("parameter_enable"), 0);
    check("mode off takes valueof and the inspector entries away",
          before > 0 && !object_attr_get((t_object *)x, gensym("valueof")) && mirrors(x) == 0);
    object_attr_setlong(x, gensym("parameter_enable"), 1);
    check("mode on brings them back with the settings",
          object_attr_get((t_object *)x, gensym("valueof")) && mirrors(x) == before &&
              info_long(x, PARAM_DATA_TYPE_MAX) == 3);

    atom_setlong(&one, 1);
    check("the focus is read-only", object_parameter_setinfo((t_object *)x, PARAM_DATA_TYPE_FOCUS, 1, &one) == 0 &&
                                        info_long(x, PARAM_DATA_TYPE_FOCUS) == 0);
    item = told(x, "parameter_unitstyle", &dirty);
    check("a unit style change is item 15 and dirties the patcher", item == PARAM_DATA_TYPE_UNITSTYLE && dirty);
    item = told(x, "parameter_focus", &dirty);
    check("a focus change is item 22 and leaves the patcher clean", item == PARAM_DATA_TYPE_FOCUS && !dirty);
}

static void probe_classtest(t_probe *x)
{
    static const char *const int_on[] = {"real int 4", "set 4"};
    static const char *const float_on[] = {"pre float 1.5", "real float 3.", "post float 3."};
    static const char *const lists[] = {"real list 1 2 3", "set 1 2 3", "real foo 1 2", "set foo 1 2"};
    s_ncalls = 0;
    send_message(x, "int", "4");
    check("an int reaches the class's method and then valueof", calls_are(int_on, 2));
    show_calls();
    s_ncalls = 0;
    send_message(x, "float", "1.5");
    check("a doubling hook before float doubles for both", calls_are(float_on, 3));
    show_calls();
    s_ncalls = 0;
    send_message(x, "list", "1 2 3");
    send_message(x, "foo", "1 2");
    check("list and other messages set valueof to what came", calls_are(lists, 4));
    show_calls();
    object_attr_setlong(x, gensym("parameter_enable"), 0);
    s_ncalls = 0;
    send_message(x, "int", "4");
    check("out of parameter mode an int reaches only the class's method",
          s_ncalls == 1 && strcmp(s_calls[0], "real int 4") == 0);
    object_attr_setlong(x, gensym("parameter_enable"), 1);
}

static void probe_save(t_probe *x)
{
    object_method_typed((t_object *)patcher_of(x), gensym("write"), 0, NULL, NULL);
}

int main(void)
{
    t_class *c = class_new("zunparamprobe", (method)probe_new, (method)probe_free, sizeof(t_probe), NULL,
                           ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, (method)probe_int, "int", 0, ATOMTYPE_LONG, 0);
    class_parameter_addmethod(c, (method)probe_float, "float", PARAM_METHOD_PRE | PARAM_METHOD_POST,
                              (method)probe_doubling, (method)probe_after_float, ATOMTYPE_FLOAT, 0);
    class_parameter_addmethod(c, (method)probe_anything, "list", 0, ATOMTYPE_GIMME, 0);
    class_parameter_addmethod(c, (method)probe_anything, "anything", 0, ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)probe_notify, "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_getvalueof, "getvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_setvalueof, "setvalueof", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)probe_getinfo, "getinfo", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)probe_report, "report", 0);
    class_addmethod(c, (method)probe_selftest, "selftest", 0);
    class_addmethod(c, (method)probe_classtest, "classtest", 0);
    class_addmethod(c, (method)probe_save, "writedevice", 0);
    class_parameter_init(c);
    class_register(gensym("box"), c);
    s_probe_class = c;

    s_tiny_class = class_new("zuntinyprobe", NULL, NULL, sizeof(t_object), NULL, 0);
    s_tiny_class->c_tiny = 1;
    class_register(gensym("nobox"), s_tiny_class);
    return 0;
}
