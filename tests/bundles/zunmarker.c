/* A plug-in class for the tests of where native code may load from, built
   as the external bundle zunmarker.zno against the API stub library only.
   Its entry leaves the file "zunmarker.ran" in the home folder, so that a
   test can tell whether its code ever ran, and posts "zunmarker: loaded";
   its box "zunmarker" does nothing else. */
#include "core/kernel/kernel.h"

#include <stdio.h>
#include <stdlib.h>

static t_class *s_zunmarker_class;

static void *zunmarker_new(t_symbol *s, long ac, t_atom *av)
{
    (void)s;
    (void)ac;
    (void)av;
    return object_alloc(s_zunmarker_class);
}

static void leave_marker(void)
{
    const char *home = getenv("HOME");
    char path[4096];
    FILE *f;
    if (!home || snprintf(path, sizeof path, "%s/zunmarker.ran", home) >= (int)sizeof path)
        return;
    f = fopen(path, "w");
    if (f) {
        fputs("ran\n", f);
        fclose(f);
    }
}

int main(void)
{
    t_class *c;
    leave_marker();
    c = class_new("zunmarker", (method)zunmarker_new, NULL, sizeof(t_object), NULL, ATOMTYPE_GIMME, 0);
    class_register(gensym("box"), c);
    s_zunmarker_class = c;
    post("zunmarker: loaded");
    return 0;
}
